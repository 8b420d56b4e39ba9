#!/usr/bin/env bash
# README.md's two install lines name what tests/tools.sh looks for, no
# package more and none fewer: the shorter one what the program's build
# needs (make run), the longer one what make test needs.
#   tests/package/install_lines_test.sh SOURCE_DIR
set -euo pipefail
source=$1
. "$(dirname "$0")/common.sh"

# compare WHICH COMMAND TOOLS_OPTION: the packages of COMMAND are those of
# tests/tools.sh TOOLS_OPTION.
compare() {
  local which=$1 named wanted missing extra
  named=$(install_packages "$2" | sort -u)
  wanted=$("$source/tests/tools.sh" "$3" | sort -u)
  missing=$(comm -13 <(echo "$named") <(echo "$wanted") | tr '\n' ' ')
  extra=$(comm -23 <(echo "$named") <(echo "$wanted") | tr '\n' ' ')
  [[ -z $missing ]] || fail "README.md's $which lacks what tests/tools.sh $3 names: $missing"
  [[ -z $extra ]] || fail "README.md's $which names what tests/tools.sh $3 does not: $extra"
}

mapfile -t lines < <(install_lines "$source/README.md")
if ((${#lines[@]} != 2)); then
  fail "README.md's code blocks hold ${#lines[@]} apt-get install commands, not two (the build's and make test's):$(printf '\n  %s' "${lines[@]}")"
  finish "README.md's install lines"
fi
compare "build line" "${lines[0]}" --build
compare "test line" "${lines[1]}" --all
finish "README.md's install lines: $(install_packages "${lines[0]}" | wc -l) packages for the build, $(install_packages "${lines[1]}" | wc -l) for make test"
