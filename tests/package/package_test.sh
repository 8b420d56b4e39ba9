#!/usr/bin/env bash
# The Debian package that `make package` builds: made with CPack from this
# build tree into a scratch directory, then its control fields and contents
# read back with dpkg-deb, and the packaged binary run.
#   tests/package/package_test.sh BUILD_DIR VERSION SOURCE_DIR
set -euo pipefail
build=$1 version=$2 source=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)
deb=$work/pick6_${version}_${arch}.deb
[[ -f $deb ]] || { ls "$work" >&2; echo "FAIL: no $deb" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == pick6 ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)'"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
# Computed from the binary: the C library with the version it needs.
[[ $(field Depends) =~ (^|, )libc6\ \(\>=\ [0-9.]+\)(,|$) ]] || fail "Depends is '$(field Depends)'"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ -n $(field Description) ]] || fail "no Description"

# The binary and the manual page, owned by root, and nothing else.
expected="drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/pick6
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/pick6.1"
contents=$(dpkg-deb -c "$deb" | awk '{print $1, $2, $6}')
[[ $contents == "$expected" ]] || fail "contents:
$contents"

dpkg-deb -x "$deb" "$work/root"
cmp -s "$work/root/usr/share/man/man1/pick6.1" "$source/pick6.1" || fail "the manual page differs from pick6.1"
[[ $("$work/root/usr/bin/pick6" --version) == "pick6 $version" ]] || fail "the packaged binary's --version"
rows=$("$work/root/usr/bin/pick6" --print 49 3 | grep -cE '^[0-9]+( [0-9]+){5}$') || true
[[ $rows == 3 ]] || fail "the packaged binary's --print 49 3 gave $rows rows"

((failures == 0)) && echo "package $(basename "$deb"): fields, contents and binary as expected"
exit $((failures > 0))
