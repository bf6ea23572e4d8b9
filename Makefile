# Corvanta desktop client. `make run` builds and starts the app against the local service double;
# `make test` runs every test. Both install what they need first (Debian 12, as root).
SHELL := /bin/bash
BUILD ?= build
PROFILE ?= local
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Every build here (the app, the sanitizer and fuzz builds) goes through ccache when it is there:
# a second `make test` recompiles only what changed.
CCACHE := $(shell command -v ccache 2>/dev/null)
ifneq ($(CCACHE),)
export CMAKE_C_COMPILER_LAUNCHER ?= $(CCACHE)
export CMAKE_CXX_COMPILER_LAUNCHER ?= $(CCACHE)
endif

.PHONY: all deps npm web build app cpp run lint format test test-unit test-web test-e2e bench fuzz clean

all: build

deps:
	@bash tools/install-deps.sh

# Each package folder is installed again only when its lock file changed since the last install.
NPM_DIRS := web testing/service e2e
npm: $(addsuffix /node_modules/.installed,$(NPM_DIRS)) node_modules/.installed

# Packages' engine notices are warnings about versions this build does not need; errors still show.
%/node_modules/.installed: %/package-lock.json
	cd $* && npm ci --no-audit --no-fund --loglevel=error
	touch $@

# The linters and formatters of the whole tree (package.json at the root).
node_modules/.installed: package-lock.json
	npm ci --no-audit --no-fund --loglevel=error
	touch $@

# The interface is built again only when something under web/ (its installed packages aside: their
# lock file counts) or the profile changed, so a `make run` with nothing changed starts at once.
# Folders are listed too: a file removed or renamed changes its folder. The mark holds the profile's
# name and is rewritten only when it changes, so switching profiles rebuilds. (A name make cannot
# list, with a blank, colon, $, % or #, counts through its folder only.)
WEB_INPUTS := web/. $(shell find web -mindepth 1 \( -path web/node_modules -o -name '*[[:space:]:$$%\#]*' \) -prune -o -print) \
  config/profiles/$(PROFILE).json
WEB_PROFILE_MARK := $(BUILD)/web-profile
$(shell mkdir -p $(BUILD); [ "$$(cat $(WEB_PROFILE_MARK) 2>/dev/null)" = "$(PROFILE)" ] || echo "$(PROFILE)" >$(WEB_PROFILE_MARK))

# Vite's list of every file it wrote (hundreds of PDF character maps) is left out, and its notice
# about a config loader this build does not use; warnings show.
dist/index.html: $(WEB_INPUTS) $(WEB_PROFILE_MARK) web/node_modules/.installed
	@echo "building the interface (web/ → dist/)"
	cd web && CORVANTA_PROFILE=$(PROFILE) VITE_CONFIG_NATIVE_IGNORE_WARNING=true npm run --silent build -- --logLevel warn

web: dist/index.html

# Ninja and a unity build of six files at a time (as the sanitizer builds): the JSON and standard
# headers are parsed once per batch, half the CPU of a file-by-file build; a changed file rebuilds
# its batch. A folder configured before keeps its generator.
$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=6 -DCORVANTA_PROFILE=$(PROFILE) $(CMAKE_FLAGS)

cpp: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

build: deps npm web cpp

# The executable alone (no tests, no benchmarks), for `make run`; CMake's "Built target" lines
# are left out.
app: deps npm web $(BUILD)/CMakeCache.txt
	@set -o pipefail; cmake --build $(BUILD) -j $(JOBS) --target corvanta | { grep -v -E '^\[ *[0-9]+%\] Built target |^Consolidate compiler generated|^g?make\[[0-9]+\]: (Entering|Leaving) directory' || true; }

run: app
	@bash tools/run-local.sh $(BUILD)/corvanta

# The formatters' check, ESLint, the layers of web/ and testing/service/, clang-format and clang-tidy: seconds.
lint: deps node_modules/.installed
	bash tools/lint.sh

# Rewrites every file the formatters own (Prettier, clang-format).
format: deps node_modules/.installed
	node_modules/.bin/prettier --write --log-level warn .
	bash tools/lint-cpp.sh --fix-format

# Every test (after the linters): host unit and integration tests (CTest), interface tests (vitest) and the full-stack
# tests of the real app (Playwright over the test mode's DevTools port).
test: build lint
	bash tools/with-test-env.sh bash tools/test-all.sh $(BUILD)

# The benchmarks' own packages (the reference libraries) are installed only for them.
bench: build bench/node_modules/.installed
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	bash tools/with-test-env.sh bash bench/run.sh $(BUILD)

# The libFuzzer targets of tests/fuzz, a fixed number of inputs each (FUZZ_RUNS); prints each
# target's executions per second.
FUZZ_RUNS ?= 100000
fuzz: deps npm web
	JOBS=$(JOBS) bash tools/fuzz.sh --runs $(FUZZ_RUNS)

clean:
	rm -rf $(BUILD) build-asan build-tsan build-lint dist
