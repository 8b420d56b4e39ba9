#!/usr/bin/env bash
# The same bytes whoever builds: `make package` in a copy of the tree at a
# plain path under umask 022, and in one at a path with a space under umask
# 002, give the same .deb. Then, in the second copy: `make install` under
# umask 077 installs with the modes a package needs, and `make uninstall`,
# after a second install, removes what they installed and the directories
# the first made; `prefix=` is PREFIX=; DEB_BUILD_OPTIONS=noopt compiles
# without optimisation. And the front door: a configure that fails leaves no build directory behind, and
# a missing cmake or ninja is named with its Debian package before anything
# runs.
#   tests/package/reproducible_test.sh BUILD_DIR VERSION SOURCE_DIR
set -euo pipefail
build=$1 version=$2 source=$3
. "$(dirname "$0")/common.sh"
work_in "$build"
make=$(command -v make)
jobs=$(nproc)
deb=pick6_${version}_$(dpkg --print-architecture).deb

# package DIR UMASK: make package in a copy of the tree at DIR.
package() {
  copy_tree "$source" "$1"
  if ! (umask "$2" && "$make" -C "$1" package JOBS="$jobs") >"$1.log" 2>&1; then
    tail -n 30 "$1.log" >&2
    fail "make package in '$1' under umask $2 failed"
    finish "the builds"
  fi
}
plain=$work/plain/pick6
spaced="$work/a path with spaces/pick6"
package "$plain" 022
package "$spaced" 002
cmp "$plain/$deb" "$spaced/$deb" || fail "the packages built at '$plain' under umask 022 and at '$spaced' under umask 002 differ"
check_contents "$spaced/$deb"

# make install under umask 077, at prefix= as GNU's makefiles name it, into
# a stage where share/ and share/man/ are there already.
stage=$work/stage
mkdir -p "$stage/opt/p6/share/man"
touch "$stage/opt/p6/share/man/theirs"
before=$(cd "$stage" && find . | sort)
(umask 077 && "$make" -C "$spaced" install prefix=/opt/p6 DESTDIR="$stage") >"$work/install.log" 2>&1 ||
  fail "make install: $(tail -n 20 "$work/install.log")"
[[ -x $stage/opt/p6/bin/pick6 ]] || fail "make install put no pick6 in prefix=/opt/p6's bin"
odd=$(cd "$stage/opt/p6" && find bin share/doc share/man/man1 \( -type d ! -perm 0755 \) -o \( -type f ! -perm 0644 ! -perm 0755 \))
[[ -z $odd ]] || fail "installed under umask 077 with other modes: $odd"

# make uninstall removes the files and the directories that install made,
# and nothing that was there before, after an install over the first one
# too (which makes no directory).
"$make" -C "$spaced" install prefix=/opt/p6 DESTDIR="$stage" >>"$work/install.log" 2>&1 ||
  fail "make install again: $(tail -n 20 "$work/install.log")"
"$make" -C "$spaced" uninstall DESTDIR="$stage" >"$work/uninstall.log" 2>&1 || fail "make uninstall: $(tail -n 20 "$work/uninstall.log")"
after=$(cd "$stage" && find . | sort)
[[ $after == "$before" ]] || fail "after make uninstall the stage holds:
$after"

# noopt: the last -O on the compiler's command line is -O0.
DEB_BUILD_OPTIONS=noopt cmake -S "$spaced" -B "$work/noopt" -G Ninja -DPICK6_TESTS=OFF \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$work/noopt.log" 2>&1 || fail "configuring with noopt: $(cat "$work/noopt.log")"
optimisation=$(grep -E '"command": .*/main\.cpp' "$work/noopt/compile_commands.json" | grep -oE ' -O[0-9sgz]? ' | tail -n 1)
[[ $optimisation == ' -O0 ' ]] || fail "DEB_BUILD_OPTIONS=noopt compiles main.cpp with${optimisation:- no -O}"

# The front door. A configure that fails (here, with no working compiler)
# removes the build directory it made, so that the next run starts clean.
front=$work/front/pick6
copy_tree "$source" "$front"
if "$make" -C "$front" pick6 CXX=/bin/false >"$work/failed-configure.log" 2>&1; then
  fail "make pick6 with no working compiler succeeded"
fi
leftover=$(cd "$front" && find . -maxdepth 1 -name 'build*')
[[ -z $leftover ]] || fail "a failed configure left $leftover"
# Without cmake and ninja on the PATH, both are named with their packages,
# and nothing is configured.
mkdir "$work/no-tools"
if env PATH="$work/no-tools" "$make" -C "$front" run >"$work/no-tools.log" 2>&1; then
  fail "make run without cmake and ninja succeeded"
fi
grep -qF 'cmake (cmake)' "$work/no-tools.log" && grep -qF 'ninja (ninja-build)' "$work/no-tools.log" ||
  fail "without cmake and ninja, make run says: $(cat "$work/no-tools.log")"
leftover=$(cd "$front" && find . -maxdepth 1 -name 'build*')
[[ -z $leftover ]] || fail "make run without the tools made $leftover"

finish "the builds, the install and the front door"
