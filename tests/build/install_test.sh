#!/usr/bin/env bash
# Installs the build tree into a temporary root under a prefix of its own
# and checks the install as a packager would: nothing lands outside the
# prefix, the install manifest lists every file and link it made, the
# programs are reachable in bin/ and stripped, the manual pages, icons,
# desktop entries and AppStream metadata are there and valid, and the
# installed calculator finds its operations library and its viewer.
# Usage: install_test.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -euo pipefail
source_dir=$1 build_dir=$2 work=$3
prefix=/opt/dlgtools-install-test
root=$work/root
fail() { echo "install: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
DESTDIR=$root cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
top=$root$prefix

outside=$(find "$root" -mindepth 1 -not -type d -not -path "$top/*")
[ -z "$outside" ] || fail "written outside the prefix: $outside"

# The manifest names the files as the prefix has them, without DESTDIR.
(cd "$root" && find "${prefix#/}" -not -type d | sed 's|^|/|' | sort) >"$work/installed.txt"
sort "$build_dir/install_manifest.txt" >"$work/manifest.txt"
diff -u "$work/manifest.txt" "$work/installed.txt" >"$work/manifest.diff" ||
  { cat "$work/manifest.diff"; fail "install_manifest.txt and the installed files differ (- manifest, + installed)"; }

for program in tarvok pellix dlgctl; do
  link=$top/bin/$program
  [ -L "$link" ] || fail "bin/$program is not a link"
  target=$(realpath "$link")
  case "$target" in "$top"/*) ;; *) fail "bin/$program leads out of the prefix, to $target" ;; esac
  [ -x "$target" ] || fail "bin/$program leads to $target, which is not a program"
  readelf -S --wide "$target" | grep -Eq ' \.(debug_[a-z]+|symtab) ' && fail "$target is not stripped"
  [ -f "$top/share/man/man1/$program.1.gz" ] || fail "no manual page for $program"
done
kelvane=$(find "$top" -name kelvane.dll)
[ -n "$kelvane" ] || fail "no operations library"
readelf -S --wide "$kelvane" | grep -Eq ' \.(debug_[a-z]+|symtab) ' && fail "$kelvane is not stripped"
[ -f "$top/share/doc/dlgtools/copyright" ] || fail "no copyright file"

for id in org.dlgtools.tarvok org.dlgtools.pellix; do
  for size in 16 24 32 48 64 128 256; do
    icon=$top/share/icons/hicolor/${size}x${size}/apps/$id.png
    file "$icon" | grep -q "PNG image data, $size x $size," || fail "no $size x $size icon for $id"
  done
  desktop-file-validate "$top/share/applications/$id.desktop" || fail "$id.desktop is not valid"
  appstreamcli validate --no-net --pedantic --no-color "$top/share/metainfo/$id.metainfo.xml" >"$work/$id.validate" ||
    { cat "$work/$id.validate"; fail "$id.metainfo.xml is not valid"; }
  grep -q '^Icon='"$id"'$' "$top/share/applications/$id.desktop" || fail "$id.desktop names another icon"
done

bash "$source_dir/tests/build/drive_installed.sh" "$top/bin"
rm -rf "$work"
echo "install: clean"
