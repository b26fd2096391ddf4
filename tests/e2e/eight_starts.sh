#!/usr/bin/env bash
# Eight workstations of a network installation started at the same moment
# on a program directory whose master indexes are missing (a fresh
# installation): one of them shows the data-safety notice and rebuilds the
# indexes while the others wait, and then every one reaches the main menu
# and ends normally. On disk: the master indexes, and no workstation's
# error output.
set -euo pipefail
source "$(dirname "$0")/lib_tmux.bash"
e2e_init "$1" eight

e2e_install
touch "$prog/NETZWERK.KBR"
n=8

shot() { tmux -L "$sock" capture-pane -p -t "w$1" 2>/dev/null; }
for i in $(seq 1 $n); do
  tmux -L "$sock" -f "$work/tmux.conf" new-session -d -s "w$i" -x 80 -y 25 \
    "cd '$prog' && TERM=xterm-256color '$bin' 2>'$work/stderr$i'; echo \$? >'$work/rc$i'; sleep 60"
done

# Each workstation either shows the notice (answered with J) or goes on to
# the main menu by itself once the first is done.
notices=0
declare -A at_menu=() answered=()
end=$((SECONDS + wait_s))
while [ "$SECONDS" -lt "$end" ]; do
  for i in $(seq 1 $n); do
    [ -n "${at_menu[$i]:-}" ] && continue
    s="$(shot "$i")"
    if [ -z "${answered[$i]:-}" ] && grep -qF "ACHTUNG!  Wichtiger Hinweis:" <<<"$s"; then
      tmux -L "$sock" send-keys -t "w$i" J
      answered[$i]=1
      notices=$((notices + 1))
    fi
    if grep -qF "<PFEILE>/<RETURN>=Auswahl" <<<"$s" && grep -qF "Hauptmen" <<<"$s"; then
      at_menu[$i]=1
    fi
    if [ -s "$work/rc$i" ]; then
      echo "FAIL: workstation $i ended: rc $(cat "$work/rc$i"): $(cat "$work/stderr$i")" >&2
      shot "$i" >&2
      exit 1
    fi
  done
  [ "${#at_menu[@]}" = $n ] && break
  sleep 0.1
done
if [ "${#at_menu[@]}" != $n ]; then
  for i in $(seq 1 $n); do
    [ -n "${at_menu[$i]:-}" ] && continue
    echo "--- workstation $i ---" >&2
    shot "$i" >&2
  done
  echo "FAIL: ${#at_menu[@]} of $n workstations reached the main menu" >&2
  exit 1
fi
[ "$notices" = 1 ] || { echo "FAIL: $notices workstations showed the notice" >&2; exit 1; }

# Escape with the focus report behind it, as keys sends it.
for i in $(seq 1 $n); do
  tmux -L "$sock" send-keys -t "w$i" -H 1b 1b 5b 49
done
asks() { shot "$1" | grep -qF "Programm wirklich verlassen (J/N)?"; }
ended() { [ -s "$work/rc$1" ]; }
for i in $(seq 1 $n); do
  poll asks "$i" || { echo "FAIL: workstation $i does not ask before leaving" >&2; shot "$i" >&2; exit 1; }
  tmux -L "$sock" send-keys -t "w$i" J
done
for i in $(seq 1 $n); do
  poll ended "$i" || { echo "FAIL: workstation $i does not end" >&2; shot "$i" >&2; exit 1; }
  [ "$(cat "$work/rc$i")" = 0 ] ||
    { echo "FAIL: workstation $i: rc $(cat "$work/rc$i"): $(cat "$work/stderr$i")" >&2; exit 1; }
done
for f in KR.NTX NUMMER.NTX NAME.NTX JAHRNR.NTX JAHRNAME.NTX; do
  [ -f "$prog/$f" ] || { echo "FAIL: $f was not built" >&2; exit 1; }
done
