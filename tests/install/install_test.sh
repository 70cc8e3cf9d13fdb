#!/usr/bin/env bash
# The installed tree and the Debian package: files and modes, the desktop entry validated, the
# MIME type well-formed with its glob and icon, the package's control fields and contents.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
root="$work/root/usr"
for f in bin/balkwerk bin/balkwerk-cli; do
  [ -x "$root/$f" ] || fail "$f is not an executable"
done
for size in 16 24 32 48 64 128 256; do
  png="$root/share/icons/hicolor/${size}x${size}/apps/nl.balkwerk.planner.png"
  [ -f "$png" ] || fail "no $size px icon"
  python3 - "$png" "$size" <<'PY' || fail "icon $size has the wrong size"
import struct, sys
data = open(sys.argv[1], "rb").read(24)
assert data[:8] == b"\x89PNG\r\n\x1a\n"
w, h = struct.unpack(">II", data[16:24])
assert w == h == int(sys.argv[2]), (w, h)
PY
done
[ -f "$root/share/icons/hicolor/scalable/apps/nl.balkwerk.planner.svg" ] || fail "no scalable icon"
[ -f "$root/share/man/man1/balkwerk-cli.1" ] || fail "no man page"
desktop="$root/share/applications/nl.balkwerk.planner.desktop"
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
grep -qx 'Exec=balkwerk %f' "$desktop" || fail "Exec takes no file"
grep -qx 'MimeType=application/x-balkwerk-project;' "$desktop" || fail "no MIME type"
grep -q '^Keywords=' "$desktop" || fail "no keywords"
for f in bin/balkwerk bin/balkwerk-cli share/applications/nl.balkwerk.planner.desktop; do
  mode=$(stat -c %a "$root/$f")
  case $f in bin/*) [ "$mode" = 755 ] || fail "$f mode $mode";; *) [ "$mode" = 644 ] || fail "$f mode $mode";; esac
done
python3 - "$root/share/mime/packages/nl.balkwerk.planner.xml" <<'PY' || fail "MIME type"
import sys, xml.etree.ElementTree as ET
ns = "{http://www.freedesktop.org/standards/shared-mime-info}"
t = ET.parse(sys.argv[1]).getroot().find(ns + "mime-type")
assert t.get("type") == "application/x-balkwerk-project"
assert t.find(ns + "glob").get("pattern") == "*.bwproj"
assert t.find(ns + "icon").get("name") == "nl.balkwerk.planner"
PY
# The installed programs answer without a window.
"$root/bin/balkwerk" --version | grep -qx 'balkwerk 1.0.0' || fail "--version"
"$root/bin/balkwerk" --help | grep -q '^Gebruik: balkwerk' || fail "--help"

(cd "$build" && cpack -G DEB -B "$work/pkg" >/dev/null) || fail "cpack"
deb=$(ls "$work"/pkg/balkwerk_1.0.0_*.deb)
info=$(dpkg-deb -I "$deb")
grep -q '^ Package: balkwerk$' <<<"$info" || fail "package name"
grep -q '^ Version: 1.0.0$' <<<"$info" || fail "version"
depends=$(grep '^ Depends:' <<<"$info")
for dep in libqt6widgets6 libqt6svg6 libqt6printsupport6 libhpdf qt6-qpa-plugins qt6-translations-l10n; do
  grep -q "$dep" <<<"$depends" || fail "no dependency on $dep"
done
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/balkwerk ./usr/share/applications/nl.balkwerk.planner.desktop \
         ./usr/share/mime/packages/nl.balkwerk.planner.xml; do
  grep -q " $f\$" <<<"$contents" || fail "package lacks $f"
done
echo "install and package: ok"
