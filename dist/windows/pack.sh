#!/usr/bin/env bash
# Packs one Windows build for release: a zip with one top-level folder that
# holds the programs, dlgctl.exe, kelvane.dll, LICENSE.txt and README.txt,
# and the installer (an MSI made by msitools' wixl from dlgtools.wxs) that
# puts the same files where they belong. The files are stripped on the way;
# the build itself is left as it is.
#
# usage: pack.sh BUILD_BIN_DIR x86_64|i686 VERSION OUT_DIR
# Writes OUT_DIR/dlgtools-windows-ARCH.zip and OUT_DIR/dlgtools-windows-ARCH.msi.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
bin=$1 arch=$2 version=$3 out=$4

case $arch in
  x86_64) bits=64 msi_arch=x64 ;;
  i686) bits=32 msi_arch=x86 ;;
  *) echo "pack: no architecture $arch (x86_64 or i686)" >&2; exit 2 ;;
esac
for tool in "$arch-w64-mingw32-strip" zip wixl; do
  command -v "$tool" >/dev/null || { echo "pack: $tool is not installed (scripts/deps.sh windows installs it)" >&2; exit 1; }
done
programs="tarvok.exe pellix.exe dlgctl.exe kelvane.dll"
name="dlgtools-windows-$arch"
mkdir -p "$out"
out=$(cd "$out" && pwd)
stage="$out/$name.stage"
rm -rf "$stage"
mkdir -p "$stage/$name"
folder="$stage/$name"

for file in $programs; do
  cp "$bin/$file" "$folder/"
  "$arch-w64-mingw32-strip" "$folder/$file"
done
# Windows' own editor wants "\r\n" line ends.
sed 's/$/\r/' "$source_dir/LICENSE" >"$folder/LICENSE.txt"
sed 's/$/\r/' >"$folder/README.txt" <<EOF
Tarvok and Pellix $version for Windows, $bits-bit build

Tarvok is the register calculator, Pellix the bit viewer, and dlgctl the
command-line client that drives both, for scripts and tests. They need
nothing beyond Windows itself: their runtime is built in.

With the installer (dlgtools-windows-$arch.msi):

  Run it as an administrator. It puts the programs, dlgctl.exe and this
  text into C:\\Program Files\\Tarvok and Pellix\\, the operations library
  into C:\\Windows\\kelvane.dll, and both programs into the Start menu.
  Remove them through Settings > Apps (or "Programs and Features"), which
  takes away everything the installer put there.

  The 64-bit installer is for 64-bit Windows and the 32-bit one for 32-bit
  Windows: the calculator loads its library from C:\\Windows\\kelvane.dll
  alone, that path can hold only one library, and a calculator loads only a
  library of its own build.

From the zip, without installing:

  tarvok.exe   The register calculator. Any folder.
  pellix.exe   The bit viewer. The same folder as tarvok.exe: the
               calculator's Tools menu starts it from there.
  kelvane.dll  The operations library: it must be C:\\Windows\\kelvane.dll,
               the fixed path the calculator loads it from (copying it there
               needs an administrator). Without it every operation button
               answers "Operazione non disponibile". Take the kelvane.dll of
               the same build as tarvok.exe: a $bits-bit calculator loads
               only a $bits-bit library.
  dlgctl.exe   The automation client: any folder. Run "dlgctl --help" in a
               command prompt.

LICENSE.txt holds the licence (MIT), which every copy carries.
EOF

rm -f "$out/$name.zip" "$out/$name.msi"
(cd "$stage" && zip -q -X -r "$out/$name.zip" "$name")
# wixl finds the files by paths relative to where it runs.
(cd "$stage" && wixl -a "$msi_arch" -D Arch="$msi_arch" -D Version="$version" -D Bin="$name" -D Doc="$name" \
  -o "$out/$name.msi" "$here/dlgtools.wxs")
rm -rf "$stage"
echo "$out/$name.zip"
echo "$out/$name.msi"
