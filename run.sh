#!/bin/sh
# Builds the release preset and starts a program in a window:
#   ./run.sh                 torus_texture (or the most complete program built)
#   ./run.sh gouraud         another one (torus_ prefix optional)
#   ./run.sh texture --scale 2 --pace none    with torus_run's options
#   ./run.sh --help
# Installs the Debian packages it needs when they are missing.
set -eu
programs="torus_texture torus_gouraud torus_material torus_lightbutton torus_wire"

usage() {
  cat <<END
usage: ./run.sh [PROGRAM] [torus_run options]
  Builds the programs (release preset) and starts PROGRAM in a window.
  PROGRAM: $(echo $programs | sed 's/ /, /g')
           (the torus_ prefix is optional; default: the first one built)
  Options are torus_run's (--scale N, --fullscreen, --pace none|HZ, --record FILE.gif,
  --texture FILE, --script FILE, ...): see build/release/bin/torus_run --help.
  Screenshots (Ctrl+F5) and recordings (Ctrl+F7) go to capture/ in the directory
  you start from; a TEXTURE.BMP there is used instead of the generated one.
END
}

program=""
if [ $# -gt 0 ]; then
  case "$1" in
    -h | --help) usage; exit 0 ;;
    -*) ;;
    *)
      case "$1" in
        torus_*) program="$1" ;;
        *) program="torus_$1" ;;
      esac
      shift
      known=no
      for candidate in $programs; do
        [ "$candidate" = "$program" ] && known=yes
      done
      if [ $known = no ]; then
        echo "error: unknown program '$program' (one of: $programs)" >&2
        exit 64
      fi
      ;;
  esac
fi

start_dir=$(pwd)
cd "$(dirname "$0")"
repo=$(pwd)
. ./.ci/packages.sh

ensure_packages libsdl2-dev libpng-dev zlib1g-dev libgtest-dev libbenchmark-dev console-setup-linux \
  cmake g++ pkg-config libgif-dev

cmake --preset release
cmake --build --preset release --target programs -j "${JOBS:-$(job_count)}"
bin="$repo/build/release/bin"
built=$(cd "$bin" && ls $programs 2>/dev/null | tr '\n' ' ')

if [ -n "$program" ]; then
  if [ ! -x "$bin/$program" ]; then
    echo "error: $program is not built yet; built here: ${built:-none}" >&2
    exit 1
  fi
else
  program=$(echo $built | awk '{print $1}')
  if [ -z "$program" ]; then
    echo "error: no program is built yet" >&2
    exit 1
  fi
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here (DISPLAY and WAYLAND_DISPLAY are unset), so no window can open." >&2
  echo "Run it headless instead and look at the screenshots, for example:" >&2
  echo "  $bin/torus_run $program --headless --frames 120 --shots 1,60,120 --out shots --texture $bin/TEXTURE.BMP" >&2
  exit 1
fi

# The program runs in the directory you started from, so that captures land
# there; a TEXTURE.BMP of your own there wins over the generated one.
texture=""
case " $* " in
  *" --texture"*) ;;
  *) [ -f "$start_dir/TEXTURE.BMP" ] || texture="$bin/TEXTURE.BMP" ;;
esac
cd "$start_dir"
echo "starting $program (Esc ends it; Ctrl+F10 captures the mouse; Ctrl+F5 screenshot, Ctrl+F7 recording into $start_dir/capture)"
if [ -n "$texture" ]; then
  exec "$bin/torus_run" "$program" --texture "$texture" "$@"
fi
exec "$bin/torus_run" "$program" "$@"
