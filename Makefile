# The two commands of the README: `make demo` and `make check`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps demo check check-sanitize

all: $(BUILD)/quild

deps:
	@scripts/install-deps

$(BUILD)/quild: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j$(JOBS)

demo: $(BUILD)/quild
	@scripts/demo $(BUILD)

check: $(BUILD)/quild
	ctest --test-dir $(BUILD) -j$(JOBS) --output-on-failure

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
check-sanitize: deps
	cmake -S . -B $(BUILD)-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUILD_SANITIZE=ON >/dev/null
	cmake --build $(BUILD)-sanitize -j$(JOBS)
	ctest --test-dir $(BUILD)-sanitize -j$(JOBS) --output-on-failure
