#!/usr/bin/env bash
# The Anlage EÜR of a new client's year in the real program under tmux:
# chosen from the general evaluations onto the screen, paged to its end,
# its Kennzahl list written into the year directory (name shown), the
# accounts of a line and their (still empty) bookings opened and left with
# Esc, then printed into the spool file.
set -euo pipefail
source "$(dirname "$0")/lib_tmux.bash"
e2e_init "$1" euer

e2e_install
export CUPS_SERVER="$work/no-cups.sock"
e2e_start
e2e_create_client
e2e_choose_client
ydir="$prog/01/$year"

general() {
  keys a
  wait_for "Allgemeine Auswertungen"
  keys Enter
  wait_for "Formular Anlage EÜR"
}

general
keys f
wait_for "Auswertung auf Bildschirm"
keys Enter
wait_for "Rundungsfehler"   # the notice of the screen evaluations
keys Space
wait_for "Zl.  Kz      Bezeichnung"
wait_for "Anlage EÜR $year"
keys PgDn End
wait_for "<F2>=Kennzahlen-Liste"
keys F2
wait_for "Kennzahlen-Liste gespeichert: 01/$year/EUER$year.CSV"
[ -s "$ydir/EUER$year.CSV" ] || fail "no Kennzahl list in $ydir: $(ls "$ydir")"
head -1 "$ydir/EUER$year.CSV" | grep -q "^Kennzahl;Betrag" || fail "CSV: $(cat "$ydir/EUER$year.CSV")"
keys Home Down Down Down Enter
wait_for "Konten der Zeile 15 (20.112)"
keys Enter
wait_for "Buchungen der Zeile 15"
wait_for "Summe: 0 Buchungen"
keys Escape
wait_for "<RETURN>=Buchungen"
keys Escape
wait_for "<F2>=Kennzahlen-Liste"
keys Escape

wait_for "Formular Anlage EÜR"
keys f
wait_for "Auswertung in Spool-Datei"
keys p
wait_for "Formular Anlage EÜR"
wait_gone "Auswertung in Spool-Datei"
[ -s "$ydir/VXKBR.PRN" ] || fail "nothing spooled"
grep -qa "20.159" "$ydir/VXKBR.PRN" || fail "the spooled form lacks its lines"

# The Anlage AVEÜR beside it: on the screen, its Kennzahl list written.
keys v
wait_for "Auswertung auf Bildschirm"
keys Enter
wait_for "Rundungsfehler"
keys Space
wait_for "Anlage AVEÜR $year"
keys F2
wait_for "Kennzahlen-Liste gespeichert: 01/$year/AVEUR$year.CSV"
head -1 "$ydir/AVEUR$year.CSV" | grep -q "^Kennzahl;Betrag" || fail "AVEÜR CSV: $(cat "$ydir/AVEUR$year.CSV")"
keys Escape
wait_for "Formular Anlage AVEÜR"
keys Escape
wait_for "Grafik und Statistik"
keys Escape
wait_at 1 2 "<PFEILE>/<RETURN>=Auswahl"
e2e_quit
echo ok
