#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds the core alone (-DBRANTHOLM_DESKTOP=OFF) into BUILD_DIR, runs its
# tests, and fails when any program of that tree loads Qt, SDL, libsndfile, libsoxr,
# espeak-ng or CLI11's runtime: the core needs none of them.
# Usage: core_only_build.sh SOURCE_DIR BUILD_DIR [JOBS]
set -eu
src=$1
dir=$2
jobs=${3:-4}
cmake -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRANTHOLM_DESKTOP=OFF -DBRANTHOLM_WERROR=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON -DCMAKE_DISABLE_FIND_PACKAGE_CLI11=ON >/dev/null
cmake --build "$dir" -j "$jobs" >/dev/null
(cd "$dir" && ctest --output-on-failure --timeout 600 -j "$jobs" -E '^core_only_build$')
found=0
for program in $(find "$dir" -type f -perm -u+x -name '*_tests' -o -type f -perm -u+x -name 'links_*'); do
  if ldd "$program" | grep -E 'libQt6|libSDL2|libsndfile|libsoxr|libespeak'; then
    echo "$program loads a library the core must not need" >&2
    found=1
  fi
done
if grep -qE '^(SNDFILE|SOXR|ESPEAK_NG)_FOUND:INTERNAL=1' "$dir/CMakeCache.txt"; then
  echo "the core-only tree looked for a desktop library" >&2
  found=1
fi
exit $found
