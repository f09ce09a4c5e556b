#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Remakes the pictures of the README in docs/: the editor with a chain and its sound view
# (a screenshot in a virtual X display) and a `brantholm-cli plot`. Needs a build, Xvfb,
# xdotool and ImageMagick (apt-get install xvfb xdotool imagemagick); espeak-ng, when
# present, gives the plot a recording to compare with.
set -eu
cd "$(dirname "$0")/.."
cli=./build/cli/brantholm-cli
editor=./build/desktop/brantholm
display=${PICTURE_DISPLAY:-:94}
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "$tool is needed: apt-get install xvfb xdotool imagemagick" >&2; exit 1; }
done
[ -x "$cli" ] && [ -x "$editor" ] || { echo "build brantholm first: cmake -S . -B build && cmake --build build" >&2; exit 1; }
mkdir -p docs

work=$(mktemp -d)
xvfb=""
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The plot: the chain, and above it the speech it was made from.
compare=""
if command -v espeak-ng >/dev/null; then
  espeak-ng -v fr -s 140 -w "$work/bonjour.wav" "Bonjour, je suis brantholm."
  compare="--compare $work/bonjour.wav"
fi
# shellcheck disable=SC2086
"$cli" plot lpc/bonjour.lpc "$work/plot.png" --width 1000 --height 420 $compare
convert "$work/plot.png" -strip +dither -colors 96 docs/plot.png

# The editor, in a display of its own, with a frame selected in the view.
Xvfb "$display" -screen 0 1280x900x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1
DISPLAY=$display SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" HOME="$work" \
  "$editor" lpc/numbers.lpc >/dev/null 2>&1 &
app=$!
sleep 3
window=$(DISPLAY=$display xdotool search --onlyvisible --name BRANTHOLM | tail -1)
eval "$(DISPLAY=$display xdotool getwindowgeometry --shell "$window")"
# A drag over the third word selects its frames in the view and the list.
DISPLAY=$display xdotool mousemove $((X + WIDTH * 69 / 100)) $((Y + HEIGHT / 2)) mousedown 1 \
  mousemove $((X + WIDTH * 72 / 100)) $((Y + HEIGHT / 2)) mousemove $((X + WIDTH * 75 / 100)) $((Y + HEIGHT / 2)) mouseup 1
sleep 1
DISPLAY=$display import -window "$window" "$work/editor.png"
convert "$work/editor.png" -resize 900x -strip +dither -colors 128 docs/editor.png
ls -l docs/editor.png docs/plot.png
