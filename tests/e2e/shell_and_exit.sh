#!/usr/bin/env bash
# F5 hands the terminal to a shell on a cleared screen with the hint in its
# second row; leaving the program leaves the terminal cleared, nothing of
# the program's screens behind.
set -euo pipefail

source "$(dirname "$0")/lib_tmux.bash"
e2e_init "$1" shell

e2e_install
export SHELL=/bin/sh
e2e_start

keys F5
wait_at 1 0 "Mit EXIT gelangen Sie wieder zurück zu VX-KBR !"
[ -z "$(cells 0 0 80 | tr -d ' ')" ] || fail "row 0 not cleared before the shell"
screen | grep -qF "VX-KBR 1.36" && fail "the program's screen stays under the shell"
keys "exit" Enter
wait_at 1 2 "<PFEILE>/<RETURN>=Auswahl"

e2e_quit
# tmux may still be drawing the program's last output when the exit code
# is there.
blank() { [ -z "$(screen | tr -d ' \n')" ]; }
poll blank || fail "the screen is not cleared after the program ended"
echo "e2e shell and exit: ok"
