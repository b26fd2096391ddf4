#!/usr/bin/env bash
# The command line of the real binary, and a start in a directory that is
# no program directory: the error window under tmux, then exit code 1 with
# the window's lines on the terminal.
set -euo pipefail

bin="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
work="$(mktemp -d)"
sock="vxkbr-e2e-cl-$$"
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  tmux -L "$sock" capture-pane -p -t e2e 2>/dev/null >&2 || true
  exit 1
}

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
printf 'set -g status off\nset -g escape-time 0\n' >"$work/tmux.conf"
tmux -L "$sock" -f "$work/tmux.conf" new-session -d -s e2e -x 80 -y 25 \
  "cd '$work/leer' && TERM=xterm-256color '$bin' 2>'$work/stderr'; echo \$? >'$work/rc'; sleep 60"
for _ in $(seq 1 300); do
  tmux -L "$sock" capture-pane -p -t e2e | grep -qF "PARAM01.DBF ist nicht vorhanden" && break
  sleep 0.1
done
tmux -L "$sock" capture-pane -p -t e2e | grep -qF "FOLGENDER FEHLER IST AUFGETRETEN:" ||
  fail "no error window"
tmux -L "$sock" send-keys -t e2e x
for _ in $(seq 1 300); do
  [ -s "$work/rc" ] && break
  sleep 0.1
done
[ "$(cat "$work/rc" 2>/dev/null)" = 1 ] || fail "exit code $(cat "$work/rc" 2>/dev/null)"
grep -qF "PARAM01.DBF ist nicht vorhanden" "$work/stderr" || fail "stderr: $(cat "$work/stderr")"
echo "e2e command line: ok"
