# Two commands do all the set-up: `make run` and `make test`.
# Every build is a preset of CMakePresets.json, in the preset's own folder,
# so that cmake and make build the same thing in the same place: the
# program alone, as a user builds it (run, install, package), and the test
# builds: the tests, and warnings as errors. What a workflow preset does
# (configure, build, test) make runs as that workflow; the Makefile keeps
# what presets cannot do: the tool check, install and uninstall, the
# packages, and the Wine and web chains, each a build that another's tests
# drive.
PROGRAM_BUILD := build-program
BUILD      := build
ASAN_BUILD := build-asan
JOBS       ?= $(shell nproc)
FUZZ_BUILD := build-fuzz
WIN_BUILD  := build-win
WIN_TEST_BUILD := build-win-test
WINE_BUILD := build-wine
WEB        := build-web
WEB_BUILD  := build-wasm
WEB_TEST_BUILD := build-wasm-test
WEB_E2E_BUILD := build-web-e2e
WEB_PORT   ?= 8000
FUZZ_SECONDS ?= 45
# GNU's prefix= names the prefix as PREFIX= does.
PREFIX     ?= $(or $(prefix),/usr/local)
DESTDIR    ?=

# The build's own tools, each missing one named with its Debian package,
# before anything runs.
check_tools = missing=; packages=; \
  for tool in cmake:cmake ninja:ninja-build; do \
    command -v $${tool%%:*} >/dev/null 2>&1 || { missing="$$missing $${tool%%:*} ($${tool\#*:})"; \
                                                packages="$$packages $${tool\#*:}"; }; \
  done; \
  [ -z "$$missing" ] || { echo "The build needs what this machine lacks:$$missing." \
                               "On Debian: apt-get install$$packages" >&2; exit 1; }
# --fresh for folder $(1) when it has no build files yet, or when
# CMakePresets.json has changed since they were made: no cache is kept,
# so that a changed preset applies in full, its toolchain too. Otherwise
# CMake runs again only as the build asks (a CMakeLists.txt changed).
fresh = $$(test $(1)/build.ninja -nt CMakePresets.json || echo --fresh)
# What a failed configure made is removed, so that the next one starts
# clean rather than from a cache that names what failed; a folder with
# build files (a build or test that failed) stays.
clean_failed = { test -f $(1)/build.ninja || rm -rf $(1); exit 1; }
# Configures preset $(1) in its folder $(2) when it needs it (fresh). The
# program's preset needs no GoogleTest, and a newer compiler's new warning
# does not stop it.
configure = @$(check_tools); test $(2)/build.ninja -nt CMakePresets.json || cmake --preset $(1) --fresh || \
  $(call clean_failed,$(2))
# Runs workflow preset $(1), whose folder is $(2): its configure (afresh
# when fresh says so), build and tests, with $(JOBS) jobs.
workflow = @$(check_tools); CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) CTEST_PARALLEL_LEVEL=$(JOBS) \
  cmake --workflow --preset $(1) $(call fresh,$(2)) || $(call clean_failed,$(2))

# Every C and C++ file of the project, for the format check.
FORMAT_FILES := $(shell find main.cpp command_line.cpp command_line.h status posix device console codec backend terminal \
                  winconsole web random journal dialogue tests bench \
                  -name '*.cpp' -o -name '*.h' -o -name '*.c')

.PHONY: run pick6 all install uninstall package test tools-check unit format format-check build build-asan \
        fuzz bench sweep windows windows-package wine-test web web-serve web-package web-test clean

# The program alone, so that a first run takes seconds.
run: pick6
	./$(PROGRAM_BUILD)/pick6

pick6:
	$(call workflow,pick6,$(PROGRAM_BUILD))

# Everything that is installed: the binary, the manual page and the
# changelog compressed, the copyright file.
all:
	$(call workflow,program,$(PROGRAM_BUILD))

# The program, stripped, its manual page and its copyright and changelog
# under $(DESTDIR)$(PREFIX). The records for make uninstall gather what
# every install since the last uninstall put in place and made: an install
# over an earlier one makes no directory, and keeps those the first made.
install: all
	DESTDIR='$(DESTDIR)' cmake --install $(PROGRAM_BUILD) --prefix '$(PREFIX)' --strip
	cd $(PROGRAM_BUILD) && touch installed_files.txt installed_directories.txt && \
	  sort -u -o installed_files.txt installed_files.txt install_manifest.txt && \
	  sort -u -o installed_directories.txt installed_directories.txt install_directories.txt

# Removes what make install put in place, and the directories that it
# made (cmake/Uninstall.cmake); DESTDIR as it was for make install.
uninstall:
	DESTDIR='$(DESTDIR)' cmake -D BUILD_DIR=$(PROGRAM_BUILD) -P cmake/Uninstall.cmake

# A Debian package of the same, left in the project root as
# pick6_VERSION_ARCH.deb. CPack gives the archive's own members the modes
# that the umask leaves, so it runs under the umask that packages are
# built with.
package: all
	rm -rf $(PROGRAM_BUILD)/package
	umask 022 && cpack --config $(PROGRAM_BUILD)/CPackConfig.cmake -B $(PROGRAM_BUILD)/package
	cp $(PROGRAM_BUILD)/package/pick6_*.deb .

build:
	$(call configure,test,$(BUILD))
	cmake --build --preset test -j $(JOBS)

build-asan:
	$(call configure,asan,$(ASAN_BUILD))
	cmake --build --preset asan -j $(JOBS)

# The tools first, all named at once if any is missing; then the format
# check, each build with its tests, and the bounded fuzz run.
test: tools-check
	$(MAKE) format-check
	$(call workflow,test,$(BUILD))
	$(call workflow,asan,$(ASAN_BUILD))
	$(MAKE) fuzz
	$(MAKE) wine-test
	$(MAKE) web-test

tools-check:
	@tests/tools.sh

# The unit tests alone, in seconds: no binary, no terminal, no fuzzing.
unit:
	$(call workflow,unit,$(BUILD))

# The house style (.clang-format): format-check fails on any file that
# differs from it, format rewrites them.
format-check:
	clang-format --dry-run -Werror $(FORMAT_FILES)

format:
	clang-format -i $(FORMAT_FILES)

# A bounded libFuzzer run per target (tests/fuzz/CMakeLists.txt lists
# them), FUZZ_SECONDS each, several at once, from the seeds and the
# regression corpus, which stay as they are. Any crash, leak, sanitizer
# report or failed check stops make; the input that caused it is left in
# $(FUZZ_BUILD)/artifacts/<target>/.
fuzz: export FUZZ_SECONDS := $(FUZZ_SECONDS)
fuzz:
	$(call workflow,fuzz,$(FUZZ_BUILD))

# pick6.exe for 64-bit Windows, cross-compiled with mingw-w64 and linked
# statically (it imports system DLLs only), as a user builds it; and its
# zip with a README.txt, the licence and the runtime's notices, left in the
# project root, the same bytes for the same tree (cmake/PackagingWindows.cmake).
windows:
	$(call workflow,windows,$(WIN_BUILD))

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
	$(call configure,windows-test,$(WIN_TEST_BUILD))
	cmake --build --preset windows-test -j $(JOBS)
	$(call configure,wine,$(WINE_BUILD))
	cmake --build --preset wine -j $(JOBS)
	ctest --preset wine -j $(JOBS)

# The page in a browser (docs/web.md): built with Debian's
# emscripten into $(WEB) as static files; web-serve serves them on
# localhost, and web-package zips them as pick6-VERSION-web.zip in the
# project root.
web:
	$(call workflow,web,$(WEB_BUILD))

web-serve: web
	@echo "pick6's page: http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C ends the server)"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB)

web-package: web
	cmake --build $(WEB_BUILD) --target pick6_page_zip
	cp $(WEB_BUILD)/pick6-*-web.zip .

# The page's end-to-end tests in headless chromium: a browser build with
# warnings as errors, driven from a Linux build of their own, whose pick6
# gives the rows that a fixed second must seed.
web-test:
	$(call configure,web-test,$(WEB_TEST_BUILD))
	cmake --build --preset web-test -j $(JOBS)
	$(call configure,web-e2e,$(WEB_E2E_BUILD))
	cmake --build --preset web-e2e -j $(JOBS)
	ctest --preset web-e2e -j $(JOBS)

# Figures, not tests: output bytes, system calls per key, start-up (bench/README.md).
bench: build
	python3 bench/run_bench.py $(BUILD)/pick6

# A whole session on every entry of the installed terminfo database that
# has cup, through the model terminal: the entries not right, with why.
sweep: build
	toe -a | cut -f1 | sed 's/ *$$//' | sort -u | $(BUILD)/tests/entry_sweep || true

clean:
	rm -rf $(PROGRAM_BUILD) $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WIN_BUILD) $(WIN_TEST_BUILD) $(WINE_BUILD) \
	  $(WEB) $(WEB_BUILD) $(WEB_TEST_BUILD) $(WEB_E2E_BUILD) pick6_*.deb pick6-*.zip
