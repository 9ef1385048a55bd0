#!/bin/sh
# Builds and runs the whole test suite twice: the `ci` preset (release,
# warnings as errors) and the `asan` preset (address and undefined-behaviour
# sanitizers); then the threaded tests under the `tsan` preset, and the `fuzz`
# preset (clang, libFuzzer) runs every fuzz target over its corpus and a few
# new inputs; and a whole-program link that refuses two classes of one name.
# The ci preset's tests include the Debian package, built and checked.
# Installs the Debian packages it needs when they are missing.
set -eu
cd "$(dirname "$0")"
. ./.ci/packages.sh

ensure_packages libsdl2-dev libpng-dev zlib1g-dev libgtest-dev libbenchmark-dev console-setup-linux \
  cmake g++ pkg-config xvfb xauth imagemagick x11-utils libgif-dev xdotool
ensure_packages clang-14 libfuzzer-14-dev libclang-rt-14-dev
# The Debian package's test: dpkg-shlibdeps, lintian and the desktop files' validators.
ensure_packages dpkg-dev lintian desktop-file-utils appstream

jobs=${JOBS:-$(job_count)}
build_preset() {
  echo "== $1: configure"
  cmake --preset "$1"
  echo "== $1: build"
  cmake --build --preset "$1" -j "$jobs"
}
test_preset() {
  echo "== $1: test${2:+ $2}"
  ctest --preset "$1" -j "$jobs"
}

for preset in ci asan fuzz; do
  build_preset "$preset"
  test_preset "$preset"
done
# The threaded tests (fillers and viewer with four drawing threads) under
# the thread sanitizer.
build_preset tsan
test_preset tsan

# Every program and suite linked whole (link-time optimisation), so that
# two different classes of one name in one binary fail the build.
build_preset odr

# The page: the WebAssembly build's suites and runner under node, then the
# page in Chromium. It takes the fonts and TEXTURE.BMP of the ci build above.
. ./web/toolchain.sh
build_preset web
test_preset web "under node"
echo "== web: test in Chromium"
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
node tests/web/page_test.mjs build/web build/web-test --native build/ci/bin/torus_run
echo "== all tests passed (ci, asan, fuzz, tsan, odr and web)"
