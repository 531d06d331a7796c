# The two entry points of the README: `make run` (the demo BBS) and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test test-plain test-sanitized clean

deps:
	@.ci/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DTVX_WERROR=ON >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@tools/demo.sh $(BUILD)

# Every test, then the whole suite once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, which must report nothing.
test: test-plain test-sanitized

test-plain: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 900

test-sanitized: deps
	@cmake -S . -B $(ASAN_BUILD) -DTVX_WERROR=ON -DTVX_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 900

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
