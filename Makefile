# SPDX-License-Identifier: MIT
# Thin front end to CMake, for GNU make: each recipe is the cmake, ctest or
# cpack commands a plain CMake user would type, or a script of the
# project's own named in it. The native build lives in $(BUILD), the
# Windows and the cross builds inside it; the other builds beside it, in
# $(BUILD)-sanitize, -fuzz, -i386, -nosandbox, -musl, -linux-MACHINE and
# -macos-MACHINE. An existing build directory keeps the type and options
# it was configured with.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local
DESTDIR ?=
# The version is set in CMakeLists.txt alone; the targets that name files
# by it read it from the configured build ($(BUILD)/version, and
# $(BUILD)/package-version for the .deb and the RPM).

# Recipes read these from the environment, quoted, so that paths with
# blanks in them stay one word.
export BUILD PREFIX DESTDIR

.PHONY: all check deps windows windows-zip sanitize fuzz bench install uninstall \
        deb rpm release dist distcheck pictures cross-check boot-check check-i386 \
        check-musl check-debian11 linux-binary macos clean

# The Debian package of the sanitizer runtime of the clang installed.
clang_rt = libclang-rt-$$(clang++ -dumpversion | cut -d. -f1)-dev

# $(call suite_note): one line saying that cpack, which builds everything
# in $(BUILD)-musl before it packages, will build the suite too, where
# that build's tests are on (make check-musl turns them on; a new one's
# are off); make release says it once.
suite_note = @[ -n "$(SUITE_NOTED)" ] || \
  ! grep -qx 'BUILD_TESTING:BOOL=ON' "$$BUILD-musl/CMakeCache.txt" 2> /dev/null || \
  echo "make $@: builds the test suite too: cpack builds all of $$BUILD-musl first, and its tests are on (make check-musl turns them on)"

# $(call need,PROGRAM,PACKAGE): stop with one line when PROGRAM is missing.
need = @command -v $(1) > /dev/null 2>&1 || \
  { echo "make $@: $(1) not found: install the Debian package $(2)" >&2; exit 1; }

# The tool and its manual page, whatever else the build is configured for.
all:
	cmake -S . -B "$$BUILD"
	cmake --build "$$BUILD" -j $(JOBS) --target bitplot manual

# The tests are switched on whatever the build was configured with, the
# Windows program's under wine among them, and a run that finds no test
# fails: a check that checked nothing is no pass.
# It ends with the skipped tests, each with the package that would run it.
check:
	cmake -S . -B "$$BUILD" -DBUILD_TESTING=ON -DBITPLOT_WINDOWS_TESTS=ON
	cmake --build "$$BUILD" -j $(JOBS)
	rm -f "$$BUILD/check.xml"; status=0; \
	  (cd "$$BUILD" && ctest --no-tests=error --output-on-failure -j $(JOBS) \
	    --output-junit check.xml) || status=$$?; \
	  sh tests/list_skipped.sh "$$BUILD/check.xml"; exit $$status

# Every Debian package the suite and the targets use; as root.
deps:
	sh packaging/install-deps.sh

# The Windows program, from the sub-build that the Windows tests use too,
# in $(BUILD)/windows.
windows:
	$(call need,x86_64-w64-mingw32-g++,g++-mingw-w64-x86-64)
	cmake -S . -B "$$BUILD"
	cmake --build "$$BUILD" -j $(JOBS) --target windows_build

# bitplot.exe, the licence, a README for Windows users and the Windows
# manual; the text files with the CRLF line ends Windows expects.
# The same sub-build makes it wherever zip is found.
windows-zip:
	$(call need,zip,zip)
	$(MAKE) windows

# DESTDIR stages the files, as packagers expect.
install: all
	DESTDIR="$$DESTDIR" cmake --install "$$BUILD" --prefix "$$PREFIX"

# Removes what make install writes for this PREFIX and DESTDIR, and the
# directories it made, and nothing else; it builds nothing.
uninstall:
	DESTDIR="$$DESTDIR" cmake -DBUILD_DIR="$$BUILD" -DPREFIX="$$PREFIX" \
	  -P cmake/uninstall.cmake

# The packages hold the release's static x86-64 program, the one of its
# Linux tarball, which needs no C library: they install on any x86-64
# Linux, whatever its glibc. They are made in $(BUILD)-musl, its program
# and manual page built as by make linux-binary, sandboxed.
# cpack gives the .deb's members the modes its umask makes them with: under
# 022 the bytes are the same whoever makes it.
deb:
	$(call need,dpkg-shlibdeps,dpkg-dev)
	$(call need,file,file)
	$(call need,llvm-strip,llvm)
	$(call suite_note)
	cross/musl-toolchain.sh "$$BUILD-musl/zig"
	zig=$$(cd "$$BUILD-musl/zig" && pwd) && machine=x86_64 && toolchain=x86_64-linux-musl && \
	  $(linux_build) && cmake --build "$$dir" -j $(JOBS) --target manual
	cd "$$BUILD-musl" && umask 022 && cpack -G DEB

# rpmbuild cannot work under a path with blanks, so it works in a scratch
# directory and the package is moved into the build.
rpm:
	$(call need,rpmbuild,rpm)
	$(call need,llvm-strip,llvm)
	$(call suite_note)
	cross/musl-toolchain.sh "$$BUILD-musl/zig"
	zig=$$(cd "$$BUILD-musl/zig" && pwd) && machine=x86_64 && toolchain=x86_64-linux-musl && \
	  $(linux_build) && cmake --build "$$dir" -j $(JOBS) --target manual
	@scratch=$$(mktemp -d) && \
	case $$scratch in *[[:space:]]*) \
	  echo "make rpm: the scratch directory '$$scratch' has a blank, which rpmbuild cannot handle: set TMPDIR" >&2; \
	  rm -rf "$$scratch"; exit 1;; \
	esac; \
	umask 022 && cpack -G RPM --config "$$BUILD-musl/CPackConfig.cmake" -B "$$scratch" && \
	  mv "$$scratch"/*.rpm "$$BUILD-musl/"; \
	status=$$?; rm -rf "$$scratch"; exit $$status

# Every artifact of a release in one folder, with the checksums that
# sha256sum -c SHA256SUMS verifies, listed in the C locale's order whatever
# the shell and its locale.
# The parts run one after another, under -j too: dist and windows-zip
# configure $(BUILD), linux-binary, deb and rpm $(BUILD)-musl. The Linux
# programs are linux-binary's, and the packages hold x86-64's.
release:
	$(call suite_note)
	$(MAKE) dist
	$(MAKE) linux-binary
	$(MAKE) deb SUITE_NOTED=1
	$(MAKE) rpm SUITE_NOTED=1
	$(MAKE) windows-zip
	version=$$(cat "$$BUILD/version") && package=$$(cat "$$BUILD/package-version") && \
	  rm -rf "$$BUILD/release" && mkdir "$$BUILD/release" && \
	  cp "$$BUILD/bitplot-$$version.tar.gz" "$$BUILD-musl"/bitplot_$${package}_*.deb \
	    "$$BUILD-musl"/bitplot-$$package-1.*.rpm \
	    "$$BUILD/windows/bitplot-$$version-windows.zip" "$$BUILD/release/" && \
	  for pair in $(linux_machines); do \
	    machine=$${pair%%:*} && $(linux_dir) && \
	    cp "$$dir/bitplot-$$version-linux-$$machine.tar.gz" "$$BUILD/release/" || exit 1; \
	  done
	cd "$$BUILD/release" && files=$$(LC_ALL=C ls) && \
	  LC_ALL=C sha256sum $$files > SHA256SUMS && sha256sum -c --ignore-missing SHA256SUMS

# The committed tree of HEAD under bitplot-VERSION/, so that edits not yet
# committed stay out. Every entry is owned by root, has the mode git gives
# it (0644, or 0755 for programs) whatever the umask, and carries the
# release's time: SOURCE_DATE_EPOCH if set, else the last commit's, which
# packaging/source-date records for builds from the tarball. Entries are
# in name order, line ends are the repository's whatever the builder's git
# settings, and gzip stores no name or time, so the same commit gives the
# same bytes. Written aside first: a failure leaves no tarball.
dist:
	$(call need,git,git)
	@top=$$(git rev-parse --show-toplevel 2> /dev/null) && \
	  [ "$$(cd "$$top" && pwd -P)" = "$$(pwd -P)" ] && git rev-parse --verify -q HEAD > /dev/null || \
	  { echo "make dist: not a git checkout with a commit: the tarball is made from the committed tree" >&2; exit 1; }
	@git diff --quiet HEAD 2> /dev/null || \
	  echo "make dist: note: uncommitted changes are not in the tarball" >&2
	cmake -S . -B "$$BUILD" > /dev/null
	dist=bitplot-$$(cat "$$BUILD/version") && \
	  rm -rf "$$BUILD/dist" && mkdir -p "$$BUILD/dist" && \
	  git -c core.autocrlf=false -c core.eol=lf archive --format=tar --prefix=$$dist/ \
	    -o "$$BUILD/dist/tree.tar" HEAD && \
	  tar -xf "$$BUILD/dist/tree.tar" -C "$$BUILD/dist" && \
	  epoch=$${SOURCE_DATE_EPOCH:-$$(git log -1 --format=%ct)} && \
	  echo "$$epoch" > "$$BUILD/dist/$$dist/packaging/source-date" && \
	  tar -c -f "$$BUILD/dist/$$dist.tar" -C "$$BUILD/dist" --format=gnu \
	    --sort=name --owner=0 --group=0 --numeric-owner --mtime=@$$epoch \
	    --mode=u=rwX,go=rX $$dist && \
	  gzip -9n < "$$BUILD/dist/$$dist.tar" > "$$BUILD/dist/$$dist.tar.gz" && \
	  mv "$$BUILD/dist/$$dist.tar.gz" "$$BUILD/$$dist.tar.gz"
	rm -rf "$$BUILD/dist"

# The release must build and pass its suite from the tarball alone, in a
# fresh directory, with no help from this tree. The directory is open to
# all, so that the unreadable-file test can run the program as another user.
distcheck: dist
	set -e; version=$$(cat "$$BUILD/version"); tmp=$$(mktemp -d); trap 'rm -rf "$$tmp"' EXIT; \
	  chmod 755 "$$tmp"; \
	  tar -xzf "$$BUILD/bitplot-$$version.tar.gz" -C "$$tmp"; \
	  $(MAKE) -C "$$tmp/bitplot-$$version" check BUILD=build; \
	  test "$$("$$tmp/bitplot-$$version/build/bitplot" --version | head -n 1)" = "bitplot $$version"; \
	  echo "distcheck: bitplot-$$version.tar.gz builds and passes its tests"

# The example beside plotutils' drawing of its stream, both scaled up eight
# times, with the README's recipe (ImageMagick's convert does the scaling
# and the montage). No time goes into the PNG files, so the same sources
# give the same bytes.
PNG_FIXED = -define png:exclude-chunks=date,time
pictures: all
	$(call need,plot,plotutils)
	$(call need,convert,imagemagick)
	"$$BUILD/bitplot" examples/sun.pbm > "$$BUILD/sun.plot"
	plot -l -T pnm --bitmap-size 64x64 < "$$BUILD/sun.plot" > "$$BUILD/sun-plot.pnm"
	convert "$$BUILD/sun-plot.pnm" -scale 800% $(PNG_FIXED) "$$BUILD/sun-plot.png"
	convert examples/sun.pbm -scale 800% $(PNG_FIXED) "$$BUILD/sun-bitmap.png"
	convert "$$BUILD/sun-bitmap.png" "$$BUILD/sun-plot.png" -bordercolor white \
	  -border 8 +append $(PNG_FIXED) doc/sun.png

# The whole suite against an ASan and UBSan build of everything, ending
# with its skipped tests as check does.
sanitize:
	$(call need,clang++,clang)
	@echo 'int main() {}' | clang++ -x c++ -fsanitize=address,undefined \
	  -o /dev/null - > /dev/null 2>&1 || \
	  { echo "make sanitize: clang cannot link the sanitizers: install the Debian package $(clang_rt)" >&2; exit 1; }
	cmake -S . -B "$$BUILD-sanitize" -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBITPLOT_SANITIZE=ON -DBUILD_TESTING=ON \
	  -DBITPLOT_WINDOWS_TESTS=ON
	cmake --build "$$BUILD-sanitize" -j $(JOBS)
	rm -f "$$BUILD-sanitize/check.xml"; status=0; \
	  (cd "$$BUILD-sanitize" && ctest --no-tests=error --output-on-failure -j $(JOBS) \
	    --output-junit check.xml) || status=$$?; \
	  sh tests/list_skipped.sh "$$BUILD-sanitize/check.xml"; exit $$status

# Fuzz the decoder and scanner for FUZZ_SECONDS; new inputs collect in
# $(BUILD)-fuzz/corpus, the seeds in fuzz/corpus stay as they are.
fuzz:
	$(call need,clang++,clang)
	@echo 'int main() {}' | clang++ -x c++ -fsanitize=fuzzer-no-link,address \
	  -o /dev/null - > /dev/null 2>&1 || \
	  { echo "make fuzz: clang cannot link libFuzzer's sanitizers: install the Debian package $(clang_rt)" >&2; exit 1; }
	cmake -S . -B "$$BUILD-fuzz" -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBITPLOT_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build "$$BUILD-fuzz" -j $(JOBS) --target pbm_fuzz
	mkdir -p "$$BUILD-fuzz/corpus"
	"$$BUILD-fuzz/pbm_fuzz" -max_total_time=$(FUZZ_SECONDS) -max_len=8192 \
	  -artifact_prefix="$$BUILD-fuzz/" "$$BUILD-fuzz/corpus" fuzz/corpus

# Speed and memory figures against cat of the same stream, and the Windows
# program under wine against the Linux build where both are at hand; not
# part of check.
# The start-up is timed against a build without the sandbox as well, in
# $(BUILD)-nosandbox; BASELINE=program times another build beside this one.
bench: all
	cmake --build "$$BUILD" -j $(JOBS) --target make_image probe sandbox_setup
	cmake -S . -B "$$BUILD-nosandbox" -DBITPLOT_SANDBOX=OFF -DBUILD_TESTING=OFF > /dev/null
	cmake --build "$$BUILD-nosandbox" -j $(JOBS) --target bitplot
	if command -v x86_64-w64-mingw32-g++ > /dev/null && command -v wine > /dev/null; then \
	  $(MAKE) windows && UNSANDBOXED="$$BUILD-nosandbox/bitplot" bench/run.sh "$$BUILD" 9 "$$BUILD/windows/bitplot.exe"; \
	else \
	  UNSANDBOXED="$$BUILD-nosandbox/bitplot" bench/run.sh "$$BUILD"; \
	fi

# The tool built as a 32-bit x86 program, sandbox included, and the whole
# suite run natively on the x86-64 kernel, against Debian's i386 libraries;
# it ends with its skipped tests, as check does.
check-i386:
	$(call need,i686-linux-gnu-g++,g++-i686-linux-gnu)
	cmake -S . -B "$$BUILD-i386" -DCMAKE_TOOLCHAIN_FILE=cmake/i386-linux-gnu.cmake \
	  -DBUILD_TESTING=ON -DBITPLOT_SANDBOX=ON -DBITPLOT_WINDOWS_TESTS=ON
	cmake --build "$$BUILD-i386" -j $(JOBS)
	rm -f "$$BUILD-i386/check.xml"; status=0; \
	  (cd "$$BUILD-i386" && ctest --no-tests=error --output-on-failure -j $(JOBS) \
	    --output-junit check.xml) || status=$$?; \
	  sh tests/list_skipped.sh "$$BUILD-i386/check.xml"; exit $$status

# The release's static Linux programs, one for each machine below: uname
# -m's name of it, which names its tarball, and the toolchain file in
# cmake/ that builds for it. All but s390x's are musl builds with Zig's
# C++ compiler, which cross/musl-toolchain.sh installs (once, for all of
# them) into $(BUILD)-musl/zig; Zig cannot link for s390x, whose program
# is linked statically against glibc by Debian's cross compiler. x86-64's
# is built in $(BUILD)-musl, each other in $(BUILD)-linux-MACHINE, and
# packed stripped with its manual page there, in
# bitplot-VERSION-linux-MACHINE.tar.gz.
linux_machines = x86_64:x86_64-linux-musl i686:x86-linux-musl aarch64:aarch64-linux-musl \
  armv7l:arm-linux-musleabihf ppc64le:powerpc64le-linux-musl riscv64:riscv64-linux-musl \
  s390x:s390x-linux-gnu-static

# Sets $$dir to the build directory of the machine in $$machine.
linux_dir = dir="$$BUILD-linux-$$machine" && { [ "$$machine" != x86_64 ] || dir="$$BUILD-musl"; }

# Configures the build of the machine in $$machine with the toolchain file
# of $$toolchain (Zig's compiler in $$zig for musl's) and makes its
# tarball; sets $$dir. A new build's tests are off, so that cpack, which
# builds all of it, packs the release's program without the suite;
# make check-musl turns them on.
linux_build = $(linux_dir) && \
  set -- -DCMAKE_TOOLCHAIN_FILE=cmake/$$toolchain.cmake -DBITPLOT_SANDBOX=ON && \
  case $$toolchain in *-musl*) set -- "$$@" -DBITPLOT_ZIG_DIR="$$zig";; esac && \
  { [ -f "$$dir/CMakeCache.txt" ] || set -- "$$@" -DBUILD_TESTING=OFF; } && \
  cmake -S . -B "$$dir" "$$@" && \
  cmake --build "$$dir" -j $(JOBS) --target linux_tarball

linux-binary:
	$(call need,llvm-strip,llvm)
	$(call need,s390x-linux-gnu-g++,g++-s390x-linux-gnu)
	cross/musl-toolchain.sh "$$BUILD-musl/zig"
	zig=$$(cd "$$BUILD-musl/zig" && pwd) && \
	for pair in $(linux_machines); do \
	  machine=$${pair%%:*} && toolchain=$${pair#*:} && $(linux_build) || exit 1; \
	done

# The tool built for macOS on x86-64 and on arm64 with Zig's C++ compiler
# (the musl builds' one, in $(BUILD)-musl/zig), in $(BUILD)-macos-x86_64
# and $(BUILD)-macos-arm64, where any compiler or CMake warning fails the
# build. Nothing here can run the programs: this proves the sources build
# for macOS, no more.
macos:
	cross/musl-toolchain.sh "$$BUILD-musl/zig"
	zig=$$(cd "$$BUILD-musl/zig" && pwd) && \
	for machine in x86_64:x86_64 arm64:aarch64; do \
	  dir="$$BUILD-macos-$${machine%%:*}" && \
	  cmake -S . -B "$$dir" -Werror=dev -DCMAKE_TOOLCHAIN_FILE=cmake/$${machine#*:}-macos.cmake \
	    -DBITPLOT_ZIG_DIR="$$zig" -DBUILD_TESTING=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON && \
	  cmake --build "$$dir" -j $(JOBS) --target bitplot || exit 1; \
	done

# Unpacks the Linux binary's tarball of the machine in $$machine into
# its build's unpacked/, the program's path in $$program, for the checks
# to run what users get.
unpack_linux_binary = $(linux_dir) && name=bitplot-$$(cat "$$dir/version")-linux-$$machine && \
  rm -rf "$$dir/unpacked" && mkdir "$$dir/unpacked" && \
  tar -xzf "$$dir/$$name.tar.gz" -C "$$dir/unpacked" && program=$$dir/unpacked/$$name/bitplot

# The sandbox, command-line, failure, decoder and stream suites of the
# x86-64 and the i386 musl builds, run natively, and x86-64's package
# tests, of the release's .deb and RPM; then the stripped
# programs from the release's tarballs convert the cross-check's inputs
# as the native build does, and the commands of each tarball's README run
# against its own files.
check-musl: all linux-binary
	cmake --build "$$BUILD" -j $(JOBS) --target make_inputs
	for machine in x86_64 i686; do \
	  tests='^(sandbox|cli|failure|pbm_decode|plot_stream)_test[.]' && \
	  { [ $$machine != x86_64 ] || tests="$$tests|^package_test[.](deb|lintian|rpm)"; } && \
	  $(linux_dir) && cmake -S . -B "$$dir" -DBUILD_TESTING=ON > /dev/null && \
	  cmake --build "$$dir" -j $(JOBS) && \
	  (cd "$$dir" && ctest --no-tests=error --output-on-failure -j $(JOBS) -R "$$tests") && \
	  $(unpack_linux_binary) && \
	  cross/compare.sh "musl $$machine" "$$BUILD" "sandbox: seccomp" "$$program" && \
	  sh tests/linux_readme_test.sh "$${program%/*}/README" "$$program" "$$program.1" || exit 1; \
	done

# The tool built against Debian 11's glibc 2.31 in a debootstrapped sysroot,
# and it, the release's static binary and the release's .deb, installed
# there with dpkg, converting inside the filter in that Debian 11 as the
# native build does; as root.
check-debian11: all linux-binary
	cmake --build "$$BUILD" -j $(JOBS) --target make_inputs
	$(MAKE) deb
	machine=x86_64 && $(unpack_linux_binary) && \
	  cross/debian11.sh "$$BUILD" "$$program" "$$dir"/bitplot_$$(cat "$$dir/package-version")_amd64.deb

# The tool built for s390x, run under qemu-user against the native build on
# the same inputs; the build lives inside $(BUILD).
cross-check: all
	cmake --build "$$BUILD" -j $(JOBS) --target make_inputs
	cross/check.sh "$$BUILD"

# Debian's own kernels of arm64, armhf, ppc64el, s390x and riscv64 booted under
# qemu-system, converting and refusing hostile calls inside the sandbox:
# glibc cross builds, and the release's static programs of linux-binary.
boot-check: all linux-binary
	cmake --build "$$BUILD" -j $(JOBS) --target make_inputs boot_init
	cross/boot.sh "$$BUILD"

clean:
	rm -rf "$$BUILD" "$$BUILD-sanitize" "$$BUILD-fuzz" \
	  "$$BUILD-nogtest" "$$BUILD-i386" "$$BUILD-nosandbox" "$$BUILD-musl" \
	  "$$BUILD"-linux-* "$$BUILD"-macos-*
