# Thin entry points over scripts/. PROFILE picks config/<PROFILE>.json
# (falling back to config/<PROFILE>.example.json); the default is local.
PROFILE ?= local
export PROFILE

# make install puts the release build under PREFIX (README, "Install"); DESTDIR stages it.
PREFIX ?= /usr/local

.PHONY: setup build run test fuzz screenshots install deb
setup:
	@scripts/setup
build: setup
	@scripts/build
run: build
	@scripts/run
test: build
	@scripts/test
install: build
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"
# The Debian packages mossgate and mossgate-vault of the release build, in build/deb/.
deb: build
	@scripts/deb
# Not part of test: runs each libFuzzer harness for FUZZ_SECONDS (default 60).
fuzz: setup
	@scripts/fuzz
# Not part of test: pictures of the real window at two sizes into build/screenshots/.
screenshots: build
	@scripts/screenshots
