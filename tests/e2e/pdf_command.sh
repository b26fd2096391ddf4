#!/usr/bin/env bash
# vxkbr --pdf: a spool file with the test printer's sequences, rendered in
# a program directory (its settings name the sequences), read back with
# pdftotext; missing and unwritable files give a message and exit code 1.
set -euo pipefail

source "$(dirname "$0")/lib_tmux.bash"
e2e_init "$1" pdf

command -v pdftotext >/dev/null || fail "pdftotext (poppler-utils) is missing"
"$bin" --install "$work/prog" >/dev/null
cd "$work/prog"
# Init, bold on, a rule of box characters (cp437 196), bold off, condensed,
# a form feed to page two, and a report's end.
printf '\x1b@\x1bE Erfolgsrechnung \xc4\xc4\xc4\x1bF\r\n\x1bx\x00\x0fSchmal\x12\r\n\x0c\rSeite zwei \x84\x94\x81\r\n\x0c\r' >spool.prn
"$bin" --pdf spool.prn out.pdf >"$work/out" 2>"$work/err" || fail "--pdf failed: $(cat "$work/err")"
grep -q "out.pdf: 2 Seiten" "$work/out" || fail "page count: $(cat "$work/out")"
pdftotext -layout out.pdf "$work/text"
grep -q "Erfolgsrechnung ───" "$work/text" || fail "page one: $(cat "$work/text")"
grep -q "^Schmal" "$work/text" || fail "the condensed line: $(cat "$work/text")"
grep -q "Seite zwei äöü" "$work/text" || fail "page two: $(cat "$work/text")"
if grep -q "x" <(grep Schmal "$work/text"); then fail "a sequence was printed as text"; fi

set +e
"$bin" --pdf fehlt.prn out2.pdf 2>"$work/err"
rc=$?
set -e
[ "$rc" = 1 ] || fail "a missing spool file gave $rc"
grep -q "lässt sich nicht lesen" "$work/err" || fail "no message: $(cat "$work/err")"
[ ! -e out2.pdf ] || fail "a PDF was left for a missing spool file"
echo ok
