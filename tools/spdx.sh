#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Keeps an SPDX licence identifier on the first line of every source file of brantholm (the
# second, after a "#!" line).
#
# usage: sh tools/spdx.sh --check [TREE]   lists the files without one; exit status 1 if any
#        sh tools/spdx.sh --fix [TREE]     gives those files brantholm's own identifier
#
# TREE is the source tree, by default the one this script is in. Source files: C and C++
# (.c .cc .cpp .h .hpp, "//" comments), Python, shell and CMake (.py .sh .cmake,
# CMakeLists.txt, and scripts without an extension that start with "#!", "#" comments).
# Not source files: the test and fuzz data (folders named data, corpus or fixtures), text,
# JSON, markdown, the licence, the package's control files, pictures and chains. In a git
# tree the files are git's (tracked, and new ones it does not ignore); elsewhere, every file
# outside build folders.
set -eu

OWN="GPL-3.0-or-later"
# The licence expressions a file may carry, one a line: brantholm's own, and that of the
# generated chip tables (brantholm's code around figures under BSD-3-Clause).
ALLOWED="GPL-3.0-or-later
GPL-3.0-or-later AND BSD-3-Clause"

mode=${1:-}
tree=${2:-"$(dirname "$0")/.."}
case "$mode" in
  --check|--fix) ;;
  *) echo "usage: sh tools/spdx.sh --check|--fix [TREE]" >&2; exit 2 ;;
esac
cd "$tree"

list_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard
  else
    find . -path ./.git -prune -o -path './build*' -prune -o -type f -print | sed 's|^\./||'
  fi
}

# The comment leader of a source file, or nothing for a file that is not one.
leader() {
  case "/$1" in
    */data/*|*/corpus/*|*/fixtures/*) return 0 ;;
  esac
  case "${1##*/}" in
    *.c|*.cc|*.cpp|*.h|*.hpp) echo "//" ;;
    *.py|*.sh|*.cmake|CMakeLists.txt) echo "#" ;;
    *.*) ;;
    *) if [ "$(head -c 2 "$1")" = "#!" ]; then echo "#"; fi ;;
  esac
}

# The line that should carry the identifier: 2 after a "#!" line, else 1.
id_line() {
  if [ "$(head -c 2 "$1")" = "#!" ]; then echo 2; else echo 1; fi
}

# 0 when the file's identifier line holds an allowed identifier.
has_id() {
  line=$(sed -n "$(id_line "$1")p" "$1")
  id=${line#*SPDX-License-Identifier: }
  [ "$id" != "$line" ] || return 1
  printf '%s\n' "$ALLOWED" | grep -qxF -e "$id"
}

lacking=0
stuck=0
total=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
list_files | while IFS= read -r file; do
  if [ -f "$file" ] && [ -n "$(leader "$file")" ]; then echo "$file"; fi
done > "$work/list"

while IFS= read -r file; do
  total=$((total + 1))
  has_id "$file" && continue
  lead=$(leader "$file")
  if [ "$mode" = "--check" ]; then
    echo "$file"
    lacking=$((lacking + 1))
    continue
  fi
  # An identifier line elsewhere in the file (a comment of its own, not a string in code) is
  # not moved: a person decides which is right.
  if grep -q '^[/#* ]*SPDX-License-Identifier:' "$file"; then
    echo "$file: an identifier that is not on line $(id_line "$file") or not one of:" $(printf '%s\n' "$ALLOWED" | sed 's/$/;/') >&2
    stuck=$((stuck + 1))
    continue
  fi
  if [ "$(id_line "$file")" = 2 ]; then
    { head -n 1 "$file"; echo "$lead SPDX-License-Identifier: $OWN"; tail -n +2 "$file"; } > "$work/file"
  else
    { echo "$lead SPDX-License-Identifier: $OWN"; cat "$file"; } > "$work/file"
  fi
  cat "$work/file" > "$file"  # in place, so that the file keeps its mode
  echo "$file"
  lacking=$((lacking + 1))
done < "$work/list"

if [ "$mode" = "--check" ]; then
  if [ "$lacking" -gt 0 ]; then
    echo "$lacking of $total source files lack an SPDX identifier on their first line (sh tools/spdx.sh --fix)" >&2
    exit 1
  fi
  echo "$total source files, each with its SPDX identifier"
else
  echo "$lacking of $total source files given the identifier $OWN"
  [ "$stuck" -eq 0 ] || exit 1
fi
