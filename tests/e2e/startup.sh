#!/usr/bin/env bash
# The real program under tmux: a fresh program directory made by
# `vxkbr --install`, the data-safety notice answered with J, the start
# screen, a pull-down opened with its hot letter and one with the mouse, a
# booking entry that asks for a client first, then Esc and J to leave with
# exit code 0.
set -euo pipefail

bin="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
work="$(mktemp -d)"
sock="vxkbr-e2e-$$"
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  tmux -L "$sock" capture-pane -p -t e2e 2>/dev/null >&2 || true
  exit 1
}

# Waits up to 30 s until the screen shows the text.
wait_for() {
  for _ in $(seq 1 300); do
    if tmux -L "$sock" capture-pane -p -t e2e | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  fail "screen does not show: $1"
}

keys() { tmux -L "$sock" send-keys -t e2e "$@"; }

# A left click at screen row and column (0-based), as an xterm sends it
# with SGR mouse reporting.
click() {
  local r=$(($1 + 1)) c=$(($2 + 1))
  keys -l $'\e'"[<0;${c};${r}M"
  keys -l $'\e'"[<0;${c};${r}m"
}

"$bin" --install "$work/prog" >/dev/null || fail "--install"
[ -e "$work/prog/PARAM01.DBF" ] || fail "no PARAM01.DBF after --install"

printf 'set -g status off\nset -g escape-time 0\n' >"$work/tmux.conf"
tmux -L "$sock" -f "$work/tmux.conf" new-session -d -s e2e -x 80 -y 25 \
  "cd '$work/prog' && TERM=xterm-256color '$bin'; echo \$? >'$work/rc'; sleep 60"

wait_for "ACHTUNG!  Wichtiger Hinweis:"
wait_for "Press any key to continue..."
keys J
wait_for "Version 1.36"
wait_for "VX-KBR 1.36"
wait_for "Hauptmen"

keys m
wait_for "Mandanten bearbeiten"
keys Escape
sleep 0.3
click 2 47
wait_for "Datenreorganisation"
wait_for "Drucker-Sequenzen"
keys Escape
sleep 0.3
# A booking entry without a chosen client asks for one first; there is none.
keys b
wait_for "Gesch"
keys Enter
wait_for "Bitte legen Sie zuerst einen Mandanten an"
keys x
sleep 0.3
keys Escape
wait_for "Programm wirklich verlassen (J/N)?"
keys J

for _ in $(seq 1 300); do
  [ -s "$work/rc" ] && break
  sleep 0.1
done
[ -s "$work/rc" ] || fail "program did not end"
rc="$(cat "$work/rc")"
[ "$rc" = 0 ] || fail "exit code $rc"
for f in HILFE.NTX KR.NTX NUMMER.NTX IND_DRUC.NTX; do
  [ -e "$work/prog/$f" ] || fail "master index $f not built"
done
echo "e2e startup: ok"
