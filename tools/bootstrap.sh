#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that are missing, builds, and then either starts the editor
# (run) or builds and runs the whole test suite twice, plainly and under the sanitizers
# (test). Works as root and, through sudo, as a normal user.
set -eu
cd "$(dirname "$0")/.."

mode=${1:-run}
# espeak-ng and flite (the programs) only for the encoder benchmark, which makes its test
# recordings with them when it runs.
packages="cmake make g++ pkg-config qt6-base-dev libsdl2-dev libsndfile1-dev libcli11-dev libgtest-dev libbenchmark-dev qt6-translations-l10n libespeak-ng-dev espeak-ng-data help2man librsvg2-bin file dpkg-dev desktop-file-utils libxml2-utils shared-mime-info groff-base libsoxr-dev libfftw3-dev espeak-ng flite"

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  echo "Installing:$missing"
  # A fresh machine often runs its own updater at first boot: wait up to ten minutes for the
  # locks it holds rather than fail at once. apt-get install waits for dpkg's lock itself
  # (DPkg::Lock::Timeout); apt-get update does not wait for the package lists' lock, so it
  # is tried again while another process holds that.
  lock_wait="-o DPkg::Lock::Timeout=600"
  tries=0
  until update_out=$($sudo apt-get $lock_wait update 2>&1); do
    case "$update_out" in
      *"Could not get lock"*) ;;
      *) printf '%s\n' "$update_out" >&2; exit 1 ;;
    esac
    tries=$((tries + 1))
    if [ "$tries" -ge 60 ]; then printf '%s\n' "$update_out" >&2; exit 1; fi
    [ "$tries" -gt 1 ] || echo "Another installer holds the package lists; waiting for it (up to ten minutes)"
    sleep 10
  done
  printf '%s\n' "$update_out"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get $lock_wait install -y --no-install-recommends $missing
fi

jobs=$(nproc 2>/dev/null || echo 2)

build() {  # build <folder> <cmake options...>
  dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

case "$mode" in
  run)
    build build
    echo "brantholm-cli is $(pwd)/build/cli/brantholm-cli (brantholm-cli --help lists its commands)"
    echo "Starting brantholm; the file chooser opens in $(pwd)/lpc (demo chains)"
    exec ./build/desktop/brantholm
    ;;
  test)
    build build/ci -DBRANTHOLM_WERROR=ON
    (cd build/ci && ctest --output-on-failure --timeout 600 -j "$jobs")
    build build/sanitize -DBRANTHOLM_WERROR=ON -DBRANTHOLM_SANITIZE=ON -DBRANTHOLM_BENCH=OFF
    (cd build/sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
       LSAN_OPTIONS=suppressions="$(pwd)/../../tools/lsan.supp" \
       UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
       ctest --output-on-failure --timeout 900 -j "$jobs")
    ;;
  *)
    echo "usage: sh tools/bootstrap.sh run|test" >&2
    exit 2
    ;;
esac
