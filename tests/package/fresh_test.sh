#!/usr/bin/env bash
# A fresh machine set up by README.md's own build line: a minimal bookworm
# (debootstrap's minbase variant, from the archive that apt uses here),
# where root runs the README's build line as it stands; then, as an
# ordinary user, `make run` in a copy of the tree as a clone holds it, in a
# tmux of this machine's, until pick6's start screen shows. Where no chroot
# can be made here, it says why in one line and is skipped.
#   tests/package/fresh_test.sh BUILD_DIR VERSION SOURCE_DIR
set -euo pipefail
build=$1 source=$3
. "$(dirname "$0")/common.sh"
skipped=77

why_no_chroot=$(chroot_unusable tmux)
if [[ -n $why_no_chroot ]]; then
  echo "skipped: no chroot can be made here ($why_no_chroot)"
  exit $skipped
fi
enter_namespace "$@"
work_in "$build"

socket=$work/tmux.socket
tmux() { command tmux -S "$socket" -f /dev/null "$@"; }
# The session ends, and every process in the chroot with it (tmux's
# hang-up ends make and pick6), before the chroot is unmounted.
end_session() {
  local tries=0 link busy
  tmux kill-server 2>/dev/null || true
  while ((tries++ < 100)); do
    busy=false
    for link in /proc/[0-9]*/root; do
      [[ $(readlink "$link" 2>/dev/null) != "$root" ]] || busy=true
    done
    $busy || return 0
    sleep 0.1
  done
}
cleanup_hooks+=(end_session)

if ! make_chroot minbase; then
  echo "skipped: no chroot can be made here ($why_no_chroot)"
  exit $skipped
fi

# The build line as it stands, the shorter of README's two.
line=$(install_lines "$source/README.md" | head -n 1)
[[ -n $line ]] || {
  fail "README.md has no apt-get install line"
  finish "a fresh machine"
}
# apt as a container has it: no questions, since nothing answers them
# here, and no recommended packages, so that the line alone must bring what
# the build needs.
printf '%s\n' 'APT::Get::Assume-Yes "true";' 'APT::Install-Recommends "false";' >"$root/etc/apt/apt.conf.d/90fresh"
echo "chroot, as root: $line"
if ! in_chroot sh -c "$line" </dev/null >"$work/install.log" 2>&1; then
  tail -n 20 "$work/install.log" >&2
  fail "README.md's build line failed in the chroot"
  finish "a fresh machine"
fi
echo "installed after $SECONDS s"

add_chroot_user pick6 || {
  fail "cannot add the chroot's user"
  finish "a fresh machine"
}
copy_tree "$source" "$root$chroot_home/pick6"
chown -R "$chroot_ids" "$root$chroot_home/pick6"

# make run in an 80 x 25 pane, as the user, in the chroot; the pane's TERM
# passed in, and make's status left in a file when it ends.
run=$(printf 'chroot --userspec=%q %q env -i PATH=/usr/bin:/bin HOME=%q LC_ALL=C.UTF-8 TERM="$TERM" sh -c %q; echo $? >%q; exec sleep 600' \
  "$chroot_ids" "$root" "$chroot_home" 'cd "$HOME/pick6" && exec make run' "$work/status")
tmux new-session -d -x 80 -y 25 "$run"
prompt="Enter the Upper Number of your TAVEK >"
# The build may take minutes on a loaded machine with two cores.
deadline=$((SECONDS + 1200))
until tmux capture-pane -p | grep -qF "$prompt"; do
  if [[ -e $work/status ]] || ((SECONDS > deadline)); then
    fail "make run showed no start screen ($([[ -e $work/status ]] && echo "make ended with status $(cat "$work/status")" || echo "not within 1200 s")):
$(tmux capture-pane -p -S -200)"
    finish "a fresh machine"
  fi
  sleep 0.2
done
echo "make run: the start screen after $SECONDS s"
finish "a fresh machine: README.md's build line, and make run as a user, reach the start screen"
