# Two commands do all the set-up: `make run` and `make test`.
# The program alone, as a user builds it (run, install, package), and the
# test builds: the tests, and warnings as errors.
PROGRAM_BUILD ?= build-program
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
FUZZ_BUILD ?= build-fuzz
WIN_BUILD  ?= build-win
WIN_TEST_BUILD ?= build-win-test
WINE_BUILD ?= build-wine
FUZZ_SECONDS ?= 45
FUZZ_TARGETS := keys dialogue render
PREFIX     ?= /usr/local
DESTDIR    ?=

# Configures test build directory $(1) with options $(2), once.
configure = @test -f $(1)/build.ninja || cmake -S . -B $(1) -G Ninja -DPICK6_WERROR=ON $(2)
# The program's build needs no GoogleTest, and a newer compiler's new
# warning does not stop it.
configure_program = @test -f $(PROGRAM_BUILD)/build.ninja || \
                    cmake -S . -B $(PROGRAM_BUILD) -G Ninja -DPICK6_TESTS=OFF

# Every C and C++ file of the project, for the format check.
FORMAT_FILES := $(shell find main.cpp command_line.cpp command_line.h status device console codec backend terminal \
                  winconsole random journal dialogue tests bench \
                  -name '*.cpp' -o -name '*.h' -o -name '*.c')

.PHONY: run program program-all install package test tools-check unit format format-check build build-asan fuzz \
        bench windows windows-package wine-test clean

# The program alone, so that a first run takes seconds.
run: program
	./$(PROGRAM_BUILD)/pick6

program:
	$(configure_program)
	cmake --build $(PROGRAM_BUILD) -j $(JOBS) --target pick6

# Everything that is installed: the binary, the manual page and the
# changelog compressed, the copyright file.
program-all:
	$(configure_program)
	cmake --build $(PROGRAM_BUILD) -j $(JOBS)

# The program, stripped, its manual page and its copyright and changelog
# under $(DESTDIR)$(PREFIX).
install: program-all
	DESTDIR='$(DESTDIR)' cmake --install $(PROGRAM_BUILD) --prefix '$(PREFIX)' --strip

# A Debian package of the same, left in the project root as
# pick6_VERSION_ARCH.deb.
package: program-all
	rm -rf $(PROGRAM_BUILD)/package
	cpack --config $(PROGRAM_BUILD)/CPackConfig.cmake -B $(PROGRAM_BUILD)/package
	cp $(PROGRAM_BUILD)/package/pick6_*.deb .

build:
	$(call configure,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS)

build-asan:
	$(call configure,$(ASAN_BUILD),-DPICK6_SANITIZE=ON)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The tools first, all named at once if any is missing; then the format
# check and the bounded fuzz run, so that the test runs' summaries close
# the output.
test: tools-check
	$(MAKE) format-check build build-asan
	$(MAKE) fuzz
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) wine-test

tools-check:
	@tests/tools.sh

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
# statically (it imports system DLLs only), as a user builds it; and its
# zip with a README.txt, the licence and the runtime's notices, left in the
# project root, the same bytes for the same tree (cmake/PackagingWindows.cmake).
windows:
	@test -f $(WIN_BUILD)/build.ninja || cmake -S . -B $(WIN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
	cmake --build $(WIN_BUILD) -j $(JOBS) --target pick6

windows-package: windows
	cmake --build $(WIN_BUILD) -j $(JOBS) --target windows_package
	cp $(WIN_BUILD)/pick6-*-windows-x64.zip .

# The Windows build's end-to-end tests under Wine (wine64, tmux, faketime):
# a Windows build with warnings as errors and the tests' helper, driven from
# a Linux build of their own that keeps the Wine prefix; its pick6 gives the
# rows that a frozen second must seed. Wine's console host writes to the
# terminal beside the program, in an order of its own under load: a test
# that fails is run once more, and both runs are in the output.
wine-test:
	@test -f $(WIN_TEST_BUILD)/build.ninja || cmake -S . -B $(WIN_TEST_BUILD) -G Ninja -DPICK6_WERROR=ON \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
	cmake --build $(WIN_TEST_BUILD) -j $(JOBS)
	$(call configure,$(WINE_BUILD),-DPICK6_WINDOWS_BUILD=$(abspath $(WIN_TEST_BUILD)))
	cmake --build $(WINE_BUILD) -j $(JOBS) --target pick6 wine_test
	ctest --test-dir $(WINE_BUILD) --output-on-failure -j $(JOBS) -L wine --repeat until-pass:2

# Figures, not tests: output bytes, system calls per key, start-up (bench/README.md).
bench: build
	python3 bench/run_bench.py $(BUILD)/pick6

clean:
	rm -rf $(PROGRAM_BUILD) $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WIN_BUILD) $(WIN_TEST_BUILD) $(WINE_BUILD) \
	  pick6_*.deb pick6-*.zip
