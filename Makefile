# The two commands of the README: `make demo` and `make check`; and the
# further builds that CI checks, each in a folder of its own, configured once.
# `make check QUILD_WERROR=ON` (as CI does) turns warnings into errors; left
# out, a folder keeps what it was configured with, and a new one only warns.
BUILD ?= build
JOBS ?= $(shell nproc)
werror = $(if $(QUILD_WERROR),-DQUILD_WERROR=$(QUILD_WERROR))

# Configures folder $(1) with the options $(2), builds it, runs every test.
define check-in
cmake -S . -B $(1) $(werror) $(2) >/dev/null
cmake --build $(1) -j$(JOBS)
ctest --test-dir $(1) -j$(JOBS) --output-on-failure
endef

.PHONY: all deps demo check check-sanitize check-release check-clang check-debian

all: $(BUILD)/quild

deps:
	@scripts/install-deps

$(BUILD)/quild: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON $(werror) >/dev/null
	cmake --build $(BUILD) -j$(JOBS)

# The demo needs only the three programs: a folder configured for it builds
# no tests, and one configured for the tests already is only brought up to
# date.
demo:
	@scripts/install-deps --programs
	test -f $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF $(werror) >/dev/null
	cmake --build $(BUILD) -j$(JOBS) --target quild quild-command quild-hatch
	@scripts/demo $(BUILD)

check: $(BUILD)/quild
	ctest --test-dir $(BUILD) -j$(JOBS) --output-on-failure

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
check-sanitize: deps
	$(call check-in,$(BUILD)-sanitize,-DCMAKE_BUILD_TYPE=Debug -DQUILD_SANITIZE=ON)

# The usual packager's build.
check-release: deps
	$(call check-in,$(BUILD)-release,-DCMAKE_BUILD_TYPE=Release)

check-clang:
	@scripts/install-deps clang
	$(call check-in,$(BUILD)-clang,-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release)

# Debian's build flags, as a Debian package of QUILD would be built.
debian-flags = -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
check-debian:
	@scripts/install-deps dpkg-dev
	$(call check-in,$(BUILD)-debian,$(debian-flags))
