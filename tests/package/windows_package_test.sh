#!/usr/bin/env bash
# The Windows package that `make windows-package` builds: made from the
# Windows build WIN_BUILD, then again from a scratch Windows build of the
# same tree configured alike, in another time zone and with its staged
# files touched, which must give the same bytes; its entries, their dates,
# line ends and notices, and pick6.exe's time stamp, hardening, imports,
# resources and manifest read back; the .exe run under Wine.
#   tests/package/windows_package_test.sh WIN_BUILD SOURCE_DIR VERSION PREFIX WINE64 WINESERVER HOME
# (the last four as tests/wine/wine_prefix.sh takes them).
set -euo pipefail
build=$1 source=$2 version=$3
wine=("$4" "$5" "$6" "$7")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
zip=pick6-$version-windows-x64.zip

# package BUILD TZ: the package of BUILD, made with TZ as the time zone.
package() {
  if ! TZ=$2 cmake --build "$1" --target windows_package >"$work/build.log" 2>&1; then
    cat "$work/build.log" >&2
    exit 1
  fi
}
unset SOURCE_DATE_EPOCH
package "$build" UTC0
cp "$build/$zip" "$work/first.zip"

# The same tree again, in a build of its own with the first one's settings.
settings=()
for name in CMAKE_BUILD_TYPE PICK6_WERROR; do
  value=$(sed -n "s/^$name:[A-Z]*=//p" "$build/CMakeCache.txt")
  settings+=("-D$name=$value")
done
if ! cmake -S "$source" -B "$work/again" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64.cmake" \
  "${settings[@]}" >"$work/configure.log" 2>&1; then
  cat "$work/configure.log" >&2
  exit 1
fi
mkdir -p "$work/again/windows/stage"
touch -d '2001-02-03 04:05:06' "$work/again/windows/stage"/* 2>/dev/null || true
package "$work/again" Pacific/Chatham
cmp -s "$work/first.zip" "$work/again/$zip" || fail "the same tree built again in another time zone gives another zip"

# Its entries, in their order, each dated by the changelog's latest entry
# in UTC, text with CRLF line ends.
released=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Timestamp)
listing=$(python3 - "$work/first.zip" "$released" <<'EOF'
import sys, time, zipfile
archive, released = zipfile.ZipFile(sys.argv[1]), int(sys.argv[2])
stamp = time.gmtime(released)[:6]
for entry in archive.infolist():
    text = archive.read(entry.filename)
    crlf = entry.filename.endswith(".txt") and text.count(b"\n") == text.count(b"\r\n") > 0
    print(entry.filename, oct(entry.external_attr >> 16), entry.date_time == stamp, "crlf" if crlf else "-",
          "extra" if entry.extra else "-")
EOF
)
expected="LICENSE.txt 0o100644 True crlf -
NOTICES.txt 0o100644 True crlf -
README.txt 0o100644 True crlf -
pick6.exe 0o100755 True - -"
[[ $listing == "$expected" ]] || fail "entries:
$listing"

mkdir "$work/unzipped"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$work/first.zip" "$work/unzipped"
exe=$work/unzipped/pick6.exe
notices=$work/unzipped/NOTICES.txt

# The runtime parts linked in, each with its notice.
for text in 'libmingwex.a:' 'libstdc++.a:' 'libssp.a:' 'ZPL-2.1' 'Lucent' 'Keith-Marshall' 'GCC RUNTIME LIBRARY EXCEPTION'; do
  grep -qF "$text" "$notices" || fail "NOTICES.txt does not name $text"
done

# pick6.exe: dated by the release, hardened, importing system DLLs only,
# with its version and manifest.
headers=$(x86_64-w64-mingw32-objdump -p "$exe")
[[ $headers == *"Time/Date		$(LC_ALL=C TZ=UTC0 date -d "@$released" '+%a %b %e %H:%M:%S %Y')"* ]] ||
  fail "pick6.exe is not dated $(date -u -d "@$released")"
for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
  [[ $headers == *"$flag"* ]] || fail "pick6.exe lacks $flag"
done
imports=$(sed -n 's/^\tDLL Name: //p' <<<"$headers" | sort | tr '\n' ' ')
[[ $imports == "ADVAPI32.dll KERNEL32.dll msvcrt.dll " ]] || fail "pick6.exe imports $imports"
resources=$(strings -el "$exe")
for text in "ProductName" "pick6" "ProductVersion" "$version" "LegalCopyright" "MIT License" "FileDescription"; do
  grep -qxF "$text" <<<"$resources" || grep -qF "$text" <<<"$resources" || fail "no '$text' in the version resource"
done
manifest=$(strings "$exe")
[[ $manifest == *'<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>'* ]] ||
  fail "the manifest does not ask for the UTF-8 code page"
[[ $manifest == *'<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>'* ]] ||
  fail "the manifest does not name Windows 10 and 11"

# The build's own .exe, with its symbols: the stack protector in it, and
# nothing over 64 KB in its zero-filled data, where a buffer sized for the
# largest window would sit; every object compiled fortified, with the
# optimisation mingw-w64's checks need (whether a call ends up checked
# depends on what the compiler can prove of its sizes, so the flags are
# what is checked).
symbols=$(x86_64-w64-mingw32-nm -S --size-sort "$build/pick6.exe")
grep -q ' __stack_chk_fail$' <<<"$symbols" || fail "pick6.exe has no stack protector"
large=""
while read -r _ size type name; do
  [[ $type == [bB] ]] && ((16#$size > 65536)) && large+=" $name"
done < <(grep -E '^[0-9a-f]+ [0-9a-f]+ [bB] ' <<<"$symbols")
[[ -z $large ]] || fail "over 64 KB in BSS:$large"
# The flags of each C++ compile, the resource compiler's left aside.
flags=$(awk '/^build .*\.cpp\.obj: CXX_COMPILER/ { cxx = 1; next } /^build / { cxx = 0 }
             cxx && /^ +FLAGS = / { print }' "$build/build.ninja")
[[ -n $flags ]] || fail "no compile flags in $build/build.ninja"
if grep -v -e '-D_FORTIFY_SOURCE=2' <<<"$flags" | grep -q .; then fail "an object is compiled without _FORTIFY_SOURCE"; fi
if grep -v -e '-O[23s]' <<<"$flags" | grep -q .; then fail "an object is compiled without optimisation"; fi

# The packaged .exe runs: --version's first line names it.
[[ $(sh "$source/tests/wine/wine_prefix.sh" run "${wine[@]}" "$exe" --version | tr -d '\r' | head -n 1) == "pick6 $version" ]] ||
  fail "the packaged pick6.exe's --version"

((failures == 0)) && echo "package $zip: the same bytes again, entries, notices and pick6.exe as expected"
exit $((failures > 0))
