#!/usr/bin/env bash
# The context help of the real program under tmux: F1 in the booking mask
# shows the help of the business bookings, F1 on a line with a reference in
# square brackets opens that topic, Esc goes back to the mask. Shift+Tab
# switches the edit mode: a text changed and saved, a reference to a topic
# that does not exist yet creates it, and the help index lists it. On disk:
# HILFE.DBF/.DBT hold the changed text, the new topic and the index line.
set -euo pipefail
source "$(dirname "$0")/lib_tmux.bash"
e2e_init "$1" help

e2e_install
e2e_start
e2e_create_client
e2e_choose_client

keys b
wait_for "Salden-Reorganisationslauf"
keys Enter
wait_for "Es sind noch keine Buchungen vorhanden - Buchen (J/N) ?"
keys J
wait_cursor 10 23

# F1 in the mask: the topic of the booking list, read only.
keys F1
wait_at 5 5 "Aktuelle Hilfe: GESCHÄFTSBUCHUNGEN"
wait_for "<ESC>=Ende der Hilfe  <F1>=Hilfstext suchen  <CTRL>+<F1>=Hilfsindex aufrufen"
# The third line names [Buchungsmaske]: F1 there opens it in place.
keys Down Down
keys F1
wait_at 5 5 "Aktuelle Hilfe: BUCHUNGSMASKE"
wait_for "Felder der Buchungsmaske:"
keys Escape
wait_cursor 10 23
wait_at 10 8 " Konto ....... "

# Edit mode: the text reopens where it was left (the third line); a new
# line there with a reference to a topic not there yet.
keys BTab
keys F1
wait_at 5 5 "Aktuelle Hilfe: GESCHÄFTSBUCHUNGEN"
typ "Siehe auch [Eigene Notizen]"
keys Enter
keys Up
keys F1
wait_for "Text sichern? (J/N)"
keys J
wait_for "Neuen Hilfstext EIGENE NOTIZEN anlegen? (J/N)"
keys J
wait_at 5 5 "Aktuelle Hilfe: EIGENE NOTIZEN"
typ "Kassensturz jeden Freitag."
keys Escape
wait_for "Text sichern? (J/N)"
keys J
wait_cursor 10 23
keys BTab

# Leave the mask (no booking made: the empty list goes with it) and the
# program.
keys Escape
wait_for "Salden-Reorganisationslauf"
keys Escape
wait_at 1 2 "<PFEILE>/<RETURN>=Auswahl"
e2e_quit

/usr/bin/python3 - "$prog/HILFE.DBF" <<'EOF' || fail "help file on disk"
import sys, dbfread
topics = {r["HILFSNAME"].strip(): r["HILFE"] for r in dbfread.DBF(sys.argv[1], encoding="cp437")}
text = topics["GESCHÄFTSBUCHUNGEN"]
assert text.split("\r\n")[2] == "Siehe auch [Eigene Notizen]", text[:200]
assert text.startswith("Die Liste zeigt die Buchungen"), text[:80]
assert topics["EIGENE NOTIZEN"].strip() == "Kassensturz jeden Freitag.", topics["EIGENE NOTIZEN"]
index = topics["INDEX ZUR HILFE"]
assert index.count("[EIGENE NOTIZEN]") == 1, index
assert "[INDEX ZUR HILFE]" not in index
EOF
echo "help flow ok"
