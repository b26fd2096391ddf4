#!/usr/bin/env bash
# A new user's first session with the real program under tmux: a fresh
# program directory, the first client with its address, its first year with
# the chart DATEV-03, the client chosen, one account of the year's chart
# renamed in "Kontenrahmen bearbeiten", then Esc and J with exit code 0.
# Afterwards the files on disk: the client and year directories, the year's
# tables and the renamed account in the year's copy of the chart only.
set -euo pipefail
source "$(dirname "$0")/lib_tmux.bash"
e2e_init "$1" master

e2e_install
e2e_start
e2e_create_client
e2e_choose_client

# Work area: "Buchen" -> "Kontenrahmen bearbeiten". The first entry of the
# year rebuilds its indexes, then the year's chart is listed under the
# client header (drawn one row higher, without the menu bar).
keys b
wait_for "Salden-Reorganisationslauf"
keys k
wait_at 24 28 "Kontenrahmen bearbeiten"
wait_at 7 1 " Kontonummer  Konto                          Art                  Saldo"
wait_at 3 2 "Müller Büroservice"
wait_at 5 52 "Kalenderjahr: $year"
wait_at 6 0 "╞══════════"
wait_for "0027      EDV-Software                    V                   0.00 EUR"
wait_for "1000      Kasse                           G                   0.00 EUR"

# Down to 1000 Kasse (the eighth account by number), Enter, "Daten des
# aktuellen Kontos ändern"; the account window shows the account's fields.
for _ in 1 2 3 4 5 6 7; do keys Down; done
keys Enter
wait_for "Konto neu eingeben"
wait_for "Konten-Suchfunktion"
keys Down Enter
wait_for "Die Kontendaten können geändert werden - <ESC>=Ende"
wait_at 24 29 "Aktuelles Konto ändern"
wait_at 20 2 "Konto-Nr: 1000                                  Kontoart (E/A/G/V) ..: G"
wait_at 21 2 "Konto ..: Kasse                                 Negativ-Bestand (J/N): N"
wait_cursor 20 12
keys Enter
wait_cursor 21 12
field "Kasse Laden"
wait_cursor 20 73
keys Enter
wait_cursor 21 73
keys Enter
wait_cursor 20 12
keys Escape
wait_for "Eingaben sichern? (J/N)"
keys J
wait_for "1000      Kasse Laden                     G                   0.00 EUR"
wait_at 24 28 "Kontenrahmen bearbeiten"

# Esc leaves the chart; the pull-down "Buchen" is open again over the
# client header block, then Esc to the bar and Esc, J to leave.
keys Escape
wait_for "Salden-Reorganisationslauf"
wait_at 24 22 "Mandant:  01  ->  Müller Büroservice"
wait_at 6 52 "Kalenderjahr: $year"
keys Escape
wait_at 1 2 "<PFEILE>/<RETURN>=Auswahl"
e2e_quit

# The files on disk.
[ -d "$prog/01" ] || fail "no client directory 01"
ydir="$prog/01/$year"
[ -d "$ydir" ] || fail "no year directory 01/$year"
for f in BUCHEN.DBF MAND_ST.DBF NUMMER.DBF OFFPOST.DBF ANLAGEN.DBF MAKRO.DBF DATEV-03.DBF; do
  [ -f "$ydir/$f" ] || fail "01/$year/$f missing"
done
expect_dbf "01|Müller Büroservice|Hauptstraße 5|80331|München|089 123456|PF 1234|089 654321|Stadtsparkasse|70150000|4711" \
  "$prog/MANDANT.DBF" NUMMER NAME STRASSE PLZ ORT TELEFON POSTFACH TELEFAX BANK BLZ KTONR
expect_dbf "01|$year|DATEV-03" "$prog/JAHRGANG.DBF" NUMMER JAHR RAHMEN
# The year's chart: the renamed account, everything else as in the master
# chart, which itself keeps the old name.
diff <(dbf "$ydir/DATEV-03.DBF" KONTONR KONTO ART NEGATIV) \
  <(dbf "$prog/DATEV-03.DBF" KONTONR KONTO ART NEGATIV | sed 's/^1000|Kasse|/1000|Kasse Laden|/') >&2 ||
  fail "year chart differs from the master chart beyond the renamed account"
master="$(dbf "$prog/DATEV-03.DBF" KONTONR KONTO)"
grep -qx "1000|Kasse" <<<"$master" || fail "master chart changed"
first="$(dbf "$ydir/DATEV-03.DBF" KONTONR KONTO)"
[ "$(sed -n 1,3p <<<"$first" | tr '\n' ' ')" = "161|Vorsteuer 171|Umsatzsteuer 480|Abschreibungen " ] ||
  fail "built-in accounts not first"
[ -z "$(dbf "$ydir/BUCHEN.DBF" KONTONR)" ] || fail "bookings in a fresh year"
echo "e2e master flow: ok"
