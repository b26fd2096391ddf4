#!/usr/bin/env bash
# `vxkbr --install` outside the source tree: the program installed with
# `cmake --install` under a prefix of its own, and a copy of the program in
# a directory of its own, each started from an unrelated working directory,
# write a complete program directory with the documents.
set -euo pipefail

source "$(dirname "$0")/lib_tmux.bash"
e2e_init "$1" inst

build="$(dirname "$bin")"
cmake --install "$build" --prefix "$work/usr" >"$work/install.log" 2>&1 ||
  fail "cmake --install: $(cat "$work/install.log")"
[ -x "$work/usr/bin/vxkbr" ] || fail "no installed program"
[ -f "$work/usr/share/vxkbr/templates/PARAM01.txt" ] || fail "no installed templates"
[ -f "$work/usr/share/vxkbr/templates/docs/DOK.TXT" ] || fail "no installed documents"

mkdir -p "$work/elsewhere/build-other" "$work/cwd"
cp "$bin" "$work/elsewhere/build-other/vxkbr"

for exe in "$work/usr/bin/vxkbr" "$work/elsewhere/build-other/vxkbr"; do
  target="$work/prog-$(basename "$(dirname "$exe")")"
  (cd "$work/cwd" && "$exe" --install "$target") >"$work/out" 2>"$work/err" ||
    fail "$exe --install: $(cat "$work/err")"
  for f in PARAM01.DBF MANDANT.DBF KR.DBF STEUER.DBF HILFE.DBF DOK.TXT; do
    [ -f "$target/$f" ] || fail "$exe --install wrote no $f"
  done
done
echo "e2e install: ok"
