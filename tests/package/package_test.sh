#!/usr/bin/env bash
# The Debian package that `make package` builds: made with CPack from this
# build tree into a scratch directory, then its control fields and contents
# read back with dpkg-deb, the packaged binary run, and the whole checked by
# lintian where it is installed.
#   tests/package/package_test.sh BUILD_DIR VERSION SOURCE_DIR
set -euo pipefail
build=$1 version=$2 source=$3
. "$(dirname "$0")/common.sh"
work_in "$build"

# package DIR: the package, made into DIR.
package() {
  if ! cpack --config "$build/CPackConfig.cmake" -B "$1" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    exit 1
  fi
}
package "$work"
arch=$(dpkg --print-architecture)
deb=$work/pick6_${version}_${arch}.deb
[[ -f $deb ]] || { ls "$work" >&2; echo "FAIL: no $deb" >&2; exit 1; }

# The sanitizer build's binary links the sanitizers' runtimes and goes
# without the hardening flags: its package is checked for its files, and the
# binary's own checks are the shipped build's.
shipped=true
grep -qx 'PICK6_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" && shipped=false

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == pick6 ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)'"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
[[ $(field Section) == utils ]] || fail "Section is '$(field Section)'"
# Computed from the binary: the C library and tinfo, shared, with the
# versions they need, and nothing else (the C++ runtime is linked in).
depends='^libc6 \(>= [0-9.]+\), libtinfo6 \(>= [0-9.]+\)$'
$shipped || depends='(^|, )libc6 \(>= [0-9.]+\), .*libtinfo6 \(>= [0-9.]+\)(,|$)'
[[ $(field Depends) =~ $depends ]] || fail "Depends is '$(field Depends)'"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ $(field Description | sed -n '2,$p') == *[a-z]* ]] || fail "no extended description"

# The binary, the manual page and the documentation, owned by root, and
# nothing else.
check_contents "$deb"

dpkg-deb -x "$deb" "$work/root"
doc=$work/root/usr/share/doc/pick6

# gzip -9n: deflate, no name and no time stamp in the header, the maximum
# compression flag; so the same text makes the same bytes.
gzip_9n() {
  [[ $(od -An -tx1 -N9 "$1" | tr -d ' \n') == 1f8b08000000000002 ]] || fail "$(basename "$1") is not gzip -9n"
}
gzip_9n "$work/root/usr/share/man/man1/pick6.1.gz"
gzip_9n "$doc/changelog.gz"

# The changelog's latest entry is this version; its date is the manual
# page's, and dates the package's files unless SOURCE_DATE_EPOCH is set.
zcat "$doc/changelog.gz" >"$work/changelog"
[[ $(dpkg-parsechangelog -l "$work/changelog" -S Version) == "$version" ]] ||
  fail "the changelog's latest version is not $version"
released=$(dpkg-parsechangelog -l "$work/changelog" -S Timestamp)
zcat "$work/root/usr/share/man/man1/pick6.1.gz" >"$work/pick6.1"
heading=".TH PICK6 1 $(date -u -d "@$released" +%F) \"pick6 $version\" \"User Commands\""
grep -qxF "$heading" "$work/pick6.1" || fail "the manual page's heading is not: $heading"
cmp -s "$work/pick6.1" "$build/doc/pick6.1" || fail "the manual page differs from the build's"
# mandoc reads it as groff does: no warning, no unsupported request.
lint=$(mandoc -T lint -W warning "$work/pick6.1" 2>&1) || true
[[ -z $lint ]] || fail "mandoc -T lint:
$lint"
stamp=$(date -u -d "@${SOURCE_DATE_EPOCH:-$released}" '+%F %T')
dated=$(dpkg-deb --fsys-tarfile "$deb" | tar -t -v --full-time --utc -f - ./usr/bin/pick6 | awk '{print $4, $5}')
[[ $dated == "$stamp" ]] || fail "the binary is dated $dated, not $stamp"

# The copyright file: machine-readable, holding LICENSE's terms.
[[ $(head -1 "$doc/copyright") == 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ]] ||
  fail "the copyright file is not in the machine-readable format"
terms=$(sed -n '/^License: Expat$/,$p' "$doc/copyright" | sed '1d; s/^ //; s/^\.$//')
[[ $terms == "$(sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE")" ]] ||
  fail "the copyright file's licence is not LICENSE's"

# Made again a second later, the package is the same bytes.
sleep 1
package "$work/again"
cmp -s "$deb" "$work/again/$(basename "$deb")" || fail "a second package of the same tree differs"

# The binary: stripped of its symbols and of .comment, hardened (the stack
# protector, fortified calls, RELRO with every symbol bound at start-up),
# and running.
binary=$work/root/usr/bin/pick6
sections=$(readelf -S -W "$binary")
[[ $sections != *' .symtab '* && $sections != *' .comment '* ]] || fail "the binary has .symtab or .comment"
if $shipped; then
  symbols=$(readelf --dyn-syms -W "$binary")
  [[ $symbols == *' __stack_chk_fail'* ]] || fail "the binary has no stack protector"
  [[ $symbols =~ \ __[a-z]+_chk ]] || fail "the binary has no fortified calls"
  readelf -l -W "$binary" | grep GNU_RELRO >/dev/null || fail "the binary has no RELRO"
  readelf -d -W "$binary" | grep -E 'FLAGS.*\bNOW\b' >/dev/null || fail "the binary does not bind at start-up"
fi
[[ $("$binary" --version | head -n 1) == "pick6 $version" ]] || fail "the packaged binary's --version"
rows=$("$binary" --print 49 3 | grep -cE '^[0-9]+( [0-9]+){5}$') || true
[[ $rows == 3 ]] || fail "the packaged binary's --print 49 3 gave $rows rows"

# Without dpkg-shlibdeps, which computes the Depends, no package is made
# and the message names dpkg-dev. It is hidden in a mount namespace of the
# test's own, which needs root.
if [[ $(id -u) == 0 ]] && unshare --mount true 2>/dev/null; then
  if unshare --mount sh -c 'mount --bind /dev/null "$1" && shift && exec "$@"' sh "$(command -v dpkg-shlibdeps)" \
    cpack --config "$build/CPackConfig.cmake" -B "$work/without" >"$work/without.log" 2>&1; then
    fail "a package was made without dpkg-shlibdeps"
  fi
  grep -q 'apt-get install dpkg-dev' "$work/without.log" || fail "without dpkg-shlibdeps: $(cat "$work/without.log")"
else
  echo "not root: a package without dpkg-shlibdeps is not tried"
fi

# lintian: no tag at all, of any severity.
if $shipped; then
  lintian_clean "$deb"
else
  echo "the sanitizer build: its binary is not checked with lintian"
fi

finish "package $(basename "$deb"): fields, contents and binary"
