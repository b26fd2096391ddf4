#!/usr/bin/env bash
# The real program killed (SIGKILL) at random moments while it saves a new
# booking, a change or a deletion, most of them within milliseconds after
# the confirming key. After each kill the program is started again and the
# booking list opened (entering the year repairs what the kill left); then
# every balance of the chart and every VAT statistic must equal a fresh
# rebuild from the journal, the journal's header count must agree with its
# body, no document number may stand twice, no blank line may be live and
# no undo log may be left.
#
# KILL_RUNS sets the number of kills (default 8, which stays under a
# minute; the record run uses 200 or more). KILL_SEED makes a run
# repeatable. The figures are printed at the end.
set -euo pipefail
source "$(dirname "$0")/lib_tmux.bash"
e2e_init "$1" kill

runs="${KILL_RUNS:-8}"
RANDOM="${KILL_SEED:-$$}"
"$bin" --demo "$prog" --bookings 40 >/dev/null || fail "--demo $prog"
ydir="$(ls -d "$prog"/01/*/ | head -1)"
ydir="${ydir%/}"

cat >"$work/check.py" <<'EOF'
# The year against a rebuild from its journal; prints one line per
# difference and ends with 1 when there is one.
import collections, os, struct, sys, dbfread

ydir = sys.argv[1]
problems = []

def path(name):
    for f in os.listdir(ydir):
        if f.upper() == name:
            return os.path.join(ydir, f)
    raise SystemExit("missing " + name)

def cents(v):
    return 0 if v is None else int(round(v * 100))

# Header count and body of the journal agree.
with open(path("BUCHEN.DBF"), "rb") as f:
    raw = f.read()
count, hlen, rlen = struct.unpack("<IHH", raw[4:12])
body = len(raw) - hlen
if body // rlen != count:
    problems.append("journal: header counts %d records, body holds %d" % (count, body // rlen))
for r in range(min(count, body // rlen)):
    rec = raw[hlen + r * rlen: hlen + (r + 1) * rlen]
    if rec[:1] == b" " and rec[1:].strip(b" ") == b"":
        problems.append("journal: record %d is live and blank" % (r + 1))
if os.path.exists(os.path.join(ydir, "BUCHEN.LOG")):
    problems.append("undo log left behind")

chart_file = [f for f in os.listdir(ydir) if f.upper().startswith("DATEV") and f.upper().endswith(".DBF")][0]
chart = list(dbfread.DBF(os.path.join(ydir, chart_file), encoding="cp437"))
kind = {c["KONTONR"].strip(): c["ART"] for c in chart}
input_tax = chart[0]["KONTONR"].strip()
saldo = collections.defaultdict(lambda: [0] * 12)
opening = {}
stats = collections.defaultdict(lambda: {k: [0] * 12 for k in ("VST", "UST", "EINK", "VERK")})
documents = collections.Counter()
for b in dbfread.DBF(path("BUCHEN.DBF"), encoding="cp437"):
    acct = (b["KONTONR"] or "").strip()
    beleg = (b["BELEG"] or "").strip()
    text = (b["TEXT"] or "").strip()
    gegen = (b["GEGEN"] or "").strip()
    if text == "Anfangsbestands-Buchung" and acct in kind:
        opening[acct] = cents(b["BETRAG"])
    if b["DATUM"] is None:
        continue
    m = b["DATUM"].month - 1
    net = cents(b["BETRAG_N"])
    if beleg not in ("-- AB --", "\u2500\u2500 AB \u2500\u2500") and acct in kind:
        saldo[acct][m] += net
        if gegen in kind and kind[gegen] == "G":
            saldo[gegen][m] += net if kind[acct] == "E" else -net
    if not beleg:
        continue
    documents[beleg] += 1
    code = int(float((b["STEUERSATZ"] or "0").strip() or 0))
    income = kind.get(acct) == "E"
    if code != 0:
        s = stats[code]
        s["VERK" if income else "EINK"][m] += cents(b["BETRAG"])
        s["UST" if income else "VST"][m] += cents(b["BETRAG_S"])
    elif acct == input_tax:
        stats[2]["VST"][m] += cents(b["BETRAG"])

for beleg, n in documents.items():
    if n > 1 and beleg not in ("-- AB --",):
        problems.append("document number %s stands %d times" % (beleg, n))

for c in chart:
    acct = c["KONTONR"].strip()
    ab = [opening.get(acct, 0)]
    for m in range(12):
        ab.append(ab[-1] + saldo[acct][m])
    want = {"SALDO%d" % (m + 1): saldo[acct][m] for m in range(12)}
    want.update({"AB%d" % (m + 1): ab[m] for m in range(13)})
    want["UMSATZ"] = sum(saldo[acct])
    want["EB"] = ab[0] + want["UMSATZ"]
    for field, value in want.items():
        if cents(c[field]) != value:
            problems.append("%s %s: stored %.2f, journal %.2f" % (acct, field, cents(c[field]) / 100, value / 100))

seen = set()
for s in dbfread.DBF(path("MAND_ST.DBF"), encoding="cp437"):
    code = int(float((s["MATCH"] or "0").strip() or 0))
    if code in seen:
        continue
    seen.add(code)
    for k in ("VST", "UST", "EINK", "VERK"):
        for m in range(12):
            if cents(s["%s%d" % (k, m + 1)]) != stats[code][k][m]:
                problems.append("code %d %s%d: stored %.2f, journal %.2f" % (code, k, m + 1, cents(s["%s%d" % (k, m + 1)]) / 100, stats[code][k][m] / 100))

for p in problems:
    print(p)
sys.exit(1 if problems else 0)
EOF

program_pid() {
  local pane
  pane="$(tmux -L "$sock" display -p -t e2e '#{pane_pid}' 2>/dev/null)" || return 1
  ps -o pid= -o comm= --ppid "$pane" | awk -v name="$(basename "$bin" | cut -c1-15)" '$2 == name { print $1 }'
}

# Waits until process $1 (may be empty) has ended: a second copy of the
# program is refused while the first still holds its files.
gone() {
  [ -n "$1" ] || return 0
  poll dead "$1" || fail "the killed program $1 does not end"
}
dead() { ! kill -0 "$1" 2>/dev/null; }

# The booking list of the year stands with its menu open.
list_with_menu() {
  local s
  s="$(screen)"
  grep -qF "Datum  Beleg" <<<"$s" && grep -qF "Neue Geschäftsbuchung erfassen" <<<"$s"
}
# The start: the data-safety notice or the main menu.
started() { shows "ACHTUNG!  Wichtiger Hinweis:" || stands_at 1 2 "<PFEILE>/<RETURN>=Auswahl"; }
# Entering the year: a notice of a repair or the list with its menu.
entered() { shows_repair || list_with_menu; }
shows_repair() { screen | grep -qE "zurückgenommen|leere Buchungszeile"; }
changed() { [ "$(screen)" != "$1" ]; }

# Starts the program, chooses the client and opens the booking list of the
# year; a notice of a repair is counted and confirmed.
repaired=0
enter_list() {
  local old shot
  old="$(program_pid)" || true
  tmux -L "$sock" kill-session -t e2e 2>/dev/null || true
  gone "$old"
  rm -f "$work/rc"
  e2e_launch "$prog"
  poll started || fail "the program does not start"
  if shows "ACHTUNG!  Wichtiger Hinweis:"; then
    keys J
    wait_gone "ACHTUNG!  Wichtiger Hinweis:"
  fi
  wait_at 1 2 "<PFEILE>/<RETURN>=Auswahl"
  keys m
  wait_for "Mandanten wählen"
  keys Enter
  wait_for "Mandant:  01  ->"
  keys b
  wait_for "Salden-Reorganisationslauf"
  keys Enter
  for _ in 1 2 3 4; do
    poll entered || fail "booking list not shown"
    shows_repair || return 0
    repaired=$((repaired + 1))
    shot="$(screen)"
    keys x
    poll changed "$shot" || fail "the notice of the repair stays"
  done
  fail "more notices of repairs than there can be"
}

# Waits until the cursor is at row $1 column $2 or, on another path (a
# refusal, a window of another kind of line), gives up after a few seconds
# and returns 1: the kill comes anyway, the run goes on.
soft_cursor() {
  local end=$((SECONDS + 5))
  until cursor_at "$1" "$2"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.05
  done
}
# The same for the calculation window at the end of the entry.
soft_sums() {
  local end=$((SECONDS + 5))
  until stands_at 18 35 "Nettobetrag"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.05
  done
}

amount() { printf '%d,%02d' $((RANDOM % 900 + 1)) $((RANDOM % 100)); }

new_booking() {
  local accounts=(4930 8400 4210 4920 8400 1000) codes=(1 1 1 2 0 0)
  local i=$((RANDOM % ${#accounts[@]}))
  keys Enter
  soft_cursor 10 23 || return 0
  field "${accounts[$i]}"
  soft_cursor 11 23 || return 0
  keys Enter
  soft_cursor 12 23 || return 0
  keys Enter
  soft_cursor 13 23 || return 0
  field "Kill $i"
  soft_cursor 14 23 || return 0
  field "$(amount)"
  if [ "${accounts[$i]}" != 1000 ]; then
    soft_cursor 15 23 || return 0
    field "${codes[$i]}"
  fi
  soft_cursor 16 23 || return 0
  field 1200
  soft_sums || return 0
  keys Enter  # the calculation window
}

# What a line of the list brings when the menu's entry is taken: the mask
# of the change, the question of the deletion, or a refusal.
refused() { screen | grep -qE "ACHTUNG|nicht geändert|nicht gelöscht|Anlage-Verwaltung|Anfangsbest"; }
opened() { refused || cursor_at 10 23 || shows "wirklich löschen"; }
menu_closed() { stands_at 1 2 "<PFEILTASTEN>=Auswahl  <RETURN>=Weitere Bearbeitung"; }

# Moves up a few lines of the list and opens the menu's entry $1 (2 change,
# 3 delete); a tax line or another line that cannot be changed is refused,
# and a line further up is tried.
pick() {
  local shot
  keys Escape
  wait_at 1 2 "<PFEILTASTEN>=Auswahl  <RETURN>=Weitere Bearbeitung"
  for _ in 1 2 3 4; do
    for _ in $(seq 0 $((RANDOM % 5))); do keys Up; done
    keys Enter
    wait_for "Neue Geschäftsbuchung erfassen"
    for _ in $(seq 2 "$1"); do keys Down; done
    keys Enter
    poll opened || fail "the list's menu entry $1 brings nothing"
    refused || return 0
    shot="$(screen)"
    keys x
    poll changed "$shot" || fail "the refusal stays"
    poll menu_closed_or_open || fail "neither the list nor its menu after the refusal"
    menu_closed || keys Escape
    wait_at 1 2 "<PFEILTASTEN>=Auswahl  <RETURN>=Weitere Bearbeitung"
  done
  return 1
}
menu_closed_or_open() { menu_closed || shows "Neue Geschäftsbuchung erfassen"; }

change_booking() {
  pick 2 || return 0
  soft_cursor 10 23 || return 0
  keys Enter
  soft_cursor 11 23 || return 0
  keys Enter
  soft_cursor 12 23 || return 0
  keys Enter
  soft_cursor 13 23 || return 0
  keys Enter
  soft_cursor 14 23 || return 0
  field "$(amount)"
  soft_cursor 15 23 && keys Enter
  soft_cursor 16 23 || return 0
  keys Enter
  soft_sums || return 0
  keys Enter  # the calculation window
  poll shows "Änderungen übernehmen" || fail "the change is not offered for saving"
  keys J
}

delete_booking() {
  pick 3 || return 0
  wait_for "wirklich löschen"
  keys J
}

differences=0
kills=0
start=$(date +%s)
for run in $(seq 1 "$runs"); do
  enter_list
  if ! /usr/bin/python3 "$work/check.py" "$ydir" >"$work/diff" 2>&1; then
    differences=$((differences + $(wc -l <"$work/diff")))
    echo "run $run: differences after the restart:" >&2
    cat "$work/diff" >&2
  fi
  case $((RANDOM % 3)) in
    0) new_booking ;;
    1) change_booking ;;
    2) delete_booking ;;
  esac
  # Most kills fall into the save itself, the others anywhere after it.
  if [ $((RANDOM % 4)) -eq 0 ]; then
    sleep "0.$((RANDOM % 700 + 200))"
  else
    sleep "$(printf '0.%03d' $((RANDOM % 160)))"
  fi
  pid="$(program_pid)" || true
  if [ -n "$pid" ]; then
    kill -KILL "$pid"
    kills=$((kills + 1))
    gone "$pid"
  fi
done
enter_list
/usr/bin/python3 "$work/check.py" "$ydir" >"$work/diff" 2>&1 ||
  differences=$((differences + $(wc -l <"$work/diff")))
lines="$(dbf "$ydir/BUCHEN.DBF" BELEG | wc -l)"
echo "kill test: $runs runs, $kills kills, $repaired repairs on entering the year," \
  "$lines live journal lines, $differences differences, $(($(date +%s) - start)) s"
[ "$kills" -gt 0 ] || fail "the program was never found to be killed"
[ "$differences" -eq 0 ] || fail "$differences differences between the stored balances and the journal"
