#!/bin/sh
# Makes the README's pictures again: an animated GIF of every program the
# build has, from a scripted headless run (so the same on every machine),
# into docs/gifs/PROGRAM.gif, and rewrites the README's list of them between
# its "gifs" markers.
#   docs/make_gifs.sh            with build/release (built here when needed)
#   BUILD=build/ci docs/make_gifs.sh
set -eu
cd "$(dirname "$0")/.."
repo=$(pwd)
build=${BUILD:-build/release}
if [ "$build" = build/release ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target programs -j "${JOBS:-4}" >/dev/null
fi
bin="$repo/$build/bin"
out="$repo/docs/gifs"
mkdir -p "$out"

# The mouse turns the viewers a little every frame; torus_wire turns by
# itself and ignores it. 2.4 s each: the viewers at 25 frames a second
# (4/100 s each, which browsers show as recorded; their counters read 24),
# torus_wire in its own 144 retraces (a picture every second one).
script=$(mktemp)
trap 'rm -f "$script"' EXIT
frame=0
while [ $frame -lt 60 ]; do
  echo "@$frame move 8 3" >>"$script"
  frame=$((frame + 1))
done

made=""
for program in torus_texture torus_gouraud torus_material torus_lightbutton torus_wire; do
  [ -x "$bin/$program" ] || continue
  frames=60
  [ "$program" = torus_wire ] && frames=144
  "$bin/torus_run" "$program" --headless --script "$script" --frames $frames --frame-ms 40 \
    --texture "$bin/TEXTURE.BMP" --record "$out/$program.gif"
  made="$made $program"
done
[ -n "$made" ] || { echo "error: no program is built in $bin" >&2; exit 1; }

# The README block: one picture per program made.
block=$(mktemp)
{
  echo "<!-- gifs: made by docs/make_gifs.sh; do not edit by hand -->"
  for program in $made; do
    echo "![$program](docs/gifs/$program.gif)"
  done
  echo "<!-- /gifs -->"
} >"$block"
awk -v block="$block" '
  /^<!-- gifs:/ { while ((getline line < block) > 0) print line; skip = 1; next }
  /^<!-- \/gifs -->/ { skip = 0; next }
  !skip { print }
' README.md >README.md.new
mv README.md.new README.md
rm -f "$block"
echo "made:$made (docs/gifs/), README updated"
