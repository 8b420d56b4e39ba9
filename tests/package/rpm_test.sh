#!/usr/bin/env bash
# The RPM packages: packaging/pick6.spec built with rpmbuild -ba from the
# tarball that git archive makes (here from a copy of the tree as a clone
# holds it), under umask 002, with Fedora's defaults for debug information
# (a -debuginfo and a -debugsource package), and where this machine can (as
# root, in a private mount namespace) without pseudo-terminals, as on a
# build machine that has none; rpmlint finds no error but the publisher's;
# %check ran the unit tests; the binary package's files have the modes a
# package needs, and its binary runs.
#   tests/package/rpm_test.sh BUILD_DIR VERSION SOURCE_DIR
set -euo pipefail
build=$1 version=$2 source=$3
. "$(dirname "$0")/common.sh"
work_in "$build"
umask 002

recipe=$source/packaging/pick6.spec
[[ $(awk '$1 == "Version:" {print $2}' "$recipe") == "$version" ]] || fail "pick6.spec's Version is not $version"

top=$work/rpmbuild
mkdir -p "$top/SOURCES" "$work/home"
copy_tree "$source" "$work/pick6-$version"
tar -C "$work" -czf "$top/SOURCES/pick6-$version.tar.gz" "pick6-$version"
# Fedora's defaults (its redhat-rpm-config's): every package's debug
# information in a -debuginfo package, and the sources it names in a
# -debugsource package, which %install's hook declares.
cat >"$work/home/.rpmmacros" <<'MACROS'
%_enable_debug_packages 1
%_debugsource_packages 1
%_debuginfo_subpackages 1
%install %{?_enable_debug_packages:%{?buildsubdir:%{debug_package}}}\
%%install\
%{nil}
MACROS
# No pseudo-terminals: an empty /dev/pts in a mount namespace of the
# build's own, only where that namespace is private, so that the machine's
# own terminals are never hidden.
ptyless=()
if [[ $(id -u) == 0 && $(namespace_propagation) == private ]]; then
  ptyless=(unshare --mount --propagation private sh -c 'mount -t tmpfs -o size=64k ptyless /dev/pts && exec "$@"' sh)
  echo "rpmbuild without pseudo-terminals"
else
  echo "rpmbuild with this machine's pseudo-terminals (no private mount namespace here)"
fi
# The packager is the builder's to name, as a build system does.
if ! HOME=$work/home "${ptyless[@]}" rpmbuild -ba --nodeps --define "_topdir $top" --define "_tmppath $TMPDIR" \
  --define "packager pick6 authors <pick6@users.noreply.example.org>" "$recipe" >"$work/rpmbuild.log" 2>&1; then
  tail -n 40 "$work/rpmbuild.log" >&2
  fail "rpmbuild -ba failed"
  finish "the RPM packages"
fi
grep -qE '^100% tests passed, 0 tests failed out of [1-9]' "$work/rpmbuild.log" || fail "%check ran no unit tests"
labels=$(sed -n '/^Label Time Summary:/,/^$/p' "$work/rpmbuild.log")
[[ $labels == *unit* && $labels != *needs-* ]] || fail "%check ran tests labelled: ${labels:-no label summary}"

arch=$(rpm --eval '%{_arch}')
binary_rpm=$top/RPMS/$arch/pick6-$version-1.$arch.rpm
debuginfo_rpm=$top/RPMS/$arch/pick6-debuginfo-$version-1.$arch.rpm
debugsource_rpm=$top/RPMS/$arch/pick6-debugsource-$version-1.$arch.rpm
source_rpm=$top/SRPMS/pick6-$version-1.src.rpm
for file in "$binary_rpm" "$debuginfo_rpm" "$debugsource_rpm" "$source_rpm"; do
  [[ -f $file ]] || fail "no $(basename "$file"); rpmbuild made: $(cd "$top" && find RPMS SRPMS -name '*.rpm')"
done
((failures == 0)) || finish "the RPM packages"

# The debug information under the binary's build-id, and the sources it
# names where debugsource puts them.
mkdir "$work/root"
(cd "$work/root" && rpm2cpio "$binary_rpm" | cpio -idm --quiet)
id=$(readelf -n "$work/root/usr/bin/pick6" | awk '/Build ID:/ {print $3}')
[[ $(rpm -qpl "$debuginfo_rpm") == *"/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"* ]] ||
  fail "pick6-debuginfo holds no debug information for build-id $id"
sources=$(rpm -qpl "$debugsource_rpm")
for file in main.cpp dialogue/src/pick_main.cpp; do
  [[ $sources == *"/usr/src/debug/pick6-$version-1.$arch/$file"* ]] || fail "pick6-debugsource holds no $file: $sources"
done

# rpmlint: no error but the publisher's, on the packages the recipe makes
# and on the recipe. A local build is not signed (no-signature); the
# Packager is the builder's, named above. Group is deprecated where RPMs
# are built (Fedora), and the recipe has none, which rpmlint's defaults
# count as an error (no-group-tag).
echo 'Filters = ["no-signature", "no-group-tag"]' >"$work/rpmlint.toml"
lint=$(HOME=$work/home rpmlint -c "$work/rpmlint.toml" "$binary_rpm" "$source_rpm" "$recipe" 2>&1) || true
summary=$(tail -n 1 <<<"$lint")
[[ $summary == *' 0 errors,'* ]] || fail "rpmlint:
$lint"
echo "rpmlint: ${summary# }"

# Directories 0755, files 0644 or 0755, all root's, whatever the umask.
modes=$(rpm -qp --queryformat '[%{FILEMODES:perms} %{FILEUSERNAME}:%{FILEGROUPNAME} %{FILENAMES}\n]' "$binary_rpm")
odd=$(awk '$1 !~ /^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x|lrwxrwxrwx)$/ || $2 != "root:root"' <<<"$modes")
[[ -z $odd ]] || fail "files of other modes or owners:
$odd"
for file in /usr/bin/pick6 /usr/share/man/man1/pick6.1.gz; do
  [[ $modes == *" $file"* ]] || fail "the package has no $file"
done
[[ $(rpm -qp --requires "$binary_rpm" 2>/dev/null) == *libstdc++* ]] || fail "the binary does not use the system's C++ runtime"

[[ $("$work/root/usr/bin/pick6" --version | head -n 1) == "pick6 $version" ]] || fail "the packaged binary's --version"

finish "the RPM packages $(basename "$binary_rpm") and $(basename "$source_rpm")"
