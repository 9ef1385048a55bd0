#!/bin/sh
# Builds the release preset and starts a program in a window:
#   ./run.sh            torus_texture (or the most complete program built)
#   ./run.sh gouraud    another one (torus_ prefix optional)
# Installs the Debian packages it needs when they are missing.
set -eu
start_dir=$(pwd)
cd "$(dirname "$0")"
repo=$(pwd)
. ./.ci/packages.sh

ensure_packages libsdl2-dev libpng-dev zlib1g-dev libgtest-dev libbenchmark-dev console-setup-linux \
  cmake g++ pkg-config libgif-dev

cmake --preset release
cmake --build --preset release --target programs -j "${JOBS:-$(job_count)}"
bin="$repo/build/release/bin"

program=""
if [ $# -gt 0 ]; then
  case "$1" in
    torus_*) program="$1" ;;
    *) program="torus_$1" ;;
  esac
  if [ ! -x "$bin/$program" ]; then
    echo "error: $program is not built (yet); built here:" $(cd "$bin" && ls torus_* 2>/dev/null | grep -v torus_run) >&2
    exit 2
  fi
else
  for candidate in torus_texture torus_gouraud torus_material torus_lightbutton torus_wire; do
    if [ -x "$bin/$candidate" ]; then
      program=$candidate
      break
    fi
  done
  if [ -z "$program" ]; then
    echo "error: no program is built yet" >&2
    exit 1
  fi
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here (DISPLAY and WAYLAND_DISPLAY are unset), so no window can open." >&2
  echo "Run it headless instead and look at the screenshots, for example:" >&2
  echo "  cd $bin && ./torus_run $program --headless --frames 120 --shots 1,60,120 --out shots" >&2
  exit 1
fi

# A TEXTURE.BMP of your own in the directory you started from wins over the
# generated one next to the programs.
if [ -f "$start_dir/TEXTURE.BMP" ]; then
  cd "$start_dir"
else
  cd "$bin"
fi
echo "starting $program (Esc ends it; Ctrl+F10 captures the mouse)"
exec "$bin/$program"
