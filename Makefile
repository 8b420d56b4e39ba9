# Two commands do all the set-up: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
FUZZ_BUILD ?= build-fuzz
WIN_BUILD  ?= build-win
WINE_BUILD ?= build-wine
FUZZ_SECONDS ?= 45
FUZZ_TARGETS := keys dialogue
PREFIX     ?= /usr/local
DESTDIR    ?=

# Configures build directory $(1) with options $(2), once.
configure = @test -f $(1)/build.ninja || cmake -S . -B $(1) -G Ninja -DPICK6_WERROR=ON $(2)

# Every C and C++ file of the project, for the format check.
FORMAT_FILES := $(shell find main.cpp device console terminal winconsole random dialogue tests bench \
                  -name '*.cpp' -o -name '*.h' -o -name '*.c')

.PHONY: run program install package test unit format format-check build build-asan fuzz bench windows wine-test clean

# The program alone, so that a first run takes seconds; the tests are
# built by `make build` and `make test`.
run: program
	./$(BUILD)/pick6

program:
	$(call configure,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS) --target pick6

# The program and its manual page under $(DESTDIR)$(PREFIX).
install: program
	DESTDIR='$(DESTDIR)' cmake --install $(BUILD) --prefix '$(PREFIX)'

# A Debian package of the program and its manual page, left in the project
# root as pick6_VERSION_ARCH.deb.
package: program
	cpack --config $(BUILD)/CPackConfig.cmake -B $(BUILD)/package
	cp $(BUILD)/package/pick6_*.deb .

build:
	$(call configure,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS)

build-asan:
	$(call configure,$(ASAN_BUILD),-DPICK6_SANITIZE=ON)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The format check and the bounded fuzz run come first so that the test
# runs' summaries close the output.
test: format-check build build-asan
	$(MAKE) fuzz
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The unit tests alone, in seconds: no binary, no terminal, no fuzzing.
unit:
	$(call configure,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS) --target unit_tests
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L unit

# The house style (.clang-format): format-check fails on any file that
# differs from it, format rewrites them.
format-check:
	clang-format --dry-run -Werror $(FORMAT_FILES)

format:
	clang-format -i $(FORMAT_FILES)

# A bounded libFuzzer run per target, from a copy of the seed corpus so the
# repository stays as it is. Any crash, leak, sanitizer report or failed
# check stops make; the input that caused it is left in the artifacts dir.
fuzz:
	@test -f $(FUZZ_BUILD)/build.ninja || CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DPICK6_FUZZ=ON -DPICK6_TESTS=OFF -DPICK6_WERROR=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t $(FUZZ_BUILD)/artifacts/$$t && \
	  cp tests/fuzz/corpus/$$t/* $(FUZZ_BUILD)/corpus/$$t/ && \
	  echo "fuzz_$$t: $(FUZZ_SECONDS) s, log in $(FUZZ_BUILD)/fuzz_$$t.log" && \
	  if ! $(FUZZ_BUILD)/tests/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=5 -print_final_stats=1 \
	      -artifact_prefix=$(FUZZ_BUILD)/artifacts/$$t/ $(FUZZ_BUILD)/corpus/$$t >$(FUZZ_BUILD)/fuzz_$$t.log 2>&1; then \
	    tail -n 60 $(FUZZ_BUILD)/fuzz_$$t.log; echo "fuzz_$$t FAILED: see $(FUZZ_BUILD)/artifacts/$$t/"; exit 1; \
	  fi; \
	  grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec)' $(FUZZ_BUILD)/fuzz_$$t.log; \
	done

# pick6.exe for 64-bit Windows, cross-compiled with mingw-w64 and linked
# statically (it imports system DLLs only), and the helper of the Wine tests.
windows:
	@test -f $(WIN_BUILD)/build.ninja || cmake -S . -B $(WIN_BUILD) -G Ninja -DPICK6_WERROR=ON \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
	cmake --build $(WIN_BUILD) -j $(JOBS)

# The Windows build's end-to-end tests under Wine (wine64, tmux, faketime),
# from a Linux build of their own that keeps the Wine prefix; its pick6
# gives the rows that a frozen second must seed.
wine-test: windows
	$(call configure,$(WINE_BUILD),-DPICK6_WINDOWS_BUILD=$(abspath $(WIN_BUILD)))
	cmake --build $(WINE_BUILD) -j $(JOBS) --target pick6 wine_test
	ctest --test-dir $(WINE_BUILD) --output-on-failure -j $(JOBS) -L wine

# Figures, not tests: output bytes, system calls per key, start-up (bench/README.md).
bench: build
	python3 bench/run_bench.py $(BUILD)/pick6

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WIN_BUILD) $(WINE_BUILD) pick6_*.deb
