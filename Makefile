# Thin wrapper around CMake. `make run`, `make test` and `make package` install what is
# missing first; `make run` and `make package` build only the game.
BUILD ?= build
CONFIG ?= RelWithDebInfo
WERROR ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps test-deps configure build run test art sounds clean

all: build

deps:
	bash scripts/install-deps.sh build

test-deps:
	bash scripts/install-deps.sh test

# Whoever publishes the game may name its home page and the Debian package's maintainer:
# make package HOMEPAGE=https://... MAINTAINER='Name <address>'. Left unsaid, the build keeps
# what it was configured with before (by default no home page, and a maintainer who names
# nobody).
quote = '$(subst ','\'',$(1))'
PUBLISHING = $(if $(filter undefined,$(origin HOMEPAGE)),,$(call quote,-DCOUNT_HOMEPAGE_URL=$(HOMEPAGE))) \
	$(if $(filter undefined,$(origin MAINTAINER)),,$(call quote,-DCOUNT_MAINTAINER=$(MAINTAINER)))
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(CONFIG) -DCOUNT_WERROR=$(WERROR) $(PUBLISHING)

configure:
	$(CONFIGURE)

build: deps
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target count

run: build
	$(BUILD)/count

# The tests and the benchmarks are turned on here even where a first configure without
# GoogleTest left them off.
test: test-deps
	$(CONFIGURE) -DCOUNT_TESTS=ON -DCOUNT_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) web-test

art:
	bash scripts/install-deps.sh art
	bash tools/art/make-art.sh

# The spoken numbers and the sounds of right and wrong answers, in Dis/zvuk.
sounds:
	bash scripts/install-deps.sh sounds
	bash tools/sound/make-sounds.sh

# The Debian package, $(BUILD)/count_<version>_<arch>.deb.
.PHONY: package
package: build
	bash scripts/install-deps.sh package
	cd $(BUILD) && cpack -G DEB
	@bash -c '. scripts/lib/sound-size.sh && say_sound_size "the package" Dis/zvuk "$$(ls -t $(BUILD)/count_*.deb | head -1)"'

# The Windows game, build-windows/count-win64.zip and its installer
# build-windows/count-<version>-win64.msi, cross-built with mingw-w64.
.PHONY: windows
windows:
	WERROR=$(WERROR) COUNT_HOMEPAGE_URL=$(call quote,$(HOMEPAGE)) bash scripts/windows/build.sh

# Speed: paint benchmarks, then start-up, memory and idle cost beside the floor program, then
# the costs of a reward and a count as the theme folder grows, then what a file call costs
# through the folder waits beside a direct one, then the web page's first content and its first
# answered tap (on 127.0.0.1 and at 9 Mbit/s, with the bytes fetched before it) beside floor
# pages in headless Chromium, each figure printed beside its budget; fails when one is missed.
# Not part of `make test`.
.PHONY: bench
bench: test-deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(CONFIG) -DCOUNT_WERROR=$(WERROR) -DCOUNT_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS) --target count paint_bench floor first-content folder-size reaction file-calls
	status=0; \
	$(BUILD)/bench/paint_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true || status=1; \
	python3 bench/startup-probe.py --measure $(BUILD)/bench/first-content \
	    --game $(BUILD)/count --floor $(BUILD)/bench/floor \
	    --picture Dis/main/main.jpg --reaction $(BUILD)/bench/reaction --dis Dis || status=1; \
	$(BUILD)/bench/folder-size || status=1; \
	$(BUILD)/bench/file-calls || status=1; \
	$(MAKE) web && $(PYTHON) bench/web/first-content.py $(WEB_BUILD) Dis/main/main.jpg || status=1; \
	$(PYTHON) bench/web/first-tap.py $(WEB_BUILD) Dis || status=1; \
	exit $$status

# The game as a web page, build-web/index.html with the files it loads, built with emscripten;
# `make web-run` serves it on 127.0.0.1 and prints the address, `make web-test` plays a whole
# game of it in headless Chromium.
WEB_BUILD ?= build-web
# Debian's own Python, which has python3-websocket.
PYTHON ?= /usr/bin/python3
.PHONY: web web-run web-test
web:
	WERROR=$(WERROR) JOBS=$(JOBS) bash scripts/web/build.sh $(WEB_BUILD)

web-run: web
	$(PYTHON) scripts/web/serve.py $(WEB_BUILD)

web-test: web
	$(PYTHON) tests/web/play_test.py $(WEB_BUILD) Dis

clean:
	rm -rf $(BUILD)
