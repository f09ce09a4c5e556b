#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the manual page of brantholm-cli from its own help: help2man on the main help, and
# one subsection per sub-command from that sub-command's help, so that every sub-command
# and option appears as the program describes it.
# usage: cli_manpage.sh CLI INCLUDE.h2m OUT.1 (help2man takes the page's date from
# SOURCE_DATE_EPOCH when it is set)
set -eu
cli=$1 include=$2 out=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# roff for one sub-command's help: the summary, the usage line, then every positional and
# option as a tagged paragraph (the -h,--help every sub-command has is left out).
to_roff() {
  help=$(cat)
  # The column where descriptions start, as the -h,--help line shows it.
  col=$(printf '%s\n' "$help" | awk '/^  -h,--help  / { match($0, /--help +/); print RSTART + RLENGTH; exit }')
  printf '%s\n' "$help" | awk -v col="${col:-31}" '
    # roff escapes; a leading dot or apostrophe would be a request, a bracket or slash a help2man section.
    function esc(s) {
      gsub(/\\/, "\\e", s); gsub(/-/, "\\-", s)
      if (s ~ /^[.'\''[\/]/) s = "\\&" s
      return s
    }
    function trim(s) { sub(/^ +/, "", s); sub(/ +$/, "", s); return s }
    { line[NR] = $0 }
    END {
      for (i = 1; i <= NR; i++) {
        l = line[i]
        if (i == 1) { print esc(l); continue }
        if (l ~ /^Usage: /) { sub(/^Usage: /, "", l); print ".PP"; print ".B " esc(l); continue }
        if (l ~ /^  -h,--help /) { skip = 1; continue }
        if (l ~ /^  [^ ]/) {
          skip = 0
          # A name too long for its column has its description on the next line.
          wrapped = (i < NR && line[i + 1] ~ /^      /)
          if (!wrapped && length(l) >= col) { name = trim(substr(l, 1, col - 1)); text = trim(substr(l, col)) }
          else { name = trim(l); text = "" }
          print ".TP"; print "\\fB" esc(name) "\\fR"; if (text != "") print esc(text)
          continue
        }
        if (l ~ /^      / && !skip) print esc(trim(l))
      }
    }
  '
}

subs=$("$cli" --help | sed -n '/^Subcommands:/,/^$/s/^  \([A-Za-z0-9][A-Za-z0-9_-]*\) .*/\1/p')
[ -n "$subs" ] || { echo "cli_manpage.sh: no sub-commands in $cli --help" >&2; exit 1; }

{
  cat "$include"
  echo "[COMMANDS]"
  for sub in $subs; do
    echo ".SS $sub"
    "$cli" "$sub" --help | to_roff
  done
} > "$work/page.h2m"

help2man --no-info --include "$work/page.h2m" --output "$work/page.1" "$cli"
mv "$work/page.1" "$out"
