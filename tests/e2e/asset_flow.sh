#!/usr/bin/env bash
# A machine through two fiscal years in the real program under tmux: bought
# in March through "Buchen" -> "Anlagebuchungen", its depreciation data
# entered (linear, five years, residual value 1.00) and the depreciation
# posted; the posting deleted (every figure returns) and posted again; the
# overview with the rule applied; the next year created with the carry-over,
# its depreciation posted there, and the machine sold. On disk after each
# step: the asset register, the journal and the chart.
set -euo pipefail
source "$(dirname "$0")/lib_tmux.bash"
e2e_init "$1" asset
next=$((year + 1))

e2e_install
e2e_start
e2e_create_client
e2e_choose_client
ydir="$prog/01/$year"
ndir="$prog/01/$next"

# The working date (Alt+S): the postings are dated with it.
working_date() {
  keys M-s
  wait_for "Bitte ändern Sie das Systemdatum"
  typ "$1"
  keys Enter
  wait_for "Eingabe sichern ? (J/N)"
  keys J
  wait_at 1 2 "<PFEILE>/<RETURN>=Auswahl"
}

# The asset list from the main menu; the list of a new year is empty.
asset_list() {
  keys b
  wait_for "Salden-Reorganisationslauf"
  keys A
}

# The asset list's menu on the current asset and one of its entries.
menu() {
  keys Enter
  wait_for "Kontenvorgabe AfA-Verkauf"
  typ "$1"
}

# The chart's accounts with a balance: number, month field $1, EB.
balances() {
  dbf "$1/DATEV-03.DBF" KONTONR "$2" EB | grep -v '|0.00|0.00$' || true
}

working_date "15.12.$year"
asset_list
wait_for "Es sind noch keine Buchungen vorhanden - Buchen (J/N) ?"
keys J
wait_for "Wollen Sie einen Anlagegegenstand anpassen (J/N)?"
keys N
wait_cursor 10 23
field 0210
wait_at 10 30 "Maschinen"
wait_cursor 11 23
typ "1003${yy}"
keys Enter
wait_cursor 12 23
keys Enter
wait_cursor 13 23
field "Fräsmaschine"
wait_cursor 14 23
field 11900
wait_cursor 15 23
field 1
wait_cursor 16 23
field 1200
wait_for "Anschaffungswert       10000.00 EUR"
keys Enter
# After the first asset the entry goes on with the next one: Esc ends it.
wait_cursor 10 23
keys Escape
wait_at 9 2 "10.03  00000001  0210   Fräsmaschine                     10000.00     1200"
expect_dbf "1.00|0210|$year-03-10|10000.00|10000.00|0.00|" "$ydir/ANLAGEN.DBF" \
  BUCH_NR KONTONR AN_DATUM BETRAG_N RESTWERT AFA_ART GEBUCHT
before="$(balances "$ydir" SALDO12)"

# The depreciation data: linear, five years, residual value 1.00, no
# special depreciation.
menu f
wait_for "1=linear  2=degressiv  3=zeitanteilig  4=Sammelposten"
wait_at 18 8 " AfA-Art (1=lin./2=degr./3=zeitant.) "
field 1
field 5
field 1
wait_for "Sonderabschreibung nach Paragraph 7g EStG (J/N) ?"
keys N
wait_at 1 2 "<PFEILTASTEN>=Auswahl  <RETURN>=Weitere Bearbeitung"
expect_dbf "1.00|5.00|1.00|10000.00|N|" "$ydir/ANLAGEN.DBF" AFA_ART ND REST_AFA RESTWERT SIEBEN_G GEBUCHT

# Posted in December: bought in March, ten months of 9 999.00 / 5.
post() {
  menu b
  wait_for "$1"
  keys x
  wait_at 1 2 "<PFEILTASTEN>=Auswahl  <RETURN>=Weitere Bearbeitung"
}
post "Der Abschreibungsbetrag wird für 10 Monate verbucht."
wait_at 9 2 "10.03  00000001  0210   Fräsmaschine                      8333.50 *   1200"
expect_dbf "8333.50|1666.50|20.00|*" "$ydir/ANLAGEN.DBF" RESTWERT SUMME_AFA AFA_SATZ GEBUCHT
lines="$(dbf "$ydir/BUCHEN.DBF" KONTONR DATUM TEXT BETRAG_N GEGEN AV | tail -2)"
[ "$lines" = "480|$year-12-15|Abschreibung-Fräsmaschine|1666.50|Anlage|1.00
0210|$year-12-15|Restwertbuchung|-1666.50|Anlage|1.00" ] || fail "depreciation lines: $lines"
[ "$(balances "$ydir" SALDO12 | grep -E '^(480|0210)\|')" = "480|1666.50|1666.50
0210|-1666.50|8333.50" ] || fail "chart after the posting: $(balances "$ydir" SALDO12)"

# Posting twice is refused.
post "in diesem Kalenderjahr bereits verbucht."

# The posting deleted: every balance, the register and the journal as before.
menu l
wait_at 9 2 "10.03  00000001  0210   Fräsmaschine                     10000.00     1200"
[ "$(balances "$ydir" SALDO12)" = "$before" ] || fail "chart after the deletion:
$(balances "$ydir" SALDO12)
--- before ---
$before"
expect_dbf "10000.00|0.00|" "$ydir/ANLAGEN.DBF" RESTWERT SUMME_AFA GEBUCHT
[ "$(dbf "$ydir/BUCHEN.DBF" TEXT | wc -l)" = 2 ] || fail "journal after the deletion"

post "Der Abschreibungsbetrag wird für 10 Monate verbucht."
expect_dbf "8333.50|1666.50|*" "$ydir/ANLAGEN.DBF" RESTWERT SUMME_AFA GEBUCHT

# The overview names the rule of the acquisition date.
menu "Ü"
wait_at 7 3 "Angewandte Regel: Monatsregel (ab 2004)"
wait_at 16 4 "Buchwert zum 01.01.$year       10000.00 EUR"
wait_at 17 4 "- Abschreibung                 1666.50 EUR"
wait_at 20 4 "Restwert zum 31.12.$year        8333.50 EUR"
keys Escape
wait_at 1 2 "<PFEILTASTEN>=Auswahl  <RETURN>=Weitere Bearbeitung"
keys Escape
wait_for "Salden-Reorganisationslauf"
keys Escape
wait_at 1 2 "<PFEILE>/<RETURN>=Auswahl"

# The next year with the carry-over: the machine goes over with its book
# value, the asset account opens with it.
carry_over "$year" "$next"
expect_dbf "1.00|$next-01-01|$year-03-10|8333.50|1.00|" "$ndir/ANLAGEN.DBF" \
  BUCH_NR DATUM AN_DATUM RESTWERT LOESCHEN GEBUCHT
[ "$(balances "$ndir" AB1 | grep '^0210|')" = "0210|8333.50|8333.50" ] || fail "opening of 0210"

# The second year: a full year of 1 999.80, then the sale in June.
working_date "15.06.$next"
asset_list
# The list opens with its menu on the last asset.
wait_for "Kontenvorgabe AfA-Verkauf"
typ b
wait_at 9 2 "01.01  00000001  0210   Fräsmaschine                      6333.70 *   1200"
expect_dbf "6333.70|1999.80|*" "$ndir/ANLAGEN.DBF" RESTWERT SUMME_AFA GEBUCHT
[ "$(balances "$ndir" SALDO6 | grep -E '^(480|0210)\|')" = "480|1999.80|1999.80
0210|-1999.80|6333.70" ] || fail "chart of $next: $(balances "$ndir" SALDO6)"

# The sale takes back this year's depreciation and writes off the book value
# of 8 333.50 through the clearing account 1360 onto 2310.
menu v
wait_for "Verkauf der Anlage: Fräsmaschine - 01.01.$((next % 100))"
wait_at 15 6 "0210    Restwertberichtigung            -8333.50      1360"
keys Enter
keys Enter
wait_for "Eingaben sichern (J/N) ?"
keys j
wait_for "Salden-Reorganisationslauf"
[ -z "$(dbf "$ndir/ANLAGEN.DBF" BUCH_NR)" ] || fail "the sold asset is still in the register"
sale="$(dbf "$ndir/BUCHEN.DBF" KONTONR DATUM TEXT BETRAG_N GEGEN AV | tail -2)"
[ "$sale" = "0210|$next-06-15|Restwertberichtigung|-8333.50|1360|0.00
2310|$next-06-15|Anlagenverkauf|8333.50|1360|0.00" ] || fail "sale lines: $sale"
[ "$(balances "$ndir" SALDO6 | grep -E '^(480|0210|2310|1360)\|')" = "0210|-8333.50|0.00
2310|8333.50|8333.50" ] || fail "chart after the sale: $(balances "$ndir" SALDO6)"
keys Escape
wait_at 1 2 "<PFEILE>/<RETURN>=Auswahl"
e2e_quit
