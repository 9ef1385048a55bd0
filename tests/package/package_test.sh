#!/bin/sh
# The Debian package end to end: made by CPack from the build, it holds the
# programs and their files, lintian finds no error or warning in it, its
# menu entries and AppStream metadata validate, and its torus_texture,
# unpacked anywhere and started from an empty directory, uses the texture
# unpacked with it: the same first picture as with TEXTURE.BMP at hand.
#   package_test.sh BUILD_DIR
# Exit 77 (skipped) when a Debian tool it needs is missing.
set -eu
build=$1
for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.txt" 2>&1 ||
  { cat "$work/cpack.txt"; fail "cpack"; }
set -- "$work"/out/torus_*.deb
[ $# = 1 ] && [ -f "$1" ] || fail "no single package in $work/out: $*"
deb=$1
echo "package: $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/files.txt"
missing=""
for program in torus_texture torus_gouraud torus_material torus_lightbutton torus_wire; do
  for file in /usr/bin/$program /usr/share/man/man1/$program.1.gz \
              /usr/share/applications/example.torus.${program#torus_}.desktop \
              /usr/share/metainfo/example.torus.${program#torus_}.metainfo.xml \
              /usr/share/icons/hicolor/48x48/apps/example.torus.${program#torus_}.png \
              /usr/share/icons/hicolor/128x128/apps/example.torus.${program#torus_}.png \
              /usr/share/icons/hicolor/256x256/apps/example.torus.${program#torus_}.png; do
    grep -qx "$file" "$work/files.txt" || missing="$missing $file"
  done
done
for file in /usr/bin/torus_run /usr/share/man/man1/torus_run.1.gz /usr/share/torus/TEXTURE.BMP \
            /usr/share/doc/torus/copyright /usr/share/doc/torus/changelog.gz; do
  grep -qx "$file" "$work/files.txt" || missing="$missing $file"
done
[ -z "$missing" ] || fail "not in the package:$missing"
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2' || fail "Depends names no SDL library: $(dpkg-deb -f "$deb" Depends)"

# Errors and warnings fail (pedantic ones too); information is only shown.
lintian --pedantic "$deb" >"$work/lintian.txt" 2>&1 || true
grep -v '^running with root privileges' "$work/lintian.txt" || true
if grep -q '^[EWP]:' "$work/lintian.txt"; then fail "lintian"; fi

dpkg-deb -x "$deb" "$work/root"
root=$work/root
for entry in "$root"/usr/share/applications/*.desktop; do
  desktop-file-validate "$entry" || fail "desktop-file-validate $(basename "$entry")"
done
for metainfo in "$root"/usr/share/metainfo/*.metainfo.xml; do
  appstreamcli validate --no-net "$metainfo" >"$work/appstream.txt" 2>&1 ||
    { cat "$work/appstream.txt"; fail "appstreamcli validate $(basename "$metainfo")"; }
done

mkdir "$work/empty" "$work/here"
cp "$root/usr/share/torus/TEXTURE.BMP" "$work/here/"
(cd "$work/empty" && "$root/usr/bin/torus_run" torus_texture --headless --frames 1 --shots 1 \
  --out "$work/installed" 2>"$work/err.txt") || { cat "$work/err.txt"; fail "torus_texture from an empty directory"; }
expected="torus_texture: no TEXTURE.BMP in the current directory, using $root/usr/share/torus/TEXTURE.BMP"
[ "$(cat "$work/err.txt")" = "$expected" ] || fail "standard error: '$(cat "$work/err.txt")', not '$expected'"
(cd "$work/here" && "$root/usr/bin/torus_run" torus_texture --headless --frames 1 --shots 1 --out "$work/local")
cmp "$work/installed/shot-00001.png" "$work/local/shot-00001.png" ||
  fail "the picture with the installed texture differs from that with TEXTURE.BMP in the current directory"
echo "passed"
