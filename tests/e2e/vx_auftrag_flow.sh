#!/usr/bin/env bash
# The interface to VX-Auftrag in the real program under tmux, with
# VX-Auftrag's files written by a fixture (its documents, customers and
# index files of its own format): the interface switched on in its settings
# dialog, the waiting items taken over with F3 inside the open-item entry
# (an item of last year stays waiting), one item paid in full and written
# back into VX-Auftrag's document and customer, the other paid in part and
# deleted also in VX-Auftrag. VX-Auftrag's index files stay byte for byte.
set -euo pipefail
source "$(dirname "$0")/lib_tmux.bash"
e2e_init "$1" vxauftrag
fixture="$(dirname "$0")/vx_auftrag_fixture.py"

e2e_install
vx="$work/vx"
mkdir -p "$vx"
/usr/bin/python3 "$fixture" vx "$vx"
indexes_before="$(cd "$vx" && md5sum ./*.NTX)"
e2e_start
e2e_create_client
e2e_choose_client
ydir="$prog/01/$year"

# The settings dialog: switched on, VX-Auftrag's directory, the income
# account and the last document number used.
keys d
wait_for "Schnittstelle zu VX-Auftrag"
keys a
wait_for "Parameter-Einstellungen zur Datenübernahme aus VX-Auftrag:"
wait_cursor 9 44
field J
wait_cursor 11 44
field "$vx"
wait_cursor 13 44
field 8400
wait_cursor 15 44
keys Home C-y
field 41
wait_for "Eingabe sichern ? (J/N)"
keys J
wait_for "Die Schnittstelle ist jetzt aktiviert - beliebige Taste"
keys x
wait_at 1 2 "<PFEILE>/<RETURN>=Auswahl"
expect_dbf "J|$vx|8400|41.00" "$prog/PARAM01.DBF" AKTIVIERT PFAD ERL_KTO LFDAUFNR
[ -f "$prog/VXAUF.DBF" ] || fail "no transfer file"

# VX-Auftrag hands over three invoices, one of them of last year.
/usr/bin/python3 "$fixture" transfer "$prog" "$year"

keys b
wait_for "Salden-Reorganisationslauf"
keys o
wait_for "Es sind noch keine Buchungen vorhanden - Buchen (J/N) ?"
keys J
wait_cursor 10 23
wait_for "<F3>=OP-Übernahme aus VX-Auftrag"
keys F3
wait_for "Vorhandene Offene Posten aus VX-Auftrag:"
wait_at 15 14 "[8400]"
wait_at 15 41 "[42]"
wait_for "A-0001"
keys Enter
wait_for "Übernahme - markierte offene Posten"
keys a
wait_for "Es wurden Aufträge aus anderen Jahrgängen gefunden!"
keys x
wait_cursor 10 23
keys Escape
wait_for "Offene Posten eingeben"
expect_dbf "8400|RE\\00042|R-1001|238.00|238.00|A-0001|RE|1
8400|RE\\00043|R-1002|107.00|107.00|A-0002|RE|2" "$ydir/OFFPOST.DBF" \
  KONTONR BELEG TEXT BETRAG TEILSUMME AUFNR STAT STEUERSATZ
expect_dbf "A-0003" "$prog/VXAUF.DBF" AUFNR
expect_dbf "43.00" "$prog/PARAM01.DBF" LFDAUFNR

pay() {
  wait_for "Zahlungs-Eingang/Ausgang eintragen"
  keys z
  wait_cursor 18 23
  typ "$1$yy"
  keys Enter
  wait_cursor 19 23
  if [ -n "$2" ]; then keys Home C-y; typ "$2"; fi
  keys Enter
  wait_cursor 20 23
  field 1200
}

# The list stands on the second item: paid in full, settled in VX-Auftrag.
pay 1003 ""
wait_for "Offene Posten eingeben"
expect_dbf "A-0001|K-7|238.00|0.00|||RE|
A-0002|K-8|107.00|107.00|10.03.$yy|10.03.$yy|OK|1" "$vx/SCHRIFT.DBF" \
  AUFNR KUNDNR ENDPREIS BEZSUMME OKDAT KONDAT AUFSTAT OK
expect_dbf "K-7|0.00|238.00
K-8|107.00|107.00" "$vx/KUNDEN1.DBF" KUNDNR KUSALDO KUMSATZ
expect_dbf "8400|107.00|100.00|RE\\00043
171|0.00|7.00|" "$ydir/BUCHEN.DBF" KONTONR BETRAG BETRAG_N BELEG

# The first: 100,00 paid, then deleted also in VX-Auftrag, which closes the
# invoice with what was paid.
pay 1103 100
wait_for "Offene Posten eingeben"
# A part payment without collective reference leaves VX-Auftrag alone.
[ "$(dbf "$vx/SCHRIFT.DBF" AUFNR BEZSUMME AUFSTAT | head -1)" = "A-0001|0.00|RE" ] \
  || fail "part payment written back: $(dbf "$vx/SCHRIFT.DBF" AUFNR BEZSUMME AUFSTAT)"
keys Escape
wait_at 1 2 "<PFEILTASTEN>=Auswahl  <RETURN>=Weitere Bearbeitung"
keys Up Enter
wait_for "Offenen Posten löschen"
typ "l"
wait_for "Rechnungsbetrag noch nicht beglichen - trotzdem löschen (J/N) ?"
keys J
wait_for "Soll der offene Posten auch in VX-Auftrag gelöscht werden (J/N) ?"
keys J
wait_for "Salden-Reorganisationslauf"
expect_dbf "A-0001|K-7|100.00|100.00|OK|1
A-0002|K-8|107.00|107.00|OK|1" "$vx/SCHRIFT.DBF" AUFNR KUNDNR ENDPREIS BEZSUMME AUFSTAT OK
[ -z "$(dbf "$ydir/OFFPOST.DBF" KONTONR)" ] || fail "open items left: $(dbf "$ydir/OFFPOST.DBF" KONTONR)"
[ "$(dbf "$ydir/BUCHEN.DBF" KONTONR | wc -l)" = 4 ] || fail "the payments' lines must stay"
[ "$(cd "$vx" && md5sum ./*.NTX)" = "$indexes_before" ] || fail "VX-Auftrag's index files changed"
keys Escape
wait_at 1 2 "<PFEILE>/<RETURN>=Auswahl"
e2e_quit
