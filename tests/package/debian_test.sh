#!/usr/bin/env bash
# The Debian source package: debian/ built with dpkg-buildpackage from a
# copy of the tree as a clone holds it, as a distribution builds it. Where
# this machine can (root, debootstrap, a mount namespace, the archive), the
# build is in a clean minimal bookworm chroot made from the archive that apt
# uses here, with only the Build-Depends installed, and the autopkgtests run
# there against the installed package; elsewhere the build is on this
# machine, and the chroot and the autopkgtests are skipped, saying so.
# Then lintian --pedantic on the .changes; the binary packages' contents,
# Depends and debug symbols; and a second build with nocheck, noopt and
# parallel=1.
#   tests/package/debian_test.sh BUILD_DIR VERSION SOURCE_DIR
set -euo pipefail
build=$1 version=$2 source=$3
. "$(dirname "$0")/common.sh"

why_no_chroot=$(chroot_unusable autopkgtest)
[[ -n $why_no_chroot ]] || enter_namespace "$@"
work_in "$build"
arch=$(dpkg --print-architecture)
jobs=$(nproc)

# die MESSAGE: a failure that ends the test.
die() {
  fail "$*"
  finish "the source package"
}

# make_build_chroot: debootstrap's buildd variant (the essential packages
# and build-essential) with pick6's Build-Depends and a user to build as,
# builder, and the tree copied into its home; no pseudo-terminals, as on a
# build machine that has none. Fails, saying why in why_no_chroot, where
# the chroot cannot be made; ends the test where what is made does not
# work. It runs as a condition, where set -e does not hold: each step says
# how it fails.
make_build_chroot() {
  make_chroot buildd || return 1
  add_chroot_user builder || die "cannot add the chroot's user"
  copy_tree "$source" "$root/home/builder/pick6" || die "cannot copy the tree into the chroot"
  if ! in_chroot sh -c 'cd /home/builder/pick6 && apt-get update -q && apt-get build-dep -y -q ./' \
    >"$work/build-dep.log" 2>&1; then
    cat "$work/build-dep.log" >&2
    die "the Build-Depends could not be installed in the chroot"
  fi
  echo "chroot: made, with the Build-Depends, after $SECONDS s"
}

# build_package DIR OPTIONS ARGS...: dpkg-buildpackage in DIR (the source
# tree's copy, under the chroot's /home/builder or here) with
# DEB_BUILD_OPTIONS set to OPTIONS; its log in DIR/../build.log.
build_package() {
  local dir=$1 options=$2
  shift 2
  local command=(env "DEB_BUILD_OPTIONS=$options" dpkg-buildpackage -us -uc "$@")
  if [[ -z $why_no_chroot ]]; then
    as_user sh -c 'cd "$1" && shift && exec "$@"' sh "${dir#"$root/home/builder/"}" "${command[@]}"
  else
    (cd "$dir" && "${command[@]}")
  fi >"$dir/../build.log" 2>&1 || {
    tail -n 40 "$dir/../build.log" >&2
    die "dpkg-buildpackage $* (DEB_BUILD_OPTIONS=$options) failed"
  }
}

if [[ -z $why_no_chroot ]] && make_build_chroot; then
  tree=$root/home/builder/pick6
else
  echo "no chroot ($why_no_chroot): the package is built on this machine, and the autopkgtests are not run"
  tree=$work/source/pick6
  copy_tree "$source" "$tree"
fi
out=$(dirname "$tree")
variant=$out/variant/pick6
copy_tree "$source" "$variant"
[[ -n $why_no_chroot ]] || chown -R "$chroot_ids" "$out"

build_package "$tree" "parallel=$jobs"
echo "built after $SECONDS s"
changes=$out/pick6_${version}_${arch}.changes
deb=$out/pick6_${version}_${arch}.deb
dbgsym=$out/pick6-dbgsym_${version}_${arch}.deb
for file in "$changes" "$deb" "$dbgsym" "$out/pick6_$version.dsc"; do
  [[ -f $file ]] || fail "no $(basename "$file")"
done
((failures == 0)) || die "dpkg-buildpackage made no source and binary packages"

# The unit tests ran, and only those a build machine can run: none with a
# needs- label (ctest's summary names the labels of the tests it ran), and
# in the chroot, which has no pseudo-terminals, none that opens one.
log=$out/build.log
grep -qE '^100% tests passed, 0 tests failed out of [1-9]' "$log" || fail "the unit tests did not pass in the build"
labels=$(sed -n '/^Label Time Summary:/,/^$/p' "$log")
[[ $labels == *unit* ]] || fail "the build's tests had no label unit: ${labels:-no label summary}"
[[ $labels != *needs-* ]] || fail "the build ran tests that need a terminal, tmux or the built tree: $labels"

lintian_clean "$changes"
check_contents "$deb"
[[ $(dpkg-deb -f "$deb" Multi-Arch) == foreign ]] || fail "Multi-Arch is '$(dpkg-deb -f "$deb" Multi-Arch)'"
# The C++ runtime is the system's, shared.
[[ $(dpkg-deb -f "$deb" Depends) == *libstdc++6* ]] || fail "Depends without libstdc++6: $(dpkg-deb -f "$deb" Depends)"

dpkg-deb -x "$deb" "$work/root"
binary=$work/root/usr/bin/pick6
symbols=$(readelf --dyn-syms -W "$binary")
[[ $symbols != *__assert_fail* ]] || fail "the binary has its asserts on"
[[ $symbols == *' __stack_chk_fail'* && $symbols =~ \ __[a-z]+_chk ]] || fail "the binary is not hardened"
readelf -d -W "$binary" | grep -E 'FLAGS.*\bNOW\b' >/dev/null || fail "the binary does not bind at start-up"
[[ $("$binary" --version | head -n 1) == "pick6 $version" ]] || fail "the packaged binary's --version"
# Its debug information, in the -dbgsym package under its build-id.
id=$(readelf -n "$binary" | awk '/Build ID:/ {print $3}')
[[ $(dpkg-deb -c "$dbgsym") == *"/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"* ]] ||
  fail "pick6-dbgsym holds no debug information for build-id $id"

# The autopkgtests, against the package installed in the chroot, with
# pseudo-terminals for the tmux session; the testbed's scratch directories
# are made under TMPDIR there.
if [[ -z $why_no_chroot ]]; then
  mount_ptys || die "cannot mount a devpts in the chroot"
  mkdir -p "$root$TMPDIR"
  if autopkgtest --output-dir "$work/autopkgtest" "$changes" -- chroot "$root" >"$work/autopkgtest.log" 2>&1; then
    # The summary, after the tests' own output.
    summary=$(sed -n '/@@@@ summary$/,$p' "$work/autopkgtest.log" | grep -E '^[a-z-]+ +[A-Z]+' || true)
    sed 's/^/autopkgtest: /' <<<"$summary"
    [[ $(grep -cE '^(print-rows|version|tmux-session) +PASS$' <<<"$summary") == 3 ]] ||
      fail "not every autopkgtest passed: $(tail -n 20 "$work/autopkgtest.log")"
  else
    fail "autopkgtest: $(tail -n 40 "$work/autopkgtest.log")"
  fi
fi

# nocheck, noopt and parallel=1: no test is built or run, the program is
# compiled without optimisation, and make runs one job at a time.
build_package "$variant" "nocheck noopt parallel=1" -b
log=$out/variant/build.log
grep -q 'Test project' "$log" && fail "nocheck: the tests ran"
grep -q 'PICK6_TESTS=OFF' "$log" || fail "nocheck: the tests were built"
main=$(grep -E 'c\+\+ .* -c .*/main\.cpp$' "$log" | tail -n 1)
[[ $main == *' -O0 '* && $main != *' -O2 '* ]] || fail "noopt: main.cpp compiled with: $main"
jobs_given=$(grep -oE '&& make -j[0-9]+' "$log" | sort -u)
[[ $jobs_given == '&& make -j1' ]] || fail "parallel=1: make ran with: ${jobs_given:-no -j}"
echo "nocheck noopt parallel=1: no tests, -O0, one job"

finish "the source package: built, checked by lintian and tested"
