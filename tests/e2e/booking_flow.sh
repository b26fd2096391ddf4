#!/usr/bin/env bash
# A month of a small business booked through the real program under tmux:
# the first client and year as in the master flow, then "Buchen" ->
# "Geschäftsbuchungen" with an income at 19 %, a cash payment the empty
# cash account refuses, an expense at 19 %, one at 7 % and one without tax;
# the booking list, the balances in "Kontenrahmen bearbeiten", Esc and J.
# On disk: the journal's main and tax lines, the chart's monthly fields
# against the journal, the VAT statistics and the document counter.
set -euo pipefail
source "$(dirname "$0")/lib_tmux.bash"
e2e_init "$1" booking

e2e_install
e2e_start
e2e_create_client
e2e_choose_client
ydir="$prog/01/$year"

# The counter of a new year holds the last number used; every saved booking
# takes the next one, written with zeros to eight digits.
counter="$(dbf "$ydir/NUMMER.DBF" ZAEHLER)"
counter="${counter%.00}"
beleg() { printf '%08d' $((counter + $1)); }

keys b
wait_for "Salden-Reorganisationslauf"
keys Enter
wait_for "Es sind noch keine Buchungen vorhanden - Buchen (J/N) ?"
wait_at 24 2 "Geschäftsbuchungen │ <ALT>+<B>=Brutto  <ALT>+<N>=Netto  │ Buchungsart: Brutto"
keys J
wait_at 7 2 "Datum  Beleg     Konto  Buchungs-Text                    Betrag     Geldkto"
wait_cursor 10 23
wait_at 1 3 "<RETURN>=Liste  <F2>=Buchungstexte  <F8>=Beleg-1  <F9>=Beleg+1  <ESC>=Ende"
wait_at 10 8 " Konto ....... "
wait_at 16 8 " Geldkonto ... "

# One booking through the mask: account, date (day and month, the year of
# the working date), the proposed document number, text, gross amount, tax
# code, money account; the tax window shows gross, tax and net (with F3 to
# change the tax when there is one), Return
# takes it, and the next booking's mask opens at once.
# Arguments: account, its name, day.month, text, amount (typed with a
# decimal comma, or whole), code, tax label,
# tax, net, document number expected.
book() {
  wait_cursor 10 23
  field "$1"
  wait_at 10 30 "$2"
  wait_cursor 11 23
  typ "${3//./}$yy"
  wait_at 11 23 "$3.$yy"
  keys Enter
  wait_at 12 23 "${10}"
  wait_cursor 12 23
  keys Enter
  wait_cursor 13 23
  field "$4"
  wait_cursor 14 23
  field "$5"
  local shown="$5"
  [[ "$shown" == *,* ]] || shown="$shown,00"
  wait_at 14 23 "$shown"
  wait_cursor 15 23
  field "$6"
  wait_cursor 16 23
  field 1200
  wait_at 16 30 "Ban"
  [ "$8" = 0.00 ] || wait_for "<F3>=Steuerbetrag ändern  <RETURN>=Steuerbetrag ok!"
  wait_at 15 35 "Bruttobetrag"
  wait_at 15 52 "$(printf '%14s' "${shown/,/.}") EUR"
  wait_at 16 35 "$7"
  wait_at 16 52 "$(printf '%14s' "$8")"
  wait_at 18 35 "Nettobetrag"
  wait_at 18 52 "$(printf '%14s' "$9") EUR"
  keys Enter
  wait_cursor 10 23
  wait_at 10 23 "      "
  wait_at 13 23 "                    "
}

book 8400 "Erlöse 19 % USt" 03.03 "Rechnung Kunde Maier" 1190 1 "- Umsatzsteuer" 190.00 1000.00 "$(beleg 1)"

# Postage paid in cash: the cash account holds nothing and may not go
# below zero, so the whole booking is refused and no number is used up.
field 4910
wait_at 10 30 "Porto"
wait_cursor 11 23
typ "0403$yy"
keys Enter
wait_at 12 23 "$(beleg 2)"
keys Enter
wait_cursor 13 23
field "Briefmarken"
wait_cursor 14 23
field 10
wait_cursor 15 23
field 1
wait_cursor 16 23
field 1000
wait_for "Diese Buchung ist nicht möglich, da auf dem Konto"
wait_for "kein negativer Betrag verbucht werden darf."
keys x
wait_for "Neue Geschäftsbuchung erfassen"
wait_for "Suchbegriff definieren"
keys Enter

book 4930 "Bürobedarf" 05.03 "Druckerpapier" 119 1 "- Vorsteuer" 19.00 100.00 "$(beleg 2)"
book 4940 "Zeitschriften, Bücher" 10.03 "Fachbuch Steuerrecht" 107 2 "- Vorsteuer" 7.00 100.00 "$(beleg 3)"
book 4360 "Versicherungen" 15.03 "Betriebshaftpflicht" "49,90" 0 "- Vorsteuer" 0.00 49.90 "$(beleg 4)"

# Esc in the empty mask of the next booking: the menu; Esc: the list with
# the main lines (net amount, kind of the account) and the tax lines.
keys Escape
wait_for "Neue Geschäftsbuchung erfassen"
keys Escape
wait_at 1 2 "<PFEILTASTEN>=Auswahl  <RETURN>=Weitere Bearbeitung"
lines=(
  "03.03  $(beleg 1)  8400   Rechnung Kunde Maier             1000.00  E   1200"
  "03.03            171    + 19.00 % USt                     190.00  E   1200"
  "05.03  $(beleg 2)  4930   Druckerpapier                     100.00  A   1200"
  "05.03            161    + 19.00 % VSt                      19.00  A   1200"
  "10.03  $(beleg 3)  4940   Fachbuch Steuerrecht              100.00  A   1200"
  "10.03            161    +  7.00 % VSt                       7.00  A   1200"
  "15.03  $(beleg 4)  4360   Betriebshaftpflicht                49.90  A   1200"
)
for i in "${!lines[@]}"; do wait_at $((9 + i)) 2 "${lines[$i]}"; done
wait_at 16 2 "                 "

# Back in the pull-down: "Kontenrahmen bearbeiten" shows the balances.
keys Escape
wait_for "Salden-Reorganisationslauf"
keys k
wait_at 24 28 "Kontenrahmen bearbeiten"
wait_for "1200      Bank                            G                 914.10 EUR"
wait_for "161       Vorsteuer                       A                  26.00 EUR"
wait_for "171       Umsatzsteuer                    E                 190.00 EUR"
wait_for "1000      Kasse                           G                   0.00 EUR"
# The accounts further down through "Konten-Suchfunktion".
find_account() {
  keys Enter
  wait_for "Konten-Suchfunktion"
  keys S
  wait_for "Bitte geben Sie die gesuchte Kontonummer ein !"
  wait_cursor 18 45
  field "$1"
  wait_for "$2"
}
find_account 4360 "4360      Versicherungen                  A                  49.90 EUR"
find_account 4930 "4930      Bürobedarf                      A                 100.00 EUR"
find_account 4940 "4940      Zeitschriften, Bücher           A                 100.00 EUR"
find_account 8400 "8400      Erlöse 19 % USt                 E                1000.00 EUR"
keys Escape
wait_for "Salden-Reorganisationslauf"
keys Escape
wait_at 1 2 "<PFEILE>/<RETURN>=Auswahl"
e2e_quit

# The journal: each booking with tax is a main line and a tax line (tax
# account, no document number, text "+ rate % label", the tax as net).
d() { echo "$year-03-$1"; }
expect_dbf "8400|$(d 03)|$(beleg 1)|Rechnung Kunde Maier|1190.00|190.00|1000.00|1|1200
171|$(d 03)||+ 19.00 % USt|0.00|0.00|190.00||1200
4930|$(d 05)|$(beleg 2)|Druckerpapier|119.00|19.00|100.00|1|1200
161|$(d 05)||+ 19.00 % VSt|0.00|0.00|19.00||1200
4940|$(d 10)|$(beleg 3)|Fachbuch Steuerrecht|107.00|7.00|100.00|2|1200
161|$(d 10)||+  7.00 % VSt|0.00|0.00|7.00||1200
4360|$(d 15)|$(beleg 4)|Betriebshaftpflicht|49.90|0.00|49.90|0|1200" \
  "$ydir/BUCHEN.DBF" KONTONR DATUM BELEG TEXT BETRAG BETRAG_S BETRAG_N STEUERSATZ GEGEN

# The booked accounts of the year's chart.
booked="$(dbf "$ydir/DATEV-03.DBF" KONTONR SALDO3 AB4 AB12 EB UMSATZ GEBUCHT | grep -v '|0.00|0.00|0.00|0.00|0.00|$' || true)"
[ "$booked" = "161|26.00|26.00|26.00|26.00|26.00|*
171|190.00|190.00|190.00|190.00|190.00|*
1200|914.10|914.10|914.10|914.10|914.10|*
8400|1000.00|1000.00|1000.00|1000.00|1000.00|*
4360|49.90|49.90|49.90|49.90|49.90|*
4930|100.00|100.00|100.00|100.00|100.00|*
4940|100.00|100.00|100.00|100.00|100.00|*" ] || fail "booked accounts:
$booked"

# Every monthly field of every account against the journal: the booking
# account takes the net amount, the money account the gross amount (plus
# for income, minus otherwise), the tax account the tax; the month-opening
# balances carry the months forward.
/usr/bin/python3 - "$ydir" >&2 <<'EOF' || fail "chart does not match the journal"
import sys, dbfread
ydir = sys.argv[1]
# A blank number field reads as zero.
chart = [{k: (0.0 if v is None else v) for k, v in r.items()}
         for r in dbfread.DBF(ydir + "/DATEV-03.DBF", encoding="cp437")]
kind = {r["KONTONR"].strip(): r["ART"] for r in chart}
want = {}
def add(acct, month, amount):
    want.setdefault(acct.strip(), [0.0] * 13)[month] += amount
for b in dbfread.DBF(ydir + "/BUCHEN.DBF", encoding="cp437"):
    if not b["BELEG"].strip():
        continue
    m = b["DATUM"].month
    k = kind[b["KONTONR"].strip()]
    add(b["KONTONR"], m, b["BETRAG_N"])
    add(b["GEGEN"], m, b["BETRAG"] if k == "E" else -b["BETRAG"])
    if b["BETRAG_S"]:
        add(chart[1 if k == "E" else 0]["KONTONR"], m, b["BETRAG_S"])
bad = 0
for r in chart:
    s = want.get(r["KONTONR"].strip(), [0.0] * 13)
    ab = r["AB1"]
    for m in range(1, 13):
        if abs(r["SALDO%d" % m] - s[m]) > 0.004:
            print(r["KONTONR"], "SALDO%d" % m, r["SALDO%d" % m], "expected", s[m]); bad += 1
        if m < 12:
            ab += s[m]
            if abs(r["AB%d" % (m + 1)] - ab) > 0.004:
                print(r["KONTONR"], "AB%d" % (m + 1), r["AB%d" % (m + 1)], "expected", ab); bad += 1
    if abs(r["EB"] - sum(s)) > 0.004:
        print(r["KONTONR"], "EB", r["EB"], "expected", sum(s)); bad += 1
sys.exit(1 if bad else 0)
EOF

# VAT statistics: the record of code c is record c + 1.
vat="$(dbf "$ydir/MAND_ST.DBF" VST3 EINK3 UST3 VERK3 | sed -n 2,3p)"
[ "$vat" = "19.00|119.00|190.00|1190.00
7.00|107.00|0.00|0.00" ] || fail "MAND_ST.DBF codes 1 and 2: $vat"
[ -z "$(dbf "$ydir/MAND_ST.DBF" VST3 EINK3 UST3 VERK3 | sed '2,3d' | grep -v '^0.00|0.00|0.00|0.00$' || true)" ] ||
  fail "VAT statistics of other codes changed"
# The document counter: the four saved bookings, not the refused one.
expect_dbf "$(printf '%d.00' $((counter + 4)))" "$ydir/NUMMER.DBF" ZAEHLER
echo "e2e booking flow: ok"
