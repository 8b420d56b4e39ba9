# What the package tests share; sourced, with "set -euo pipefail" already
# on. work_in BUILD_DIR makes the test's scratch directory, removed at exit,
# and points TMPDIR into it, so that the tools the test runs (lintian, rpm,
# debootstrap) leave nothing in /tmp.

# A make above the test (make test) hands on no jobs or options to the
# builds the test runs; no Debian build option of the caller's applies.
unset MAKEFLAGS MAKELEVEL MFLAGS DEB_BUILD_OPTIONS DEB_BUILD_PROFILES

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# finish WHAT: the test's verdict and its status.
finish() {
  ((failures == 0)) && echo "$1: as expected"
  exit $((failures > 0))
}

# The work directory's removal, run at exit: the chroot test unmounts what
# it mounted before, and nothing is removed across a file system boundary.
cleanup_hooks=()
cleanup() {
  local hook
  for hook in "${cleanup_hooks[@]}"; do "$hook" || true; done
  [[ -z ${work-} ]] || rm -rf --one-file-system "$work"
}

work_in() {
  work=$(mktemp -d "$1/package-test.XXXXXX")
  trap cleanup EXIT
  mkdir "$work/tmp"
  export TMPDIR=$work/tmp
}

# copy_tree SOURCE DEST: the project's files as a fresh clone would hold
# them: the files git tracks, as they are in the work tree, and the new ones
# it does not ignore; without git, the tree less what .gitignore names. The
# copy's modes are made under the umask, as a checkout's are.
copy_tree() {
  mkdir -p "$2"
  if git -C "$1" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (
      cd "$1"
      git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do
          if [[ -e $file || -L $file ]]; then printf '%s\0' "$file"; fi
        done |
        tar -c --null --no-recursion --files-from -
    ) | tar -x --no-same-permissions -C "$2"
  else
    (cd "$1" && tar -c --exclude='./build*' --exclude=./.git --exclude='./pick6_*.deb' --exclude='./pick6-*.zip' .) |
      tar -x --no-same-permissions -C "$2"
  fi
}

# What the binary package holds, by mode, owner and path: the binary, the
# manual page and the documentation, whoever built it and under any umask.
expected_contents="drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/pick6
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/pick6/
-rw-r--r-- root/root ./usr/share/doc/pick6/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/pick6/copyright
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/pick6.1.gz"

# check_contents DEB: the package holds expected_contents and nothing else.
check_contents() {
  local contents
  contents=$(dpkg-deb -c "$1" | awk '$6 != "./" {print $1, $2, $6}')
  [[ $contents == "$expected_contents" ]] || fail "$(basename "$1") holds:
$contents"
}

# lintian_clean FILE...: lintian --pedantic, with info and experimental
# tags, reports nothing. Overrides, each with its reason, are honoured.
lintian_clean() {
  local tags
  # Its standard error holds its own notes (such as running as root).
  if ! tags=$(lintian --pedantic --display-info --display-experimental "$@" 2>"$work/lintian.log"); then
    fail "lintian failed: $(cat "$work/lintian.log")"
  elif [[ -n $tags ]]; then
    fail "lintian:
$tags"
  else
    echo "lintian --pedantic $(basename -a "$@" | tr '\n' ' '): no tags"
  fi
}
