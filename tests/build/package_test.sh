#!/usr/bin/env bash
# Builds the Debian packages as scripts/package.sh does (warnings as errors,
# so Debian's default flags must build clean; without the tests, which the
# rest of this suite runs already), then checks them as Debian would:
# lintian on the .changes finds neither an error nor a warning, the source
# package holds the sources and nothing of a build, apt would install the
# package, the binaries in it are stripped with their debug information
# (compressed) in the -dbgsym package, and the programs unpacked from it into
# a temporary root run: the calculator finds its operations library and
# starts the unpacked viewer.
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
deb=$(ls "$build_dir"/dlgtools_*_"$arch".deb)
dbgsym=$(ls "$build_dir"/dlgtools-dbgsym_*_"$arch".deb)
changes=$(ls "$build_dir"/dlgtools_*_"$arch".changes)
dsc=$(ls "$build_dir"/dlgtools_*.dsc)
dpkg-deb -I "$deb"

# lintian's own complaint about running as root is not about the package.
lintian --tag-display-limit 0 "$changes" 2>&1 | grep -v 'running with root privileges' | tee "$build_dir/lintian.txt" || true
grep -Eq '^[EW]: ' "$build_dir/lintian.txt" && fail "lintian reports errors or warnings"

# The .changes names the source package and both binary packages.
for file in "$dsc" "$deb" "$dbgsym"; do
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

apt-get install --simulate "$deb" >"$build_dir/apt.txt" 2>&1 || { cat "$build_dir/apt.txt"; fail "apt would not install it"; }
grep -q '^Inst dlgtools ' "$build_dir/apt.txt" || { cat "$build_dir/apt.txt"; fail "apt would not install dlgtools"; }

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libx11-6 libfreetype6 libfontconfig1 libpng16-16; do
  [[ "$depends" == *"$library "* || "$depends" == *"$library,"* || "$depends" == *"$library" ]] ||
    fail "Depends lacks $library (shlibdeps): $depends"
done

root=$(mktemp -d "${TMPDIR:-/tmp}/dlg-package.XXXXXX")
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
mkdir "$root/dbgsym"
dpkg-deb -x "$dbgsym" "$root/dbgsym"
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

bash "$source_dir/tests/build/drive_installed.sh" "$root/usr/bin"
echo "package: clean"
