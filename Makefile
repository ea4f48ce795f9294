# The two everyday commands are `make run` and `make test`; both install what is missing
# and build first: `make run` only the programs it runs, `make test` everything.
BUILD := build
ASAN_BUILD := build-asan
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure programs build run test sanitize bench format fuzz soak web bench-web

PROGRAMS := kolbrin blaze vortex

all: build

deps:
	bash scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja

programs: configure
	cmake --build $(BUILD) --target $(PROGRAMS)

build: configure
	cmake --build $(BUILD)

# The browser on the sample pictures: in a window, else in the terminal. With neither there
# is nothing to show it on: the browser then runs headless for a moment and leaves a picture
# of itself. The example configuration goes beside the program unless one is there, the
# release notes (KOLBRIN.NEW) always. The browser runs on a fresh copy of samples/ in the
# build folder, so deleting, renaming or writing bitmaps and descriptions there never
# changes the project's own files; the folder itself is emptied and filled in place, so a
# shell sitting in it stays in a directory that exists.
run: programs
	@[ -e $(BUILD)/KOLBRIN.CNF ] || cp docs/KOLBRIN.CNF $(BUILD)/KOLBRIN.CNF
	@cp docs/KOLBRIN.NEW $(BUILD)/KOLBRIN.NEW
	@mkdir -p $(BUILD)/samples && find $(BUILD)/samples -mindepth 1 -delete && \
		cp -r samples/. $(BUILD)/samples
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ] && ! { [ -t 0 ] && [ -t 1 ]; }; then \
		echo "no display and no terminal: running the browser headless; its screen goes to $(BUILD)/kolbrin.png"; \
		printf 'wait 60\nsnapshot $(abspath $(BUILD))/kolbrin.png\nquit\n' > $(BUILD)/run.script; \
		cd $(BUILD)/samples && $(abspath $(BUILD))/kolbrin --display=headless --script=$(abspath $(BUILD))/run.script; \
	else \
		cd $(BUILD)/samples && $(abspath $(BUILD))/kolbrin; \
	fi

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DKOLBRIN_SANITIZE=ON -DKOLBRIN_BENCH=OFF
	cmake --build $(ASAN_BUILD)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

# The programs for a web page: a static site in build-web/ (docs/web.md). The native build
# comes first: the web build reuses the font tables it makes.
web: build
	bash scripts/web/build.sh $(BUILD) build-web

bench: build
	$(BUILD)/benchmarks

# The web page's figures in headless chromium: download size, start time, presents while
# scrolling (docs/web.md).
bench-web: web
	bash tests/web/setup.sh
	node bench/web/web_bench.mjs build-web

# Every fuzz target for FUZZ_SECONDS seconds each (default 60); needs clang (docs/fuzzing.md).
fuzz:
	bash scripts/fuzz

# The soak: SOAK_EVENTS random key, mouse and wait events (default 1,000,000, seed SOAK_SEED)
# played twice into the browser on a copy of the samples (docs/fuzzing.md).
soak: build
	bash scripts/soak $(BUILD)

format:
	@command -v clang-format >/dev/null || \
		{ echo "clang-format is not installed (apt-get install clang-format)"; exit 1; }
	git ls-files -co --exclude-standard '*.cpp' '*.h' | xargs -r clang-format -i
