#!/usr/bin/env bash
# Joins UTF-8 language fragments into one language file in code page 1251 with CR-LF line ends.
# Fails when a text holds a character that code page 1251 cannot represent.
set -euo pipefail
out=$1; shift
tmp=$(mktemp "${out}.XXXXXX")
trap 'rm -f "$tmp"' EXIT
for f in "$@"; do
  cat "$f"
  # a fragment that does not end with a line end still ends its last line
  if [ -n "$(tail -c1 "$f")" ]; then echo; fi
done | sed 's/\r$//; s/$/\r/' | iconv -f UTF-8 -t CP1251 > "$tmp"
mv "$tmp" "$out"
trap - EXIT
