#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the demo chains in lpc/ from espeak-ng speech with brantholm's own encoder, for the
# chip (tms5220), clean there (no sample clips or wraps) and with no wrap on the Arduino
# player either (the encoder's tests check both).
# Needs espeak-ng (apt-get install espeak-ng) and a build (sh tools/bootstrap.sh run, or
# cmake --build build; BRANTHOLM_CLI names another build's brantholm-cli).
set -eu
cd "$(dirname "$0")/.."
cli=${BRANTHOLM_CLI:-./build/cli/brantholm-cli}
command -v espeak-ng >/dev/null || { echo "espeak-ng is needed: apt-get install espeak-ng" >&2; exit 1; }
[ -x "$cli" ] || { echo "build brantholm first: cmake -S . -B build && cmake --build build" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name | voice | text
while IFS='|' read -r name voice text; do
  [ -n "$name" ] || continue
  espeak-ng -v "$voice" -s 140 -w "$work/$name.wav" "$text"
  "$cli" encode --trim --target chip --allow-clip 0 --clean-on talkie "$work/$name.wav" "lpc/$name.lpc"
done <<'PHRASES'
hello|en|Hello, I am brantholm.
ready|en|Ready. Press any key to start.
game_over|en-us|Game over. Try again?
numbers|en|One, two, three, four, five.
bonjour|fr|Bonjour, je suis brantholm.
attention|fr|Attention, la batterie est faible.
au_revoir|fr|Au revoir et à bientôt.
PHRASES
echo "demo chains written to lpc/"
