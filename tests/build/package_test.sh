#!/usr/bin/env bash
# Builds the Debian packages as scripts/package.sh does (warnings as errors,
# so Debian's default flags must build clean; without the tests, which the
# rest of this suite runs already), then checks them as Debian would:
# lintian on the .changes finds neither an error nor a warning, the source
# package holds the sources and nothing of a build, apt would install the
# package, the binaries in it are stripped with their debug information
# (compressed) in the -dbgsym package, and the programs unpacked from it into
# a temporary root run: the calculator finds its operations library and
# starts the unpacked viewer. The Wayland display and the accessibility
# module come in packages of their own, which the main package recommends:
# the programs run without them, say plainly what is missing when one is
# asked for, and find each one once it is unpacked beside them.
# Usage: package_test.sh SOURCE_DIR PACKAGE_BUILD_DIR
set -euo pipefail
source_dir=$1 build_dir=$2
fail() { echo "package: $*" >&2; exit 1; }
for tool in lintian dpkg-deb dpkg-buildpackage dh apt-get; do
  command -v "$tool" >/dev/null || { echo "package: $tool is not installed (scripts/deps.sh installs it)"; exit 77; }
done

mkdir -p "$build_dir"
DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" \
  bash "$source_dir/scripts/package.sh" "$build_dir" -DDLG_WERROR=ON >"$build_dir.log" 2>&1 ||
  { tail -40 "$build_dir.log"; fail "scripts/package.sh failed"; }
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
packages=(dlgtools dlgtools-wayland dlgtools-accessibility)
deb() { echo "$build_dir/${1}_${version}_$arch.deb"; }
for package in "${packages[@]}"; do
  for file in "$(deb "$package")" "$(deb "$package-dbgsym")"; do
    [ -f "$file" ] || fail "no $(basename "$file") was built"
  done
done
changes=$(ls "$build_dir"/dlgtools_*_"$arch".changes)
dsc=$(ls "$build_dir"/dlgtools_*.dsc)
for package in "${packages[@]}"; do dpkg-deb -I "$(deb "$package")"; done

# lintian's own complaint about running as root is not about the package.
lintian --tag-display-limit 0 "$changes" 2>&1 | grep -v 'running with root privileges' | tee "$build_dir/lintian.txt" || true
grep -Eq '^[EW]: ' "$build_dir/lintian.txt" && fail "lintian reports errors or warnings"

# The .changes names the source package and every binary package.
for file in "$dsc" $(for package in "${packages[@]}"; do deb "$package"; deb "$package-dbgsym"; done); do
  grep -q " $(basename "$file")\$" "$changes" || fail "$(basename "$changes") does not list $(basename "$file")"
done
grep -q '^Format: 3.0 (native)$' "$dsc" || fail "the source package is not in format 3.0 (native)"
tarball=$(ls "$build_dir"/dlgtools_*.tar.xz)
tar -tJf "$tarball" >"$build_dir/source.txt"
for wanted in debian/rules debian/control debian/copyright CMakeLists.txt tarvok/tarvok.rc; do
  grep -q "^dlgtools-[^/]*/$wanted\$" "$build_dir/source.txt" || fail "the source package lacks $wanted"
done
grep -Eq '^dlgtools-[^/]*/(build[^/]*|obj-[^/]*|out|\.git)/' "$build_dir/source.txt" &&
  fail "the source package holds a build tree or the repository: $(grep -Em3 '/(build|obj-|out/|\.git/)' "$build_dir/source.txt")"

apt-get install --simulate $(for package in "${packages[@]}"; do deb "$package"; done) >"$build_dir/apt.txt" 2>&1 ||
  { cat "$build_dir/apt.txt"; fail "apt would not install them"; }
for package in "${packages[@]}"; do
  grep -q "^Inst $package " "$build_dir/apt.txt" || { cat "$build_dir/apt.txt"; fail "apt would not install $package"; }
done

# names FIELD PACKAGE: the package names of a relation field, one a line.
names() { dpkg-deb -f "$(deb "$2")" "$1" | tr ',|' '\n\n' | awk '{ print $1 }' | grep -v '^$' || true; }
has() { grep -qxF "$3" <(names "$1" "$2"); }
for library in libc6 libx11-6 libfreetype6 libfontconfig1 libpng16-16; do
  has Depends dlgtools "$library" || fail "dlgtools' Depends lacks $library (shlibdeps): $(names Depends dlgtools | xargs)"
done
# A system with X11 alone installs no library of the modules.
for library in libwayland-client0 libwayland-cursor0 libxkbcommon0 libatk1.0-0 libatk-bridge2.0-0 libglib2.0-0 \
  libdbus-1-3; do
  has Depends dlgtools "$library" && fail "dlgtools depends on $library, which only a module needs"
done
for module in dlgtools-wayland dlgtools-accessibility; do
  has Recommends dlgtools "$module" || fail "dlgtools does not recommend $module"
  [ "$(dpkg-deb -f "$(deb "$module")" Depends | grep -o "dlgtools (= [^)]*)")" = "dlgtools (= $version)" ] ||
    fail "$module does not depend on this very dlgtools"
done
for library in libwayland-client0 libwayland-cursor0 libxkbcommon0; do
  has Depends dlgtools-wayland "$library" || fail "dlgtools-wayland's Depends lacks $library"
done
for library in libatk1.0-0 libatk-bridge2.0-0; do
  has Depends dlgtools-accessibility "$library" || fail "dlgtools-accessibility's Depends lacks $library"
done

# Each module is in its own package, beside the programs, and in no other.
contents() { dpkg-deb -c "$(deb "$1")" | awk '{ print $6 }' | grep -v '/$'; }
wayland_module=$(contents dlgtools-wayland | grep -v '^./usr/share/doc/')
access_module=$(contents dlgtools-accessibility | grep -v '^./usr/share/doc/')
[[ "$wayland_module" == ./usr/lib/*/dlgtools/dlg-wayland.so ]] ||
  fail "dlgtools-wayland holds $(echo "$wayland_module" | xargs), not the Wayland display alone"
[[ "$access_module" == ./usr/lib/*/dlgtools/libdlgaccess.so ]] ||
  fail "dlgtools-accessibility holds $(echo "$access_module" | xargs), not the accessibility module alone"
contents dlgtools | grep -E '/(dlg-wayland|libdlgaccess)\.so$' && fail "dlgtools holds a module of its own"

root=$(mktemp -d "${TMPDIR:-/tmp}/dlg-package.XXXXXX")
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$(deb dlgtools)" "$root"
mkdir "$root/dbgsym"
dpkg-deb -x "$(deb dlgtools-dbgsym)" "$root/dbgsym"
for program in tarvok pellix dlgctl; do
  file=$(realpath "$root/usr/bin/$program")
  readelf -S --wide "$file" | grep -Eq ' \.(debug_[a-z]+|symtab|comment) ' && fail "$program is not stripped"
  id=$(readelf -n "$file" | awk '/Build ID/ { print $3 }')
  debug="$root/dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
  [ -f "$debug" ] || fail "the -dbgsym package has no debug information for $program (build id $id)"
  # Compressed sections carry the flag C in readelf's table.
  readelf -S --wide "$debug" 2>/dev/null | grep -E ' \.debug_info ' | grep -Eq ' C +[0-9]' ||
    fail "the debug information of $program is not compressed"
  [ -f "$root/usr/share/man/man1/$program.1.gz" ] || fail "no manual page for $program"
done
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/usr/share/doc/dlgtools/copyright" || fail "no machine-readable copyright file"
[ -f "$root/usr/share/doc/dlgtools/changelog.gz" ] || fail "no changelog"

# The main package alone: the programs run, and a module asked for by name
# is reported missing in plain words.
bash "$source_dir/tests/build/drive_installed.sh" "$root/usr/bin"
bash "$source_dir/tests/build/modules_installed.sh" "$root/usr/bin" absent
for module in dlgtools-wayland dlgtools-accessibility; do dpkg-deb -x "$(deb "$module")" "$root"; done
bash "$source_dir/tests/build/modules_installed.sh" "$root/usr/bin" present
echo "package: clean"
