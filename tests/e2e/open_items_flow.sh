#!/usr/bin/env bash
# An invoice kept as an open item in the real program under tmux: "Buchen"
# -> "Offene-Posten-Buchungen", the invoice of 1 190,00 at 19 % entered,
# paid in part in March (400,00) and in May (300,00), the May payment
# deleted and entered again, the overview of the open totals, then the
# next year created with the carry-over. On disk after each step: the open
# items, the journal lines of the payments, the monthly balances and the
# VAT statistics; the deleted payment gives every figure back exactly; the
# new year holds the rest of 490,00 as its open item.
set -euo pipefail
source "$(dirname "$0")/lib_tmux.bash"
e2e_init "$1" openitems
next=$((year + 1))

e2e_install
e2e_start
e2e_create_client
e2e_choose_client
ydir="$prog/01/$year"
ndir="$prog/01/$next"

journal() { dbf "$ydir/BUCHEN.DBF" KONTONR DATUM BETRAG BETRAG_N OP GEGEN; }
# Balances of the income, bank and output-tax accounts; the output tax of
# code 1 (record 2 of MAND_ST.DBF).
figures() {
  dbf "$ydir/DATEV-03.DBF" KONTONR SALDO3 SALDO5 EB | grep -E '^(8400|1200|171)\|'
  dbf "$ydir/MAND_ST.DBF" UST3 UST5 VERK3 VERK5 | sed -n 2p
}

keys b
wait_for "Salden-Reorganisationslauf"
keys o
wait_for "Es sind noch keine Buchungen vorhanden - Buchen (J/N) ?"
wait_at 24 1 "Offene Posten"
keys J
wait_at 7 2 "Datum  Beleg     Konto  Buchungs-Text                Betrag          Offen"

# The invoice: account, date, the proposed number, text, amount, code.
wait_cursor 10 23
field 8400
wait_cursor 11 23
typ "1502$yy"
keys Enter
wait_cursor 12 23
keys Enter
wait_cursor 13 23
field "Rechnung Maier"
wait_cursor 14 23
field 1190
wait_cursor 15 23
field 1
# The next item's mask opens at once; Esc: the menu.
wait_cursor 10 23
keys Escape
wait_for "Offene Posten eingeben"
expect_dbf "8400|1190.00|1190.00|||0.00" "$ydir/OFFPOST.DBF" KONTONR BETRAG TEILSUMME TEIL VERBOT OFFEN
[ -z "$(journal)" ] || fail "an open item books nothing: $(journal)"
# The payment numbers follow the last one of the year's numbering record
# (set when the year was first opened).
opos="$(dbf "$ydir/NUMMER.DBF" OPOS)"
opos="${opos%.00}"
op() { printf '%d.00' $((opos + $1)); }

# A payment: the remainder is offered, replaced by the part paid.
pay() {
  wait_for "Zahlungs-Eingang/Ausgang eintragen"
  keys z
  wait_for "Geben Sie bitte den Zahlungseingang ein ..."
  wait_at 17 8 " Restbetrag .."
  wait_cursor 18 23
  typ "$1$yy"
  keys Enter
  wait_cursor 19 23
  keys Home C-y
  field "$2"
  wait_cursor 20 23
  field 1200
  wait_for "Offene Posten eingeben"
}

pay 1003 400
expect_dbf "8400|1190.00|790.00|*||0.00
Teilz.|400.00|0.00||*|$(op 1)" "$ydir/OFFPOST.DBF" KONTONR BETRAG TEILSUMME TEIL VERBOT OFFEN
expect_dbf "8400|$year-03-10|400.00|336.13|$(op 1)|1200
171|$year-03-10|0.00|63.87|$(op 1)|1200" "$ydir/BUCHEN.DBF" KONTONR DATUM BETRAG BETRAG_N OP GEGEN
after_march="$(figures)"
[ "$after_march" = "171|63.87|0.00|63.87
1200|400.00|0.00|400.00
8400|336.13|0.00|336.13
63.87|0.00|400.00|0.00" ] || fail "figures after the March payment:
$after_march"

pay 1505 300
expect_dbf "8400|1190.00|490.00|*||0.00
Teilz.|400.00|0.00||*|$(op 1)
Teilz.|300.00|0.00||*|$(op 2)" "$ydir/OFFPOST.DBF" KONTONR BETRAG TEILSUMME TEIL VERBOT OFFEN
after_may="$(figures)"
[ "$after_may" = "171|63.87|47.90|111.77
1200|400.00|300.00|700.00
8400|336.13|252.10|588.23
63.87|47.90|400.00|300.00" ] || fail "figures after the May payment:
$after_may"

# The May payment deleted from the list: down to its line, "löschen", J.
keys Escape
wait_at 1 2 "<PFEILTASTEN>=Auswahl  <RETURN>=Weitere Bearbeitung"
keys Down Down Enter
wait_for "Zahlungs-Eingang/Ausgang löschen"
typ "ö"
wait_for "Wollen Sie diese Teilzahlung wirklich löschen (J/N) ?"
keys J
wait_for "Offene Posten eingeben"
expect_dbf "8400|1190.00|790.00|*||0.00
Teilz.|400.00|0.00||*|$(op 1)" "$ydir/OFFPOST.DBF" KONTONR BETRAG TEILSUMME TEIL VERBOT OFFEN
[ "$(figures)" = "$after_march" ] || fail "the deleted payment left: $(figures)"
[ "$(journal | wc -l)" = 2 ] || fail "journal after the deletion: $(journal)"

# Entered again (the list stands on the item after the deletion).
keys Escape
wait_at 1 2 "<PFEILTASTEN>=Auswahl  <RETURN>=Weitere Bearbeitung"
keys Up Enter
pay 1505 300
[ "$(figures)" = "$after_may" ] || fail "figures after the payment entered again: $(figures)"

# The overview of the open totals.
keys Escape
wait_at 1 2 "<PFEILTASTEN>=Auswahl  <RETURN>=Weitere Bearbeitung"
keys Enter
wait_for "Übersichtsliste der offenen Posten"
typ "Ü"
wait_for "Übersicht der offenen Posten"
wait_for "OP - Betriebseinnahmen .......        490,00"
wait_for "Offener Einnahmeüberschuss            490,00"
keys x
wait_for "Offene Posten eingeben"
keys Escape
wait_at 1 2 "<PFEILTASTEN>=Auswahl  <RETURN>=Weitere Bearbeitung"
keys Escape
wait_for "Salden-Reorganisationslauf"
keys Escape
wait_at 1 2 "<PFEILE>/<RETURN>=Auswahl"

# The next year with the carry-over: the rest is its open item.
carry_over "$year" "$next"
expect_dbf "8400|490.00|490.00||Rechnung Maier|1.00" "$ndir/OFFPOST.DBF" \
  KONTONR BETRAG TEILSUMME TEIL TEXT SATZNUMMER
e2e_quit
