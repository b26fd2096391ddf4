# Helpers for the end-to-end scripts: the real binary runs in a detached
# tmux session of 80x25 cells, keys go in with send-keys, the screen comes
# back with capture-pane. Sourced, not run: ctest starts only the *.sh files.
#
#   source "$(dirname "$0")/lib_tmux.bash"
#   e2e_init "$1" name      binary path, session name
#   e2e_install             fresh program directory in $prog
#   e2e_start               program started in $prog, notice answered
#
# Every wait polls at most 30 s; a failed check prints the screen and ends
# the script with 1.

export LC_ALL=C.UTF-8

e2e_init() {
  bin="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
  work="$(mktemp -d)"
  prog="$work/prog"
  sock="vxkbr-e2e-$2-$$"
  year="$(date +%Y)"
  yy="${year:2:2}"
  trap e2e_cleanup EXIT
  printf 'set -g status off\nset -g escape-time 0\n' >"$work/tmux.conf"
}

e2e_cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}

screen() { tmux -L "$sock" capture-pane -p -t e2e 2>/dev/null; }

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  screen >&2 || true
  exit 1
}

# An Escape is followed by a pause: the program reads Esc and a key that
# comes within 30 ms as Alt+key, and a loaded machine may deliver both at
# once when they are sent one right after the other.
keys() {
  tmux -L "$sock" send-keys -t e2e "$@"
  case " $* " in *" Escape "*) sleep 0.3 ;; esac
}

# Types the text literally (umlauts included), without a Return.
typ() { tmux -L "$sock" send-keys -t e2e -l -- "$1"; }

# The cells of screen row $1 from column $2 on, $3 cells wide (rows and
# columns count from 0, like the program's own).
cells() {
  local line
  line="$(screen | sed -n "$(($1 + 1))p")"
  line="$line$(printf '%80s' '')"
  printf '%s' "${line:$2:$3}"
}

# Waits until the screen shows the text somewhere.
wait_for() {
  for _ in $(seq 1 300); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  fail "screen does not show: $1"
}

# Waits until the text stands at row $1, column $2.
wait_at() {
  for _ in $(seq 1 300); do
    [ "$(cells "$1" "$2" "${#3}")" = "$3" ] && return 0
    sleep 0.1
  done
  fail "row $1 column $2 shows '$(cells "$1" "$2" "${#3}")', expected '$3'"
}

cursor() { tmux -L "$sock" display -p -t e2e '#{cursor_y} #{cursor_x}'; }

# Waits until the cursor stands at row $1, column $2: the program has taken
# the keys before and waits in the field there.
wait_cursor() {
  for _ in $(seq 1 300); do
    [ "$(cursor)" = "$1 $2" ] && return 0
    sleep 0.1
  done
  fail "cursor at $(cursor), expected $1 $2"
}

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
  for _ in $(seq 1 300); do
    [ -s "$work/rc" ] && break
    sleep 0.1
  done
  [ -s "$work/rc" ] || fail "program did not end"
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
dbf() {
  local file="$1"
  shift
  /usr/bin/python3 - "$file" "$@" <<'EOF' || fail "cannot read $file"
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
expect_dbf() {
  local want="$1" file="$2"
  shift 2
  local got
  got="$(dbf "$file" "$@")"
  [ "$got" = "$want" ] || fail "$(basename "$file") ($*):
--- got ---
$got
--- expected ---
$want"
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
