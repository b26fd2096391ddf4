#!/usr/bin/env bash
# The command line of the real binary, and a start in a directory that is
# no program directory: the error window under tmux, then exit code 1 with
# the window's lines on the terminal.
set -euo pipefail

source "$(dirname "$0")/lib_tmux.bash"
e2e_init "$1" cl

expect_rc() {  # expected code, then the command
  local want="$1"
  shift
  set +e
  "$@" >"$work/out" 2>"$work/err"
  local rc=$?
  set -e
  [ "$rc" = "$want" ] || fail "$* gave $rc, expected $want: $(cat "$work/err")"
}

expect_rc 0 "$bin" --version
grep -qx "VX-KBR 1.36" "$work/out" || fail "--version printed: $(cat "$work/out")"
expect_rc 0 "$bin" --help
grep -q "vxkbr --install" "$work/out" || fail "--help lacks --install"
expect_rc 2 "$bin" --farbe
grep -q "unbekannte Option --farbe" "$work/err" || fail "no message for a bad option"
expect_rc 2 "$bin" sw zwei
expect_rc 2 "$bin" --install
expect_rc 0 "$bin" --install "$work/prog"
expect_rc 1 "$bin" --install "$work/prog"
[ -s "$work/err" ] || fail "no message when installing over a program directory"

mkdir "$work/leer"
e2e_launch "$work/leer"
wait_for "PARAM01.DBF ist nicht vorhanden"
screen | grep -qF "FOLGENDER FEHLER IST AUFGETRETEN:" || fail "no error window"
keys x
e2e_expect_exit 1
grep -qF "PARAM01.DBF ist nicht vorhanden" "$work/stderr" || fail "stderr: $(cat "$work/stderr")"
echo "e2e command line: ok"
