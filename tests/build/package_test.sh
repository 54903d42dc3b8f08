#!/usr/bin/env bash
# Builds the Debian package as scripts/package.sh does (warnings as errors,
# so Debian's default flags must build clean), then checks it as Debian
# would: lintian finds no error, apt would install it, the binaries in it
# are stripped with their debug information in the -dbgsym package, and the
# programs unpacked from it into a temporary root run: the calculator finds
# its operations library and starts the unpacked viewer.
# Usage: package_test.sh SOURCE_DIR PACKAGE_BUILD_DIR
set -euo pipefail
source_dir=$1 build_dir=$2
fail() { echo "package: $*" >&2; exit 1; }
for tool in lintian dpkg-deb apt-get; do
  command -v "$tool" >/dev/null || { echo "package: $tool is not installed (scripts/deps.sh installs it)"; exit 77; }
done

bash "$source_dir/scripts/package.sh" "$build_dir" -DDLG_WERROR=ON >"$build_dir.log" 2>&1 ||
  { tail -40 "$build_dir.log"; fail "scripts/package.sh failed"; }
deb=$(ls "$build_dir"/dlgtools_*.deb)
ddeb=$(ls "$build_dir"/dlgtools-dbgsym_*.ddeb)
dpkg-deb -I "$deb"

# lintian's own complaint about running as root is not about the package.
lintian --tag-display-limit 0 "$deb" "$ddeb" 2>&1 | grep -v 'running with root privileges' | tee "$build_dir/lintian.txt" || true
grep -q '^E: ' "$build_dir/lintian.txt" && fail "lintian reports errors"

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
dpkg-deb -c "$ddeb" >"$build_dir/dbgsym.txt"
for program in tarvok pellix dlgctl; do
  file=$(realpath "$root/usr/bin/$program")
  readelf -S --wide "$file" | grep -Eq ' \.(debug_[a-z]+|symtab) ' && fail "$program is not stripped"
  id=$(readelf -n "$file" | awk '/Build ID/ { print $3 }')
  grep -q "usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" "$build_dir/dbgsym.txt" ||
    fail "the -dbgsym package has no debug information for $program (build id $id)"
  [ -f "$root/usr/share/man/man1/$program.1.gz" ] || fail "no manual page for $program"
done
[ -f "$root/usr/share/doc/dlgtools/copyright" ] || fail "no copyright file"

bash "$source_dir/tests/build/drive_installed.sh" "$root/usr/bin"
echo "package: clean"
