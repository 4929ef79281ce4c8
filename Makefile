# Thin wrapper over CMake; the build lives in build/.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all check windows clean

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

clean:
	rm -rf $(BUILD) build-windows
