#!/bin/sh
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
  $sudo apt-get update
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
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
    echo "Starting brantholm; the file chooser opens in $(pwd)/lpc (demo chains)"
    exec ./build/ui/brantholm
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
