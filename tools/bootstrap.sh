#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that are missing, builds, and then either starts the editor
# (run), or builds and runs the whole test suite twice, plainly and under the sanitizers, and
# then the web page's tests (test), or builds the web page into build/web and serves it on
# http://127.0.0.1:8080/ (web). Works as root and, through sudo, as a normal user.
set -eu
cd "$(dirname "$0")/.."

mode=${1:-run}
# espeak-ng and flite (the programs) only for the encoder benchmark, which makes its test
# recordings with them when it runs.
# The web page: Debian's emscripten compiles the core, chromium runs the page's tests, a Node
# of 18 or later runs the core's (Debian's nodejs only when no such node is on the PATH: a
# node from elsewhere comes with its own npm, which Debian's nodejs package conflicts with).
web_packages="emscripten chromium"
if ! node -e 'process.exit(parseInt(process.versions.node) >= 18 ? 0 : 1)' 2>/dev/null; then
  web_packages="$web_packages nodejs"
fi
packages="cmake make g++ pkg-config qt6-base-dev libsdl2-dev libsndfile1-dev libcli11-dev libgtest-dev libbenchmark-dev qt6-translations-l10n libespeak-ng-dev espeak-ng-data help2man librsvg2-bin file dpkg-dev desktop-file-utils libxml2-utils shared-mime-info groff-base libsoxr-dev libfftw3-dev espeak-ng flite"
# pocketsphinx-testdata: human recordings (read speech, spoken commands and digits, 1.8 MB)
# that the encoder's tests and its quality benchmark use when they are there.
case "$mode" in
  test) packages="$packages $web_packages pocketsphinx-testdata" ;;
  web) packages="$web_packages dpkg-dev cmake make python3" ;;
esac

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

# FFTW for WebAssembly, built from Debian's source package (fetched once, with a private
# deb-src list, into build/web-deps; the system's apt sources are left as they are).
fftw_wasm() {
  deps=$(pwd)/build/web-deps
  [ -f "$deps/install/lib/libfftw3f.a" ] && return 0
  mkdir -p "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial" "$deps/source"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    > "$deps/apt/sources.list"
  apt_private="-o Dir::Etc::sourcelist=$deps/apt/sources.list -o Dir::Etc::sourceparts=$deps/apt/none -o Dir::State::Lists=$deps/apt/lists -o Dir::Cache=$deps/apt/cache -o Debug::NoLocking=1"
  if ! ls "$deps"/source/fftw3_*.dsc >/dev/null 2>&1; then
    apt-get $apt_private update >/dev/null
    (cd "$deps/source" && apt-get $apt_private source --download-only fftw3 >/dev/null)
  fi
  rm -rf "$deps/fftw"
  (cd "$deps/source" && dpkg-source -x fftw3_*.dsc "$deps/fftw" >/dev/null)
  (cd "$deps/fftw" && emconfigure ./configure --host=wasm32 --prefix="$deps/install" --enable-float --disable-fortran \
     --disable-shared --enable-static --disable-doc --disable-threads CFLAGS=-O2 >"$deps/fftw-configure.log" 2>&1 &&
   emmake make -j "$jobs" >"$deps/fftw-make.log" 2>&1 && make install >/dev/null)
}

# The core compiled to WebAssembly and the page beside it, in build/web.
build_web() {
  # Debian's emscripten finds its JavaScript modules (acorn) in Debian's Node folder.
  export NODE_PATH=/usr/share/nodejs
  fftw_wasm
  deps=$(pwd)/build/web-deps/install
  PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig" emcmake cmake -S . -B build/web-core -DCMAKE_BUILD_TYPE=Release \
    -DBRANTHOLM_DESKTOP=OFF -DBRANTHOLM_TESTS=OFF -DBRANTHOLM_WERROR=ON -DCMAKE_EXE_LINKER_FLAGS="-L$deps/lib" >/dev/null
  cmake --build build/web-core -j "$jobs" --target web_page
  rm -rf build/web
  mkdir -p build/web
  for f in build/web-core/web/*.html build/web-core/web/*.js build/web-core/web/*.css build/web-core/web/*.wasm \
           build/web-core/web/bench-chain.lpc; do
    cp "$f" build/web/
  done
}

# The core under Node against the native build, then the page in headless Chromium.
test_web() {
  build_web
  cli=$(pwd)/build/ci/cli/brantholm-cli
  realdata=$(pwd)/../shared/realdata/ti99
  if [ -d "$realdata" ]; then
    node --no-experimental-fetch tests/web/core_node_test.mjs "$(pwd)/build/web" "$cli" "$realdata" tms5200
    chain=$realdata/spt_HELLO.lpc
    rom=$realdata/../roms/ti99_cd2325a_cd2326a.bin
  else
    chain=$(pwd)/lpc/hello.lpc
    rom=-
  fi
  node --no-experimental-fetch tests/web/core_node_test.mjs "$(pwd)/build/web" "$cli" "$(pwd)/lpc" tms5220
  node tests/web/page_test.mjs "$(pwd)/build/web" "$cli" "$(pwd)/tests/formats/data/vocabulary.h" "$chain" "$rom"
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
    test_web
    ;;
  web)
    build_web
    echo "The page is in $(pwd)/build/web; serving it on http://127.0.0.1:8080/ (Ctrl+C stops)"
    exec python3 -m http.server --bind 127.0.0.1 --directory build/web 8080
    ;;
  *)
    echo "usage: sh tools/bootstrap.sh run|test|web" >&2
    exit 2
    ;;
esac
