#!/usr/bin/env bash
# The RPM packages: packaging/pick6.spec built with rpmbuild -ba from the
# tarball that git archive makes (here from a copy of the tree as a clone
# holds it), under umask 002; rpmlint finds no error; %check ran the unit
# tests; the binary package's files have the modes a package needs, and its
# binary runs.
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
# The packager is the builder's to name, as a build system does.
if ! HOME=$work/home rpmbuild -ba --nodeps --define "_topdir $top" --define "_tmppath $TMPDIR" \
  --define "packager pick6 authors <pick6@users.noreply.example.org>" "$recipe" >"$work/rpmbuild.log" 2>&1; then
  tail -n 40 "$work/rpmbuild.log" >&2
  fail "rpmbuild -ba failed"
  finish "the RPM packages"
fi
grep -qE '^100% tests passed, 0 tests failed out of [1-9]' "$work/rpmbuild.log" || fail "%check ran no unit tests"

arch=$(rpm --eval '%{_arch}')
binary_rpm=$top/RPMS/$arch/pick6-$version-1.$arch.rpm
source_rpm=$top/SRPMS/pick6-$version-1.src.rpm
[[ -f $binary_rpm && -f $source_rpm ]] || fail "rpmbuild made: $(cd "$top" && find RPMS SRPMS -name '*.rpm')"
((failures == 0)) || finish "the RPM packages"

# rpmlint: no error. A local build is not signed: that is its publisher's.
echo 'Filters = ["no-signature"]' >"$work/rpmlint.toml"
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

mkdir "$work/root"
(cd "$work/root" && rpm2cpio "$binary_rpm" | cpio -idm --quiet)
[[ $("$work/root/usr/bin/pick6" --version | head -n 1) == "pick6 $version" ]] || fail "the packaged binary's --version"

finish "the RPM packages $(basename "$binary_rpm") and $(basename "$source_rpm")"
