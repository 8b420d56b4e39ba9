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

# install_lines FILE: each `apt-get install` command in FILE's fenced code
# blocks, its continued lines joined and its comment left off, one a line,
# the one with the fewest words first. A command that installs a file of
# its own (a word with a slash, such as ./pick6_*.deb) is not one of them.
install_lines() {
  awk '
    /^[[:space:]]*```/ { fenced = !fenced; command = ""; next }
    !fenced { next }
    command == "" && $1 == "apt-get" && $2 == "install" { command = " " }
    command != "" {
      line = $0
      if (sub(/(^|[[:space:]])#.*/, "", line)) continued = 0
      else continued = sub(/\\[[:space:]]*$/, "", line)
      command = command " " line
      if (continued) next
      gsub(/[[:space:]]+/, " ", command)
      sub(/^ /, "", command)
      sub(/ $/, "", command)
      if (command !~ /\//) print split(command, words, " ") "\t" command
      command = ""
    }
  ' "$1" | sort -n -s | cut -f 2-
}

# install_packages COMMAND: the packages that an apt-get install command
# names, one a line: its words after install, less its options.
install_packages() {
  local word seen=false
  for word in $1; do
    if $seen && [[ $word != -* ]]; then
      echo "$word"
    fi
    [[ $word != install ]] || seen=true
  done
}

# The chroots of the package tests (debian_test.sh, fresh_test.sh): a
# minimal bookworm that debootstrap makes from the archive apt uses here,
# as root, its mounts made in a mount namespace of the test's own.

# mirror: the archive that apt uses here, for bookworm: the first URI of a
# deb source whose suites hold bookworm, in one-line or deb822 form.
mirror() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $file ]] || continue
    awk '$1 == "deb" { sub(/^deb +(\[[^]]*\] +)?/, ""); if ($2 == "bookworm") { print $1; exit } }' "$file"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
      {
        deb = 0; uri = ""; suite = 0
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^Types:/ && (" " $i " ") ~ / deb /) deb = 1
          if ($i ~ /^URIs:/) { split($i, words, " "); uri = words[2] }
          if ($i ~ /^Suites:/ && (" " $i " ") ~ / bookworm /) suite = 1
        }
        if (deb && suite && uri != "") { print uri; exit }
      }' "$file"
  done
}

# namespace_propagation: how a mount namespace of the test's own is made
# here, or nothing where none can be. private: no mount made in it is seen
# outside it. unchanged: where / is no mount point (in a chroot, in some
# containers) its propagation cannot be set, and the mounts made in the
# namespace may be seen outside until they are unmounted; so the chroots
# mount only file systems of their own (proc, a devpts instance), never
# the machine's /dev, and unmount them at exit.
namespace_propagation() {
  local propagation
  for propagation in private unchanged; do
    if unshare --mount --propagation "$propagation" true 2>/dev/null; then
      echo "$propagation"
      return
    fi
  done
}

# chroot_unusable COMMAND...: why no chroot can be made here, or nothing
# when one can; COMMANDs are what the test needs besides debootstrap.
chroot_unusable() {
  local command
  if [[ $(id -u) != 0 ]]; then
    echo "not root"
    return
  fi
  for command in debootstrap "$@"; do
    command -v "$command" >/dev/null || {
      echo "no $command"
      return
    }
  done
  if [[ -z $(namespace_propagation) ]]; then
    echo "no mount namespace"
  elif [[ -z $(mirror) ]]; then
    echo "no bookworm archive in apt's sources"
  fi
}

# enter_namespace ARGS...: the test again, with ARGS, in a mount namespace
# of its own, so that where the namespace is private no mount outlives it,
# whatever ends it. Returns once inside.
enter_namespace() {
  [[ -z ${PICK6_PACKAGE_NAMESPACE-} ]] || return 0
  PICK6_PACKAGE_NAMESPACE=1 exec unshare --mount --propagation "$(namespace_propagation)" "$0" "$@"
}

# make_chroot VARIANT: debootstrap's VARIANT of bookworm at $root, with
# /proc mounted and no pseudo-terminals (mount_ptys adds them), unmounted
# at exit. Fails, saying why in why_no_chroot, where it cannot be made.
root=
unmount_chroot() {
  [[ -n $root ]] || return 0
  umount "$root/dev/pts" 2>/dev/null || true
  umount "$root/proc" 2>/dev/null || true
}
make_chroot() {
  local archive
  archive=$(mirror | head -n 1)
  root=$work/chroot
  cleanup_hooks+=(unmount_chroot)
  echo "chroot: debootstrap --variant=$1 bookworm from $archive"
  if ! debootstrap --variant="$1" bookworm "$root" "$archive" >"$work/debootstrap.log" 2>&1; then
    why_no_chroot="debootstrap failed: $(tail -n 3 "$work/debootstrap.log" | tr '\n' ' ')"
    return 1
  fi
  # debootstrap makes the device nodes; ptmx looks for its terminals in the
  # devpts beside it, and finds none until mount_ptys.
  if [[ ! -c $root/dev/null || ! -c $root/dev/ptmx ]]; then
    why_no_chroot="debootstrap made no device nodes"
    return 1
  fi
  if ! mount -t proc proc "$root/proc"; then
    why_no_chroot="cannot mount /proc in the chroot"
    return 1
  fi
  echo "chroot: made after $SECONDS s"
}

# mount_ptys: pseudo-terminals in the chroot, from a devpts instance of its
# own.
mount_ptys() {
  mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$root/dev/pts"
}

# add_chroot_user NAME: an ordinary user of the chroot, whom as_user runs
# commands as, in its home.
add_chroot_user() {
  in_chroot useradd --create-home "$1" || return
  chroot_home=/home/$1
  chroot_ids=$(in_chroot id -u "$1"):$(in_chroot id -g "$1")
}

# in_chroot COMMAND...: as root in the chroot; as_user COMMAND...: as the
# chroot's user, in its home.
in_chroot() {
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
as_user() {
  chroot --userspec="$chroot_ids" "$root" env -i PATH=/usr/bin:/bin HOME="$chroot_home" LC_ALL=C.UTF-8 \
    sh -c 'cd "$HOME" && exec "$@"' sh "$@"
}
