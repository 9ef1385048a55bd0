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

command -v convert >/dev/null 2>&1 || { echo "error: needs ImageMagick's convert (apt-get install imagemagick)" >&2; exit 1; }

# The mouse turns the viewers a little every frame; torus_wire turns by
# itself and ignores it. 2.4 s each: the viewers in 20 frames of 120 ms,
# torus_wire in its own 144 retraces (a picture every second one, of which
# every second one is kept).
#
# Light enough for a README (under 2 MB in all): only the square that
# shows the torus (the viewers' 480 x 480 picture, torus_wire's middle),
# scaled to 300 x 300 by area, in the recording's own colours (torus_wire's
# lines and their blends in 8), each frame stored as its change over the
# one before.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
script=$work/turn.script
frame=0
while [ $frame -lt 20 ]; do
  echo "@$frame move 24 9" >>"$script"
  frame=$((frame + 1))
done
side=300

made=""
for program in torus_texture torus_gouraud torus_material torus_lightbutton torus_wire; do
  [ -x "$bin/$program" ] || continue
  raw=$work/$program.gif
  if [ "$program" = torus_wire ]; then
    "$bin/torus_run" "$program" --headless --frames 144 --record "$raw"
    odd=$(seq -s, 1 2 "$(($(convert "$raw" -format '%n\n' info: | head -1) - 1))")
    convert "$raw" -coalesce -delete "$odd" -set delay 7 -crop 480x480+80+0 +repage \
      -filter box -resize ${side}x$side "$work/scaled.gif"
    convert "$work/scaled.gif[0]" +dither -colors 8 "$work/palette.gif"
    convert "$work/scaled.gif" +dither -remap "$work/palette.gif" -layers Optimize "$out/$program.gif"
  else
    "$bin/torus_run" "$program" --headless --script "$script" --frames 20 --frame-ms 120 \
      --texture "$bin/TEXTURE.BMP" --record "$raw"
    convert "$raw" -coalesce -crop 480x480+160+0 +repage -filter box -resize ${side}x$side \
      +dither -remap "$raw[0]" -layers Optimize "$out/$program.gif"
  fi
  made="$made $program"
done
[ -n "$made" ] || { echo "error: no program is built in $bin" >&2; exit 1; }

# The README block: one picture per program made.
block=$work/block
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
echo "made:$made (docs/gifs/, $(cat "$out"/*.gif | wc -c) bytes in all), README updated"
