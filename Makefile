# Quillet: `make run` builds and starts the app; `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test test-core test-ui test-views test-win32 test-e2e test-package build package bench bootstrap clean

bootstrap:
	@scripts/bootstrap

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: bootstrap $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The Debian package, from what `cmake --install` installs: $(BUILD)/quillet_<version>_amd64.deb.
package: build
	cmake --build $(BUILD) --target package

run: build
	@scripts/run

test: build
	@scripts/test

# One test layer at a time, for the inner loop.
test-core test-e2e test-package: build
	@scripts/test $(@:test-%=%)

test-ui test-views test-win32: bootstrap
	@scripts/test $(@:test-%=%)

bench: build
	@scripts/bench

clean:
	rm -rf $(BUILD) ui/dist
