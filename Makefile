# SPDX-License-Identifier: MIT
# Thin wrapper over CMake; the build lives in build/.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local
# The version is set once, in the CMake project.
VERSION := $(shell awk '/^project/ && $$2 == "VERSION" { print $$3 }' CMakeLists.txt)
DIST = bitplot-$(VERSION)

.PHONY: all check windows windows-zip sanitize fuzz bench install uninstall \
        deb dist distcheck pictures cross-check clean

# $(call need,PROGRAM,PACKAGE): stop with one line when PROGRAM is missing.
need = @command -v $(1) > /dev/null 2>&1 || \
  { echo "make $@: $(1) not found: install the Debian package $(2)" >&2; exit 1; }

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

# The Windows tests run the program and its archive under wine; without the
# cross compiler they report themselves skipped.
check: all
	@if command -v x86_64-w64-mingw32-g++ > /dev/null 2>&1; then $(MAKE) windows-zip; fi
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

windows:
	$(call need,x86_64-w64-mingw32-g++,g++-mingw-w64-x86-64)
	cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DBITPLOT_TESTS=OFF
	cmake --build build-windows -j $(JOBS)

# DESTDIR stages the files, as packagers expect. CMake's own manifest is
# rewritten by every install, cpack's included, so keep a copy of this one.
install: all
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)
	cp $(BUILD)/install_manifest.txt $(BUILD)/installed_files.txt

# Removes what the last make install wrote; give it the same DESTDIR.
uninstall:
	@test -f $(BUILD)/installed_files.txt || \
	  { echo "make uninstall: nothing recorded to uninstall: no make install from $(BUILD)" >&2; exit 1; }
	sed 's|^|$(DESTDIR)|' $(BUILD)/installed_files.txt | xargs -r rm -f --

deb: all
	$(call need,dpkg-shlibdeps,dpkg-dev)
	cd $(BUILD) && cpack -G DEB

# bitplot.exe, the licence, a README for Windows users and the manual page
# as plain text; the text files with the CRLF line ends Windows expects.
windows-zip: windows
	$(call need,groff,groff-base)
	groff -man -Tascii -P-cbou build-windows/bitplot.1 | sed 's/$$/\r/' \
	  > build-windows/bitplot.txt
	sed 's/$$/\r/' LICENSE > build-windows/LICENSE.txt
	sed 's/$$/\r/' packaging/README-windows.txt > build-windows/README.txt
	cd build-windows && rm -f bitplot-$(VERSION)-windows.zip && \
	  cmake -E tar cf bitplot-$(VERSION)-windows.zip --format=zip \
	  bitplot.exe LICENSE.txt README.txt bitplot.txt

# The tracked files as they stand in the work tree, under $(DIST)/, with
# the owner and times fixed so that the bytes are the same on every machine.
dist:
	$(call need,git,git)
	mkdir -p $(BUILD)
	git ls-files | tar -c --files-from=- --transform 's|^|$(DIST)/|' \
	  --sort=name --owner=0 --group=0 --numeric-owner \
	  --mtime=@$$(git log -1 --format=%ct) | gzip -9n > $(BUILD)/$(DIST).tar.gz

# The release must build and pass its suite from the tarball alone, in a
# fresh directory, with no help from this tree.
distcheck: dist
	set -e; tmp=$$(mktemp -d); trap 'rm -rf "$$tmp"' EXIT; \
	  tar -xzf $(BUILD)/$(DIST).tar.gz -C "$$tmp"; \
	  $(MAKE) -C "$$tmp/$(DIST)" all; \
	  $(MAKE) -C "$$tmp/$(DIST)" check; \
	  test "$$("$$tmp/$(DIST)/build/bitplot" --version)" = "bitplot $(VERSION)"; \
	  echo "distcheck: $(DIST).tar.gz builds and passes its tests"

# The example through bitplot and plotutils, beside its source bitmap
# scaled up (ImageMagick's convert does the scaling and the montage).
pictures: all
	$(call need,plot,plotutils)
	$(call need,convert,imagemagick)
	build/bitplot examples/sun.pbm | plot -l -T png --bitmap-size 512x512 \
	  -W 0.0156 > build/sun-plot.png
	convert examples/sun.pbm -scale 800% build/sun-bitmap.png
	convert build/sun-bitmap.png build/sun-plot.png -bordercolor white \
	  -border 8 +append doc/sun.png

# The whole suite against an ASan and UBSan build of everything.
sanitize:
	$(call need,clang++,clang)
	cmake -S . -B build-sanitize -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBITPLOT_SANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

# Fuzz the decoder and scanner for FUZZ_SECONDS; new inputs collect in
# build-fuzz/corpus, the seeds in fuzz/corpus stay as they are.
fuzz:
	$(call need,clang++,clang)
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBITPLOT_FUZZ=ON -DBITPLOT_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS) --target pbm_fuzz
	mkdir -p build-fuzz/corpus
	build-fuzz/pbm_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=8192 \
	  -artifact_prefix=build-fuzz/ build-fuzz/corpus fuzz/corpus

# Speed and memory figures against cat of the same stream; not part of check.
bench: all
	cmake --build $(BUILD) -j $(JOBS) --target make_image probe
	bench/run.sh $(BUILD)

# The tool built for s390x and i686, run under qemu-user against the native
# build on the same inputs.
cross-check: all
	cmake --build $(BUILD) -j $(JOBS) --target make_inputs
	cross/check.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-windows build-sanitize build-fuzz build-s390x build-i686 \
	  build-nogtest
