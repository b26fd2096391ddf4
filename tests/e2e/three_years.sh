#!/usr/bin/env bash
# One client through four fiscal years in the real program under tmux: the
# first year as a new user makes it, an income booked in it, the second and
# third year created with the carry-over, the working date moved into each
# with Alt+S and the client chosen there to book in it, back into the first
# year, the fourth year created (it follows the third), and the second year
# deleted. On disk: the year table, the year directories and the journal and
# opening balance of each year.
set -euo pipefail
source "$(dirname "$0")/lib_tmux.bash"
e2e_init "$1" years
y1=$year y2=$((year + 1)) y3=$((year + 2)) y4=$((year + 3))

e2e_install
e2e_start
e2e_create_client
e2e_choose_client

# The working date (Alt+S) on the main menu.
working_date() {
  keys M-s
  wait_for "Bitte ändern Sie das Systemdatum"
  typ "$1"
  keys Enter
  wait_for "Eingabe sichern ? (J/N)"
  keys J
  wait_at 1 2 "<PFEILE>/<RETURN>=Auswahl"
  wait_at 0 68 "$1"
}

# "Mandanten wählen": the only client is taken with the year of the
# working date ($1), never "Dieses Kalenderjahr wurde nicht angelegt".
choose() {
  keys m
  wait_for "Mandanten wählen"
  keys Enter
  wait_at 24 22 "Mandant:  01  ->  Müller Büroservice"
  wait_at 6 52 "Kalenderjahr: $1"
}

# The document number the next booking of year $1 gets: its counter + 1.
next_beleg() {
  local counter
  counter="$(dbf "$prog/01/$1/NUMMER.DBF" ZAEHLER)"
  printf '%08d' $((${counter%.00} + 1))
}

# An income of 1190 at 19 % on 03.03 of year $1 into the bank account,
# through "Buchen" -> "Geschäftsbuchungen"; back on the main menu after it.
book_income() {
  local yy="${1:2:2}" beleg
  beleg="$(next_beleg "$1")"
  keys b
  wait_for "Salden-Reorganisationslauf"
  keys Enter
  if [ "$(dbf "$prog/01/$1/BUCHEN.DBF" KONTONR | wc -l)" = 0 ]; then
    wait_for "Es sind noch keine Buchungen vorhanden - Buchen (J/N) ?"
    keys J
  else
    # The list of the year's bookings opens with its menu.
    wait_for "Neue Geschäftsbuchung erfassen"
    wait_for "Suchbegriff definieren"
    keys Enter
  fi
  wait_cursor 10 23
  field 8400
  wait_at 10 30 "Erlöse 19 % USt"
  wait_cursor 11 23
  typ "0303$yy"
  wait_at 11 23 "03.03.$yy"
  keys Enter
  wait_at 12 23 "$beleg"
  keys Enter
  wait_cursor 13 23
  field "Rechnung $1"
  wait_cursor 14 23
  field 1190
  wait_cursor 15 23
  field 1
  wait_cursor 16 23
  field 1200
  wait_for "<F3>=Steuerbetrag ändern  <RETURN>=Steuerbetrag ok!"
  wait_at 18 52 "$(printf '%14s' 1000.00) EUR"
  keys Enter
  wait_cursor 10 23
  wait_at 13 23 "                    "
  keys Escape
  wait_for "Neue Geschäftsbuchung erfassen"
  keys Escape
  wait_at 1 2 "<PFEILTASTEN>=Auswahl  <RETURN>=Weitere Bearbeitung"
  wait_for "03.03  $beleg  8400   Rechnung $1"
  keys Escape
  wait_for "Salden-Reorganisationslauf"
  keys Escape
  wait_at 1 2 "<PFEILE>/<RETURN>=Auswahl"
}

# "Mandanten bearbeiten" -> "Jahrgänge bearbeiten" of the client; the year
# list stands with the years $@.
years_list() {
  keys m
  wait_for "Mandanten bearbeiten"
  keys b
  wait_at 24 30 "Mandanten bearbeiten"
  keys Enter
  wait_for "Jahrgänge bearbeiten"
  keys j
  for y in "$@"; do wait_for "$y -> DATEV-03"; done
}

leave_years_list() {
  keys Escape
  wait_at 24 30 "Mandanten bearbeiten"
  keys Escape
  wait_at 24 35 "Hauptmen"
}

# A new year in the open year list, with the balances carried over: it is
# the last year + 1 ($1), proposed and taken at once.
new_year() {
  keys Enter
  wait_for "Jahrgang neu anlegen"
  keys Enter
  wait_for "Wollen Sie den Kontenrahmen mit den Beständen übernehmen (J/N) ?"
  wait_at 14 16 " -> Jahrgang: $1"
  keys J
  wait_for "$1 -> DATEV-03"
  wait_at 24 30 "Jahrgänge bearbeiten"
}

book_income "$y1"

years_list "$y1"
new_year "$y2"
new_year "$y3"
leave_years_list

working_date "15.06.$y2"
choose "$y2"
book_income "$y2"
working_date "15.06.$y3"
choose "$y3"
book_income "$y3"
working_date "25.12.$y1"
choose "$y1"

years_list "$y1" "$y2" "$y3"
new_year "$y4"
leave_years_list

# The second year goes: the list opens on the first, Down is the second.
years_list "$y1" "$y2" "$y3" "$y4"
keys Down
keys Enter
wait_for "Aktuellen Jahrgang löschen"
keys l
wait_for "Sämtliche Buchungen in diesem Jahrgang"
wait_for "Wollen Sie den Jahrgang - $y2 - wirklich löschen (J/N) ?"
keys J
wait_at 24 30 "Jahrgänge bearbeiten"
wait_gone "$y2 -> DATEV-03"
leave_years_list

# The first year is still the working one after the deletion.
choose "$y1"
e2e_quit

expect_dbf "01|$y1|DATEV-03
01|$y3|DATEV-03
01|$y4|DATEV-03" "$prog/JAHRGANG.DBF" NUMMER JAHR RAHMEN
[ -e "$prog/01/$y2" ] && fail "directory of the deleted year $y2 is still there"
for y in "$y1" "$y3" "$y4"; do
  [ -f "$prog/01/$y/BUCHEN.DBF" ] || fail "year $y lost its journal"
done

# Each year's journal: its opening balance and its own booking, main line
# and tax line. A year opens with the bank's end balance of the year before
# as it stood when the year was created: the third year was created before
# the second was booked, the fourth after the third was.
expect_dbf "8400|Rechnung $y1|1190.00|1000.00
171|+ 19.00 % USt|0.00|190.00" "$prog/01/$y1/BUCHEN.DBF" KONTONR TEXT BETRAG BETRAG_N
expect_dbf "1200|Anfangsbestands-Buchung|1190.00|1190.00
8400|Rechnung $y3|1190.00|1000.00
171|+ 19.00 % USt|0.00|190.00" "$prog/01/$y3/BUCHEN.DBF" KONTONR TEXT BETRAG BETRAG_N
expect_dbf "1200|Anfangsbestands-Buchung|2380.00|2380.00" \
  "$prog/01/$y4/BUCHEN.DBF" KONTONR TEXT BETRAG BETRAG_N
bank() { dbf "$prog/01/$1/DATEV-03.DBF" KONTONR AB1 EB | grep '^1200|'; }
[ "$(bank "$y1")" = "1200|0.00|1190.00" ] || fail "bank of $y1: $(bank "$y1")"
[ "$(bank "$y3")" = "1200|1190.00|2380.00" ] || fail "bank of $y3: $(bank "$y3")"
[ "$(bank "$y4")" = "1200|2380.00|2380.00" ] || fail "bank of $y4: $(bank "$y4")"
