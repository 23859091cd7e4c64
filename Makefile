# The README's commands. `make test` installs what is missing, builds the
# native, sanitizer and 32-bit Windows trees and runs every test.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps deps-native native asan win32 aarch64 modules install deb test test-native test-asan \
        test-aarch64 demo bench fuzz clean

all: native win32

deps:
	@bash scripts/install-deps.sh

# The demo needs only the native build: no Windows tree, no Wine, no root
# when the compilers are there.
deps-native:
	@bash scripts/install-deps.sh --native

native:
	cmake -S . -B build -DQEL_WERROR=ON $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

asan:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQEL_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS)

win32:
	cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DQEL_WERROR=ON $(CMAKE_FLAGS)
	cmake --build build-win32 -j $(JOBS)

# The arm64 Linux module, with Debian's aarch64 cross compiler; its tests run
# under qemu-user (make test-aarch64).
aarch64:
	cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DQEL_WERROR=ON $(CMAKE_FLAGS)
	cmake --build build-aarch64 -j $(JOBS)

# qel and every module it installs.
modules: native win32 aarch64

# PREFIX (default /usr/local) and DESTDIR as everywhere else:
# make install DESTDIR=/tmp/stage PREFIX=/usr
install: modules
	DESTDIR=$(DESTDIR) cmake --install build --prefix $(PREFIX)

# build/package/qel_VERSION_ARCH.deb, to install with apt install ./qel_*.deb
deb: modules
	cd build && cpack -G DEB -B package

test-native: native
	cd build && ctest --output-on-failure -j $(JOBS)

test-asan: asan
	cd build-asan && ctest --output-on-failure -j $(JOBS)

test-aarch64: aarch64
	cd build-aarch64 && ctest --output-on-failure -j $(JOBS)

# The arm64 tree is built before the native tests (which package its
# module) and tested after them (its silent install uses the native qel).
test: deps
	$(MAKE) win32
	$(MAKE) aarch64
	$(MAKE) test-asan
	$(MAKE) test-native
	$(MAKE) test-aarch64

demo: deps-native native
	bash examples/demo.sh

bench: deps native win32
	bash bench/run.sh

# The libFuzzer targets of tests/fuzz in a tree of their own (clang, both
# sanitizers), each run for FUZZ_SECONDS; new crashers are kept in
# tests/fuzz/crashers/, which make test replays.
fuzz: deps
	cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_FUZZ=ON -DQEL_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build-fuzz -j $(JOBS) --target qel_fuzz_targets
	bash tests/fuzz/run_fuzz.sh build-fuzz $(FUZZ_SECONDS) $(JOBS)

clean:
	rm -rf build build-asan build-win32 build-aarch64 build-fuzz
