# Thin wrapper around CMake. `make run` and `make test` install what is missing first.
BUILD ?= build
CONFIG ?= RelWithDebInfo
WERROR ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps test-deps configure build run test art clean

all: build

deps:
	bash scripts/install-deps.sh build

test-deps:
	bash scripts/install-deps.sh test

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(CONFIG) -DCOUNT_WERROR=$(WERROR)

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/count

test: test-deps configure
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

art:
	bash tools/art/make-art.sh

# The Debian package, $(BUILD)/count_<version>_<arch>.deb.
.PHONY: package
package: build
	bash packaging/deps.sh package
	cd $(BUILD) && cpack -G DEB

# The Windows game, build-windows/count-win64.zip, cross-built with mingw-w64.
.PHONY: windows
windows:
	WERROR=$(WERROR) bash scripts/windows/build.sh

clean:
	rm -rf $(BUILD)
