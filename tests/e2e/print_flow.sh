#!/usr/bin/env bash
# Printing in the real program under tmux: the chart of accounts of the
# working year as a PDF (its name shown, its text read back), then into the
# spool file; printing the spool file on LPT1 while no CUPS answers (the
# readiness test says the printer is not ready and the spool file stays);
# deleting the spool file after the question; the printer set-up screen
# refusing a sequence that gives no text.
set -euo pipefail
source "$(dirname "$0")/lib_tmux.bash"
e2e_init "$1" print
command -v pdftotext >/dev/null || fail "pdftotext (poppler-utils) is missing"

e2e_install
# No CUPS for this run: the readiness test must find no printer.
export CUPS_SERVER="$work/no-cups.sock"
e2e_start
e2e_create_client
e2e_choose_client
ydir="$prog/01/$year"

general() {
  keys a
  wait_for "Allgemeine Auswertungen"
  keys Enter
  wait_for "Mandanten-Kontenplan ausdrucken"
}

general
keys m
wait_for "Auswertung als PDF-Datei"
keys f
wait_for "Die Auswertung wurde als PDF-Datei gespeichert:"
pdf="$(ls "$ydir" | grep '^KONTENPLAN.*\.PDF$' | head -1)"
[ -n "$pdf" ] || fail "no PDF in $ydir: $(ls "$ydir")"
wait_for "$pdf"
keys Space
pdftotext -layout "$ydir/$pdf" "$work/text"
grep -q "Kontenplan" "$work/text" || fail "PDF text: $(head -20 "$work/text")"
grep -q "Müller Büroservice" "$work/text" || fail "PDF header: $(head -20 "$work/text")"
[ -e "$ydir/VXKBR.PRN" ] && [ ! -s "$ydir/VXKBR.PRN" ] || fail "the spool file after the PDF"

# Into the spool file.
wait_for "Mandanten-Kontenplan ausdrucken"
keys m
wait_for "Auswertung in Spool-Datei"
keys p
wait_for "Mandanten-Kontenplan ausdrucken"
wait_gone "Auswertung in Spool-Datei"
[ -s "$ydir/VXKBR.PRN" ] || fail "nothing spooled"
size=$(stat -c %s "$ydir/VXKBR.PRN")

# Printing it: LPT1 is tested and not ready.
keys d
wait_for "Drucker ist nicht bereit - beliebige Taste"
keys Space
[ "$(stat -c %s "$ydir/VXKBR.PRN")" = "$size" ] || fail "the spool file changed"

# Deleting it.
wait_for "Mandanten-Kontenplan ausdrucken"
keys l
wait_for "Spooldatei wirklich löschen (J/N) ?"
keys n
wait_for "Mandanten-Kontenplan ausdrucken"
[ -e "$ydir/VXKBR.PRN" ] || fail "deleted after N"
keys l
wait_for "Spooldatei wirklich löschen (J/N) ?"
keys j
wait_gone "Spooldatei wirklich löschen (J/N) ?"
wait_for "Mandanten-Kontenplan ausdrucken"
poll test ! -e "$ydir/VXKBR.PRN" || fail "the spool file is still there"
keys Escape
wait_at 1 2 "<PFEILE>/<RETURN>=Auswahl"

# The printer set-up: a sequence that gives a number is refused.
keys Escape
keys d
wait_for "Drucker-Sequenzen"
keys q
wait_for "Drucker-Steuersequenzen:"
wait_for "TEST-DRUCKER"
keys F2
wait_for "Änderungen bitte mit <RETURN> bestätigen"
keys Enter
typ "27"
keys C-y Enter
wait_for "Die Sequenz ergibt keine Zeichenkette. - beliebige Taste"
keys Space
typ "chr(27)+'@'"
keys C-y
for _ in $(seq 1 11); do keys Enter; done
wait_for "Eingabe sichern ? (J/N)"
keys j
wait_for "<F1>=Hilfe  <F2>=Drucker bearbeiten  <F3>=Drucker wählen  <ESC>=Ende"
keys Escape
wait_at 1 2 "<PFEILE>/<RETURN>=Auswahl"
[ "$(dbf "$prog/PARAM01.DBF" INIT)" = "chr(27)+'@'" ] || fail "INIT: $(dbf "$prog/PARAM01.DBF" INIT)"
e2e_quit
echo ok
