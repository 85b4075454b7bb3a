# The two everyday commands: `make run` and `make test`. Both set up what is
# missing first, so a fresh checkout needs nothing else; every other target
# installs only what it uses (tools/setup TASK).
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

# Prepends the bundled typesetter to PATH when no usable typst is installed.
WITH_TYPST = typst_dir=$$(tools/ensure-typst) && PATH="$${typst_dir:+$$typst_dir:}$$PATH"

.PHONY: all setup configure build program run test typst sanitize fuzz format clean windows windows-test bench \
  install package package-test reproducible macos web web-test web-serve bench-web

all: build

# What `setup` installs: each target below names its own task, and the
# targets it depends on see that name too.
SETUP_TASK = build
run: SETUP_TASK = run
test: SETUP_TASK = test
fuzz: SETUP_TASK = fuzz
bench: SETUP_TASK = bench

setup:
	@tools/setup $(SETUP_TASK)

configure: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

# Everything, the tests included.
build: configure
	cmake --build $(BUILD) -j$(JOBS)

# The program alone: compiling the tests takes most of a full build, and a
# run does not need them.
program: configure
	cmake --build $(BUILD) -j$(JOBS) --target codebook

run: program
	@$(WITH_TYPST) && $(BUILD)/codebook $(ARGS)

# The older Typst releases the shipped templates are also tested on. Setup
# has installed the typesetter, poppler and Unicode's data, so a test that
# finds one missing fails instead of skipping (tests/test_util.h, missing);
# `make test REQUIRE_TOOLS=` lets them skip. ctest run by hand skips.
REQUIRE_TOOLS ?= 1
test: build
	@tools/ensure-typst --releases
	@$(WITH_TYPST) && cd $(BUILD) && \
	  CODEBOOK_REQUIRE_TOOLS=$(REQUIRE_TOOLS) ctest --output-on-failure -j$(JOBS)

# The same tests on a build with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	$(MAKE) test BUILD=build-san BUILD_TYPE=Debug CMAKE_FLAGS="-DCODEBOOK_SANITIZE=ON $(CMAKE_FLAGS)"

# Installs the program, its templates, manual pages and bash completion
# under PREFIX (DESTDIR is honoured as usual).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The booklet page: a static folder (WEB_BUILD) that makes booklets in the
# browser with the program's core and Typst in WebAssembly; its test in
# headless Chromium against the program's booklets; and a server for it on
# 127.0.0.1 only. How to serve it elsewhere: README.md.
WEB_BUILD ?= build/web
web:
	@tools/web build $(WEB_BUILD)

web-test: SETUP_TASK = web-test
web-test: program web
	@tools/web test $(WEB_BUILD)

web-serve: web
	@tools/web serve $(WEB_BUILD)

# The page's time to a booklet and its tab's memory against the program's
# (bench/web.mjs; figures in BENCHMARKS.md).
bench-web: SETUP_TASK = web-test
bench-web: program web
	@$(WITH_TYPST) && node bench/web.mjs $(WEB_BUILD) $(BUILD)/codebook

# The Debian packages codebook and codebook-typst (the bundled typesetter),
# built in their own directory without the tests, and their proof in a fresh
# Debian root: lintian, apt install, a booklet, apt purge (as root).
PACKAGE_BUILD ?= build-package
package:
	@tools/package build $(PACKAGE_BUILD)

package-test:
	@tools/package test $(PACKAGE_BUILD)

# The packages and the Windows zip built twice from the last commit, in two
# folders, compared byte for byte.
reproducible:
	@tools/reproducible

# One line for the shell, so that `eval "$(make -s typst)"` puts a usable
# typst on PATH: an export of the bundled one (installed first when missing),
# or a comment when the one on PATH will do. Anything else goes to stderr.
typst:
	@tools/setup typst >&2
	@dir=$$(tools/ensure-typst); \
	if [ -n "$$dir" ]; then echo "export PATH=\"$$dir:\$$PATH\""; \
	else echo "# $$(command -v typst) ($$(typst --version)) will do"; fi

format:
	clang-format -i $$(git ls-files '*.cc' '*.h')

clean:
	rm -rf build build-san build-fuzz build-win build-bench build-portable build-package build-macos

# Each libFuzzer target for FUZZ_SECONDS, starting from its seed corpus.
FUZZ_SECONDS ?= 60
fuzz: setup
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCODEBOOK_FUZZ=ON -DCODEBOOK_TESTS=OFF
	cmake --build build-fuzz -j$(JOBS) --target fuzz_options fuzz_unsigned fuzz_alphabet fuzz_fill
	@for t in options unsigned alphabet fill; do \
	  mkdir -p build-fuzz/corpus/$$t && \
	  echo "fuzz_$$t: $(FUZZ_SECONDS)s" && \
	  build-fuzz/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=0 \
	    build-fuzz/corpus/$$t fuzz/corpus/$$t 2>build-fuzz/fuzz_$$t.log \
	  || { tail -n 40 build-fuzz/fuzz_$$t.log; exit 1; }; \
	done

# The native Windows build (MinGW-w64) and its tests under Wine.
WIN_BUILD ?= build-win
windows:
	@tools/windows build $(WIN_BUILD) $(CMAKE_FLAGS)

windows-test: windows
	@tools/windows test $(WIN_BUILD)

# The program cross-built for x86_64 and arm64 macOS with the Zig tool chain
# from npm: compiled and linked with warnings as errors, never run.
MACOS_BUILD ?= build-macos
macos:
	@JOBS=$(JOBS) tools/macos $(MACOS_BUILD) $(CMAKE_FLAGS)

# Benchmarks on an optimised build (-O2 -g): drawing and filling beside their
# floors with Google Benchmark, then end-to-end time and peak memory of the
# program (bench/run.sh). Figures and how to read them: BENCHMARKS.md.
BENCH_BUILD ?= build-bench
BENCH_REPS ?= 10
BENCH_FLAGS = --benchmark_repetitions=$(BENCH_REPS) \
  --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true
bench: setup
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCODEBOOK_BENCH=ON -DCODEBOOK_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j$(JOBS) --target codebook fake_typst bench_draw bench_fill
	$(BENCH_BUILD)/bench/bench_draw $(BENCH_FLAGS)
	$(BENCH_BUILD)/bench/bench_fill $(BENCH_FLAGS)
	bench/run.sh $(BENCH_BUILD)
