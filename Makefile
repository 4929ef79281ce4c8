# Thin wrapper over CMake; the build lives in build/.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local
VERSION = 0.1.0

.PHONY: all check windows windows-zip sanitize fuzz bench install uninstall \
        deb pictures cross-check clean

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

# The Windows tests run build-windows/bitplot.exe under wine; without the
# cross compiler they report themselves skipped.
check: all
	@if command -v x86_64-w64-mingw32-g++ > /dev/null 2>&1; then $(MAKE) windows; fi
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

windows:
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
	sed 's|^|$(DESTDIR)|' $(BUILD)/installed_files.txt | xargs -r rm -f --

deb: all
	cd $(BUILD) && cpack -G DEB

# bitplot.exe, the README and the manual page as plain text.
windows-zip: windows
	groff -man -Tascii -P-cbou doc/bitplot.1 > build-windows/bitplot.txt
	cp README.md build-windows/README.md
	cd build-windows && cmake -E tar cf bitplot-$(VERSION)-windows.zip \
	  --format=zip bitplot.exe README.md bitplot.txt

# The example through bitplot and plotutils, beside its source bitmap
# scaled up (ImageMagick's convert does the scaling and the montage).
pictures: all
	build/bitplot examples/sun.pbm | plot -l -T png --bitmap-size 512x512 \
	  -W 0.0156 > build/sun-plot.png
	convert examples/sun.pbm -scale 800% build/sun-bitmap.png
	convert build/sun-bitmap.png build/sun-plot.png -bordercolor white \
	  -border 8 +append doc/sun.png

# The whole suite against an ASan and UBSan build of everything.
sanitize:
	cmake -S . -B build-sanitize -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBITPLOT_SANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

# Fuzz the decoder and scanner for FUZZ_SECONDS; new inputs collect in
# build-fuzz/corpus, the seeds in fuzz/corpus stay as they are.
fuzz:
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
	rm -rf $(BUILD) build-windows build-sanitize build-fuzz build-s390x build-i686
