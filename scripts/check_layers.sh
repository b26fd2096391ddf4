#!/usr/bin/env bash
# Reads every quoted #include of the libraries against the table of allowed
# includes in doc/architecture.md and fails on each one that runs the wrong
# way (a folder including a folder its row does not list).
# Usage: scripts/check_layers.sh [SOURCE_DIR]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

# The table rows: | `folder` | `allowed` `allowed` ... |
table="$(awk -F'|' '/^\| `[^`]+` \|/ {
  folder = $2; allowed = $3
  gsub(/[` ]/, "", folder); gsub(/`/, "", allowed)
  print folder ":" allowed
}' doc/architecture.md)"
if [ -z "$table" ]; then
  echo "check_layers: no table of allowed includes in doc/architecture.md" >&2
  exit 2
fi

declare -A allowed=()
folders=()
while IFS=: read -r folder list; do
  allowed[$folder]=" $list "
  folders+=("$folder")
done <<<"$table"

# The longest folder of the table that contains PATH, or nothing.
folder_of() {
  local path="$1" best="" f
  for f in "${folders[@]}"; do
    case "$path" in
      "$f"/*) [ ${#f} -gt ${#best} ] && best="$f" ;;
    esac
  done
  printf '%s' "$best"
}

is_test_file() {
  case "${1##*/}" in
    *_test.cpp | *test_support*.h | test_*.h) return 0 ;;
  esac
  return 1
}

# The C++ files of the checkout (tracked or new, not ignored), or of the
# tree when it is no git checkout.
sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp'
  else
    find . -path ./build -prune -o \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||'
  fi
}

failures=0
while IFS= read -r file; do
  from="$(folder_of "$file")"
  [ -n "$from" ] || continue
  case "${allowed[$from]}" in *" * "*) continue ;; esac
  while IFS=: read -r line target; do
    to="$(folder_of "$target")"
    [ -n "$to" ] || continue
    [ "$to" = "$from" ] && continue
    case "${allowed[$from]}" in *" $to "*) continue ;; esac
    if [ "$to" = "tests/support" ] && is_test_file "$file"; then continue; fi
    echo "$file:$line: $from must not include $to (\"$target\")"
    failures=$((failures + 1))
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
             sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/')
done < <(sources)

if [ "$failures" -gt 0 ]; then
  echo "check_layers: $failures wrong-way include(s); allowed arrows: doc/architecture.md" >&2
  exit 1
fi
echo "check_layers: every include follows doc/architecture.md"

# Above the data layer no code tests or sets the deletion flag of a record
# itself (byte 0 of a record buffer against '*', or the flag by its code);
# it uses data::IsDeleted / data::MarkDeleted of data/record_scanner.h or
# the work area. Record buffers are named rec..., record... in this code.
flag_uses=0
flag='(\b(rec|record)[A-Za-z0-9_]*\)?(\.data\(\))?|RecordBytes\(\))\[0\][[:space:]]*(==|!=|=)[[:space:]]*'"'"'\*'"'"'|'"'"'\*'"'"'[[:space:]]*(==|!=)[[:space:]]*\(?\*?(rec|record)[A-Za-z0-9_]*\)?\[0\]|'"'"'\\x2[aA]'"'"
while IFS= read -r file; do
  from="$(folder_of "$file")"
  case "$from" in "" | data | data/*) continue ;; esac
  while IFS= read -r hit; do
    echo "$file:$hit: the deletion flag belongs to data/ (data::IsDeleted, data::MarkDeleted)"
    flag_uses=$((flag_uses + 1))
  done < <(grep -nE "$flag" "$file" | grep -vE '^[0-9]+:[[:space:]]*//' | cut -d: -f1)
done < <(sources)

if [ "$flag_uses" -gt 0 ]; then
  echo "check_layers: $flag_uses use(s) of the deletion flag above data/" >&2
  exit 1
fi
echo "check_layers: no code above data/ touches the deletion flag"
