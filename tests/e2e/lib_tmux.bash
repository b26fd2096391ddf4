# Helpers for the end-to-end scripts: the real binary runs in a detached
# tmux session of 80x25 cells, keys go in with send-keys, the screen comes
# back with capture-pane. Sourced, not run: ctest starts only the *.sh files.
#
#   source "$(dirname "$0")/lib_tmux.bash"
#   e2e_init "$1" name      binary path, session name
#   e2e_install             fresh program directory in $prog
#   e2e_start               program started in $prog, notice answered
#
# The waits ask for a state of the program's screen, never for a time: a
# key goes in once the screen shows the state it belongs to, and the next
# wait looks for what only that key brings. Every wait gives up after
# E2E_WAIT seconds (default 120; it costs nothing while the program is
# fast); a failed check prints the screen, the cursor, the last keys sent
# and the program's error output, and ends the script with 1.

export LC_ALL=C.UTF-8
wait_s="${E2E_WAIT:-120}"

e2e_init() {
  bin="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
  work="$(mktemp -d)"
  prog="$work/prog"
  sock="vxkbr-e2e-$2-$$"
  year="$(date +%Y)"
  yy="${year:2:2}"
  trap e2e_cleanup EXIT
  : >"$work/trail"
  printf 'set -g status off\nset -g escape-time 0\n' >"$work/tmux.conf"
}

e2e_cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$sock"
  rm -rf "$work"
}

screen() { tmux -L "$sock" capture-pane -p -t e2e 2>/dev/null; }

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen (cursor at $(cursor 2>/dev/null)) ---" >&2
  screen >&2 || true
  echo "--- last keys sent ---" >&2
  tail -n 12 "$work/trail" >&2 2>/dev/null || true
  if [ -s "$work/stderr" ]; then
    echo "--- error output of the program ---" >&2
    tail -n 20 "$work/stderr" >&2
  fi
  exit 1
}

# The keys as `tmux send-keys` names them. A lone Escape goes in together
# with a focus report (ESC [ I) right behind it, in one write: the program
# reads an Esc followed at once by a letter as Alt+letter, and when it is
# held up (a loaded machine) the next key could reach it together with the
# Esc. The report closes the Esc off whatever follows, and the program
# skips it like any report it did not ask for.
keys() {
  local k batch=()
  for k in "$@"; do
    if [ "$k" = Escape ]; then
      [ ${#batch[@]} -eq 0 ] || tmux -L "$sock" send-keys -t e2e "${batch[@]}"
      batch=()
      tmux -L "$sock" send-keys -t e2e -H 1b 1b 5b 49
    else
      batch+=("$k")
    fi
  done
  [ ${#batch[@]} -eq 0 ] || tmux -L "$sock" send-keys -t e2e "${batch[@]}"
  echo "keys $*" >>"$work/trail"
}

# Types the text literally (umlauts included), without a Return.
typ() {
  tmux -L "$sock" send-keys -t e2e -l -- "$1"
  echo "text $1" >>"$work/trail"
}

# The cells of screen row $1 from column $2 on, $3 cells wide (rows and
# columns count from 0, like the program's own).
cells() {
  local line
  line="$(screen | sed -n "$(($1 + 1))p")"
  line="$line$(printf '%80s' '')"
  printf '%s' "${line:$2:$3}"
}

# Polls the condition (a command) until it holds or the time is up.
poll() {
  local end=$((SECONDS + wait_s))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.05
  done
}

shows() { screen | grep -qF -- "$1"; }
shows_not() { ! shows "$1"; }
stands_at() { [ "$(cells "$1" "$2" "${#3}")" = "$3" ]; }
cursor_at() { [ "$(cursor)" = "$1 $2" ]; }

# Waits until the screen shows the text somewhere.
wait_for() { poll shows "$1" || fail "screen does not show: $1"; }

# Waits until the text is gone from the screen (a window closed).
wait_gone() { poll shows_not "$1" || fail "screen still shows: $1"; }

# Waits until the text stands at row $1, column $2.
wait_at() {
  poll stands_at "$1" "$2" "$3" ||
    fail "row $1 column $2 shows '$(cells "$1" "$2" "${#3}")', expected '$3'"
}

cursor() { tmux -L "$sock" display -p -t e2e '#{cursor_y} #{cursor_x}'; }

# Waits until the cursor stands at row $1, column $2: the program has taken
# the keys before and waits in the field there.
wait_cursor() { poll cursor_at "$1" "$2" || fail "cursor at $(cursor), expected $1 $2"; }

# Waits until file $1 exists and is not empty.
wait_file() { poll test -s "$1" || fail "no file $1"; }

# Types the text into the field and confirms it with Return.
field() {
  [ -n "$1" ] && typ "$1"
  keys Enter
}

e2e_install() {
  "$bin" --install "$prog" >/dev/null || fail "--install $prog"
}

# Starts the program in the program directory and answers the data-safety
# notice; returns when the main menu waits.
e2e_start() {
  e2e_launch "$prog"
  wait_for "ACHTUNG!  Wichtiger Hinweis:"
  keys J
  wait_at 24 35 "Hauptmen"
  wait_at 1 2 "<PFEILE>/<RETURN>=Auswahl"
}

# Starts the program in directory $1 in the tmux session; its exit code
# goes to $work/rc, its error output to $work/stderr.
e2e_launch() {
  tmux -L "$sock" -f "$work/tmux.conf" new-session -d -s e2e -x 80 -y 25 \
    "cd '$1' && TERM=xterm-256color '$bin' 2>'$work/stderr'; echo \$? >'$work/rc'; sleep 60"
}

# Waits until the program has ended and checks its exit code against $1.
e2e_expect_exit() {
  poll test -s "$work/rc" || fail "program did not end"
  [ "$(cat "$work/rc")" = "$1" ] || fail "exit code $(cat "$work/rc"): $(cat "$work/stderr")"
}

# Esc on the bar, J to the question; the program must end with exit code 0.
e2e_quit() {
  keys Escape
  wait_for "Programm wirklich verlassen (J/N)?"
  keys J
  e2e_expect_exit 0
}

# Prints the records of a DBF table, one line each: the fields named in
# $2.. joined by "|", numbers with two decimals (blank ones as zero),
# deleted records skipped.
dbf() { dbf_read "$@" || fail "cannot read $1"; }

# The same, without failing: 1 when the table cannot be read (yet).
dbf_read() {
  local file="$1"
  shift
  /usr/bin/python3 - "$file" "$@" <<'EOF'
import sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding="cp437", char_decode_errors="strict")
numeric = {f.name for f in t.fields if f.type in "NF"}
for r in t:
    out = []
    for f in sys.argv[2:]:
        v = r[f]
        if f in numeric and v is None:
            v = 0  # a blank number field reads as zero
        if isinstance(v, float) or isinstance(v, int):
            out.append("%.2f" % v)
        elif v is None:
            out.append("")
        else:
            out.append(str(v).strip())
    print("|".join(out))
EOF
}

# Checks that the table prints exactly the expected lines (same order).
# The table is read again until it does: the screen the script waited for
# may already stand while the program is still writing.
expect_dbf() {
  local want="$1" file="$2"
  shift 2
  local got end=$((SECONDS + wait_s))
  until got="$(dbf_read "$file" "$@" 2>"$work/dbf_error")" && [ "$got" = "$want" ]; do
    [ "$SECONDS" -lt "$end" ] || fail "$(basename "$file") ($*):
--- got ---
$got$(cat "$work/dbf_error")
--- expected ---
$want"
    sleep 0.1
  done
}

# From the main menu: the year list of the first client, the year after $1
# made as $2 with the balances carried over, and back to the main menu.
carry_over() {
  keys m
  wait_for "Mandanten bearbeiten"
  keys b
  wait_at 24 30 "Mandanten bearbeiten"
  keys Enter
  wait_for "Jahrgänge bearbeiten"
  keys j
  wait_for "$1 -> DATEV-03"
  keys Enter
  wait_for "Jahrgang neu anlegen"
  keys Enter
  wait_for "Wollen Sie den Kontenrahmen mit den Beständen übernehmen (J/N) ?"
  keys J
  wait_for "$2 -> DATEV-03"
  keys Escape
  wait_at 24 30 "Mandanten bearbeiten"
  keys Escape
  wait_at 1 2 "<PFEILE>/<RETURN>=Auswahl"
}

german_month() {
  local names=(Januar Februar "März" April Mai Juni Juli August September Oktober November Dezember)
  echo "${names[$((10#$(date +%m) - 1))]}"
}

# The first client and its first year with the chart DATEV-03, made through
# "Mandanten/Jahrgänge" -> "Mandanten bearbeiten" as a new user does it.
e2e_create_client() {
  keys m
  wait_for "Mandanten bearbeiten"
  keys b
  wait_for "Es sind noch keine Mandanten vorhanden - Anlegen (J/N) ?"
  keys J
  wait_for "Geben Sie die Daten des neuen Mandanten ein - <ESC>=Ende"
  wait_at 24 30 "Mandant neu anlegen"
  wait_cursor 14 14
  field 1
  wait_cursor 17 14
  field "Müller Büroservice"
  wait_cursor 18 14
  field "Hauptstraße 5"
  wait_cursor 19 14
  field 80331
  wait_cursor 20 14
  field "München"
  wait_cursor 21 14
  field "089 123456"
  wait_cursor 17 53
  field "PF 1234"
  wait_cursor 18 53
  field "089 654321"
  wait_cursor 19 53
  field "Stadtsparkasse"
  wait_cursor 20 53
  field 70150000
  wait_cursor 21 53
  field 4711
  wait_cursor 14 14
  keys Escape
  wait_for "Eingaben sichern? (J/N)"
  keys J
  wait_at 5 1 " 01  Müller Büroservice         Hauptstraße 5         München"
  wait_at 24 30 "Mandanten bearbeiten"

  # The client's menu, "Jahrgänge bearbeiten", a first year of the working
  # date's year with the chart DATEV-03.
  keys Enter
  wait_for "Jahrgänge bearbeiten"
  keys j
  wait_for "Noch keine Jahrg"
  keys J
  wait_for "Bitte geben Sie den neuen Jahrgang ein - <ESC>=Ende"
  wait_at 14 16 " -> Jahrgang: $year"
  wait_cursor 14 30
  keys Enter
  wait_for "Bitte wählen Sie einen Kontenrahmen  <ESC>=Ende"
  wait_for "Kontenrahmen"
  wait_for "DATEV-03"
  keys Enter
  wait_for "$year -> DATEV-03"
  wait_at 24 30 "Jahrgänge bearbeiten"
  keys Escape
  wait_at 24 30 "Mandanten bearbeiten"
  keys Escape
  wait_at 24 35 "Hauptmen"
}

# "Mandanten/Jahrgänge" -> "Mandanten wählen": the only client is taken at
# once and its header block stands below the menu bar.
e2e_choose_client() {
  keys m
  wait_for "Mandanten wählen"
  keys Enter
  wait_at 24 22 "Mandant:  01  ->  Müller Büroservice"
  wait_at 4 2 "Müller Büroservice"
  wait_at 5 2 "Hauptstraße 5"
  wait_at 5 52 "Monat ......: $(german_month)"
  wait_at 6 2 "80331 München"
  wait_at 6 52 "Kalenderjahr: $year"
  wait_at 7 0 "╞══════════"
}
