#!/usr/bin/env bash
# The real program under tmux: a fresh program directory made by
# `vxkbr --install`, the data-safety notice answered with J, the start
# screen, a pull-down opened with its hot letter and one with the mouse, a
# booking entry that asks for a client first, then Esc and J to leave with
# exit code 0.
set -euo pipefail

source "$(dirname "$0")/lib_tmux.bash"
e2e_init "$1" startup

# A left click at screen row and column (0-based), as an xterm sends it
# with SGR mouse reporting.
click() {
  local r=$(($1 + 1)) c=$(($2 + 1))
  keys -l $'\e'"[<0;${c};${r}M"
  keys -l $'\e'"[<0;${c};${r}m"
}

e2e_install
[ -e "$prog/PARAM01.DBF" ] || fail "no PARAM01.DBF after --install"
e2e_launch "$prog"

wait_for "ACHTUNG!  Wichtiger Hinweis:"
wait_for "Press any key to continue..."
keys J
wait_for "Version 1.36"
wait_for "VX-KBR 1.36"
wait_for "Hauptmen"

keys m
wait_for "Mandanten bearbeiten"
keys Escape
wait_gone "Mandanten bearbeiten"
click 2 47
wait_for "Datenreorganisation"
wait_for "Drucker-Sequenzen"
keys Escape
wait_gone "Drucker-Sequenzen"
# A booking entry without a chosen client asks for one first; there is none.
keys b
wait_for "Gesch"
keys Enter
wait_for "Bitte legen Sie zuerst einen Mandanten an"
keys x
wait_gone "Bitte legen Sie zuerst einen Mandanten an"
e2e_quit
for f in HILFE.NTX KR.NTX NUMMER.NTX IND_DRUC.NTX; do
  [ -e "$prog/$f" ] || fail "master index $f not built"
done
echo "e2e startup: ok"
