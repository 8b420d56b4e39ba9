#!/usr/bin/env bash
# The tools that `make test` uses, each looked for on this machine: a
# command on the PATH, a pkg-config module (or its header where there is no
# pkg-config), or a trial build. Exits 0, printing nothing, when all are
# there; otherwise names every missing tool with the Debian package that
# brings it, in one message, and exits 1.
# This list is the one source of the install lines: README.md's two
# apt-get install lines are checked against --build and --all
# (tests/package/install_lines_test.sh), and .ci/run installs what
# --packages names.
#   tests/tools.sh              the message, for a person (make test)
#   tests/tools.sh --packages   the missing ones' Debian packages alone, one
#                               a line, and exits 0 (.ci/run)
#   tests/tools.sh --all        every Debian package that make test needs,
#                               there or not, one a line
#   tests/tools.sh --build      the same for the program's build alone
#                               (make run, make install), which make test
#                               needs too
set -euo pipefail

tools=()           # what is missing, as "what (package)"
packages=()        # the Debian packages that bring it, each once
all_packages=()    # every package named, each once
build_packages=()  # those that the program's build needs

# add_once ARRAY PACKAGE: PACKAGE appended to ARRAY unless it is there.
add_once() {
  local -n list=$1
  [[ " ${list[*]} " == *" $2 "* ]] || list+=("$2")
}

# need [--build] PACKAGE WHAT CHECK...: runs CHECK, and counts WHAT as
# missing unless it succeeds; --build: the program's build needs it too.
need() {
  local build=false
  if [[ $1 == --build ]]; then
    build=true
    shift
  fi
  local package=$1 what=$2
  shift 2
  add_once all_packages "$package"
  ! $build || add_once build_packages "$package"
  case ${mode-} in --all | --build) return ;; esac
  "$@" >/dev/null 2>&1 && return
  tools+=("$what ($package)")
  add_once packages "$package"
}

command_of() { command -v "$1"; }
# A library with its headers: its pkg-config module, or its header where
# pkg-config itself is missing (and counted so).
library() {
  local module=$1 header=$2
  if command -v pkg-config; then
    pkg-config --exists "$module"
  else
    [[ -e /usr/include/$header || -e /usr/local/include/$header ]]
  fi
}
# clang's libFuzzer: a fuzz target that links.
fuzzer() {
  local dir status=0
  dir=$(mktemp -d)
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$dir/fuzz.cpp"
  clang++ -fsanitize=fuzzer "$dir/fuzz.cpp" -o "$dir/fuzz" || status=$?
  rm -rf "$dir"
  return $status
}
# Debian's own python3 with its websocket module, which drives chromium.
debian_websocket() { /usr/bin/python3 -c 'import websocket'; }
# debootstrap is in /usr/sbin, off an ordinary user's PATH.
debootstrap_present() { command -v debootstrap || [[ -x /usr/sbin/debootstrap ]]; }
# A Debian package that brings no command of its own to look for.
debian_package() { [[ $(dpkg-query -W -f='${db:Status-Status}' "$1") == installed ]]; }
wine64_present() { command -v wine64 || [[ -x /usr/lib/wine/wine64 ]]; }
# The terminal types that the end-to-end tests run under, in the system's
# terminfo database.
terminfo() {
  local type dir found
  for type in "$@"; do
    found=false
    for dir in /etc/terminfo /lib/terminfo /usr/share/terminfo; do
      [[ -e $dir/${type:0:1}/$type ]] && found=true
    done
    $found || return
  done
}

mode=${1-}
case $mode in
  '' | --packages | --all | --build) ;;
  *)
    echo "usage: tests/tools.sh [--packages | --all | --build]" >&2
    exit 2
    ;;
esac

# The program's build: make, CMake and Ninja, a C++20 compiler, and
# ncurses' tinfo library found through pkg-config.
need --build cmake cmake command_of cmake
need --build ninja-build ninja command_of ninja
need --build make make command_of make
need --build g++ "a C++ compiler" command_of c++
need --build pkg-config pkg-config command_of pkg-config
need --build libncurses-dev "ncurses' tinfo library" library tinfo term.h
need libgtest-dev GoogleTest library gtest gtest/gtest.h
need libgmock-dev GMock library gmock gmock/gmock.h
need clang clang++ command_of clang++
need libclang-rt-dev "clang's libFuzzer" fuzzer
need clang-format clang-format command_of clang-format
need tmux tmux command_of tmux
need screen "GNU screen" command_of screen
need ncurses-base "the terminfo entries xterm-256color and screen" terminfo xterm-256color screen
need python3 python3 command_of python3
need strace strace command_of strace
# The package tests: CPack finds the binaries with file and computes the
# dependencies with dpkg-shlibdeps; dpkg-deb reads the package back,
# dpkg-parsechangelog its changelog, lintian checks it, mandoc its manual.
need dpkg dpkg-deb command_of dpkg-deb
need dpkg-dev dpkg-shlibdeps command_of dpkg-shlibdeps
need file file command_of file
need lintian lintian command_of lintian
need mandoc mandoc command_of mandoc
# The source package: dpkg-buildpackage with debhelper, in a bookworm
# chroot that debootstrap makes (as root), with its autopkgtests; and the
# RPMs, which rpmbuild makes and rpmlint checks, read back with cpio.
need debhelper debhelper command_of dh
need build-essential "build-essential, which dpkg-buildpackage requires" debian_package build-essential
need debootstrap debootstrap debootstrap_present
need autopkgtest autopkgtest command_of autopkgtest
need rpm rpmbuild command_of rpmbuild
# Fedora's debug packages: find-debuginfo, which strips with eu-strip.
need debugedit find-debuginfo command_of find-debuginfo
need elfutils eu-strip command_of eu-strip
need rpmlint rpmlint command_of rpmlint
need cpio cpio command_of cpio
# The Windows build and its tests under Wine: the mingw-w64 compilers of
# the win32 thread model, Wine (Debian keeps wine64 off the PATH), and
# faketime for a frozen clock.
need g++-mingw-w64-x86-64 "the mingw-w64 C++ compiler" command_of x86_64-w64-mingw32-g++-win32
need wine64 wine64 wine64_present
need faketime faketime command_of faketime
# The Windows package's zip.
need zip zip command_of zip
# The browser build and its tests: Debian's emscripten, node, which runs
# the program to its first screen for the page's icons, chromium headless
# and the websocket module that drives it through the DevTools protocol,
# Firefox ESR over WebDriver BiDi, and busybox's httpd, a static server
# that knows no file types.
need emscripten emscripten command_of emcc
need nodejs node command_of node
need chromium chromium command_of chromium
need python3-websocket "python3's websocket module" debian_websocket
need firefox-esr "Firefox ESR" command_of firefox-esr
need busybox busybox command_of busybox
# Real terminal emulators under Xvfb (tests/emulators): the X server, the
# emulators, key events through XTEST, window dumps, Mesa's software GL
# that kitty and alacritty draw with there (alacritty also loads EGL,
# which nothing it depends on brings), and ncurses-term's entries
# (xterm-direct, st-256color, alacritty).
need xvfb Xvfb command_of Xvfb
need xterm xterm command_of xterm
need stterm st command_of st
need kitty kitty command_of kitty
need alacritty alacritty command_of alacritty
need xdotool xdotool command_of xdotool
need x11-apps xwd command_of xwd
need libgl1-mesa-dri "Mesa's software GL" debian_package libgl1-mesa-dri
need libegl1 "the EGL library" debian_package libegl1
need ncurses-term "the terminfo entries xterm-direct, st-256color and alacritty" terminfo xterm-direct st-256color alacritty

case $mode in
  --packages) list=("${packages[@]}") ;;
  --all) list=("${all_packages[@]}") ;;
  --build) list=("${build_packages[@]}") ;;
esac
if [[ -n $mode ]]; then
  ((${#list[@]} == 0)) || printf '%s\n' "${list[@]}"
  exit 0
fi
((${#tools[@]} == 0)) && exit 0
{
  echo "make test needs tools that this machine lacks:"
  printf '  %s\n' "${tools[@]}"
  echo "On Debian, as root: apt-get install ${packages[*]} (.ci/run does this)."
} >&2
exit 1
