# The two entry points of the README: `make run` (the demo BBS) and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
# The plain build is optimised, as a sysop or packager builds it, so the
# optimiser's warnings (errors with TVX_WERROR) are seen by every test run.
BUILD_TYPE ?= Release

# The web page and the browser test take their npm packages at build time; the browser is
# Debian's chromium (.ci/packages.txt), never one an npm package downloads.
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD := 1

# The builds' own make runs print no "Entering/Leaving directory" lines.
MAKEFLAGS += --no-print-directory

.PHONY: deps configure build run test test-plain test-sanitized test-quick format-check format clean

deps:
	@.ci/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTVX_WERROR=ON >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# A newcomer sees one line of build progress, then the BBS (the build's
# output goes to $(BUILD)/build.log and is shown only when it fails).
run: configure
	@tools/quiet-build.sh $(BUILD) $(JOBS)
	@tools/demo.sh $(BUILD)

# The sources against .clang-format, every test on the optimised build, then the
# whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer,
# which must report nothing.
test: format-check test-plain test-sanitized

test-plain: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 900

test-sanitized: deps
	@cmake -S . -B $(ASAN_BUILD) -DTVX_WERROR=ON -DTVX_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 900

# A developer's quick run: every test but the minute-long load tests (CTest
# label "load"), on the plain build.
test-quick: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 900 -LE load

# Every C++ file as .clang-format lays it out; `make format` rewrites the ones
# that are not.
format-check: deps
	@tools/format-check.sh

format: deps
	@tools/format-check.sh --fix

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
