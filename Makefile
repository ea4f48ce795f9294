# The two everyday commands are `make run` and `make test`; both install what is missing
# and build first.
BUILD := build
ASAN_BUILD := build-asan
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test sanitize bench format

all: build

deps:
	bash scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD)

# The viewer on the sample pictures when both exist, else the fire. Without a display there
# is no window to show: the fire then burns headless for five seconds and leaves a picture.
run: build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ] && ! { [ -x $(BUILD)/kolbrin ] && [ -d samples ]; }; then \
		echo "no display: running the fire headless; its last frame goes to $(BUILD)/blaze.png"; \
		$(BUILD)/blaze --display=headless --frames=350 --snapshot=$(BUILD)/blaze.png; \
	elif [ -x $(BUILD)/kolbrin ] && [ -d samples ]; then \
		cd samples && ../$(BUILD)/kolbrin; \
	else \
		$(BUILD)/blaze; \
	fi

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DKOLBRIN_SANITIZE=ON -DKOLBRIN_BENCH=OFF
	cmake --build $(ASAN_BUILD)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

bench: build
	$(BUILD)/benchmarks

format:
	@command -v clang-format >/dev/null || \
		{ echo "clang-format is not installed (apt-get install clang-format)"; exit 1; }
	git ls-files -co --exclude-standard '*.cpp' '*.h' | xargs -r clang-format -i
