#!/usr/bin/env bash
# The release of one Windows build as a user gets it: packs the build
# (dist/windows/pack.sh), checks the zip's shape, installs the MSI silently
# under Wine (msiexec /i ... /qn), checks what it put where, runs the
# scenario with the installed programs, removes the product again
# (msiexec /x ... /qn) and checks that nothing it put there is left: no
# file, no Start menu entry, no entry in the Apps list, no registry key.
# The 32-bit installer is for 32-bit Windows: on a 64-bit Windows it must
# refuse, changing nothing, before it is installed on a 32-bit one.
#
# usage: installer_test.sh win64 BUILD_BIN WORK_DIR WINEPREFIX
#        installer_test.sh win32 BUILD_BIN WORK_DIR WINEPREFIX WIN64_WINEPREFIX
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_env.sh"
system=$1 bin=$2 work=$3 prefix=$4
case $system in
  win64) arch=x86_64 wine=$WINE64 ;;
  win32) wine_need_32_bit; arch=i686 wine=$WINE32 other_prefix=$5 ;;
  *) echo "installer: no system $system (win64 or win32)" >&2; exit 2 ;;
esac
fail() { echo "installer ($system): $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
finish() {
  wine_stop_server
  [ -n "${wine_display_pids:-}" ] && kill "${wine_display_pids[@]}" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap finish EXIT

version=$(sed -n 's/^project(dlgtools VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
bash "$here/../../dist/windows/pack.sh" "$bin" "$arch" "$version" "$work/out" >"$work/pack.log" 2>&1 ||
  { cat "$work/pack.log" >&2; fail "dist/windows/pack.sh failed"; }
name="dlgtools-windows-$arch"
msi="$work/out/$name.msi"

# ---- The zip: one top-level folder holding the files and their notices.
(cd "$work" && unzip -q "out/$name.zip")
[ "$(unzip -Z1 "$work/out/$name.zip" | cut -d/ -f1 | sort -u)" = "$name" ] || fail "the zip has more than one top-level folder"
files="tarvok.exe pellix.exe dlgctl.exe kelvane.dll LICENSE.txt README.txt"
for file in $files; do
  [ -s "$work/$name/$file" ] || fail "the zip has no $name/$file"
done
grep -q "MIT License" "$work/$name/LICENSE.txt" || fail "LICENSE.txt holds no licence"

# ---- What is on the drive and in the registry, to compare before and after.
drive_files() {
  (cd "$WINEPREFIX/drive_c" && find . -not -type d | grep -Ev '^\./(windows/temp|users/[^/]*/Temp)/' | sort)
}
# The product's key in the Apps list (reg prints a key and its values as
# one paragraph) and the key its shortcuts keep under the user's.
product_keys() {
  "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
    tr -d '\r' | awk -v RS= '/DisplayName[^\n]*Tarvok and Pellix/ { print; print "" }' || true
  # reg prints its "unable to find" on standard output; only a key that is
  # there counts.
  local keys
  if keys=$("$wine" reg query 'HKCU\Software\dlgtools' /s 2>/dev/null); then
    tr -d '\r' <<<"$keys"
  fi
}
msiexec() {  # msiexec OPTION... ; prints the status
  local status=0
  "$wine" msiexec "$@" >>"$work/msiexec.log" 2>&1 || status=$?
  echo "$status"
}

# ---- On 64-bit Windows the 32-bit installer refuses, and changes nothing.
if [ "$system" = win32 ]; then
  export WINEPREFIX=$other_prefix
  saved_wine=$wine
  wine=$WINE64
  mkdir "$work/refusal"
  wine_start_display "$work/refusal"
  drive_files >"$work/refusal/before.txt"
  # A 64-bit run that failed half-way may have left its product behind: what
  # counts is that the refusal adds nothing to what was there.
  product_keys >"$work/refusal/keys-before.txt"
  status=$(msiexec /i "$msi" /qn)
  # 1603, ERROR_INSTALL_FAILURE, as the low byte of a Unix status.
  [ "$status" -eq $((1603 & 255)) ] || fail "on 64-bit Windows the 32-bit installer ended with $status, not 1603"
  drive_files >"$work/refusal/after.txt"
  diff -u "$work/refusal/before.txt" "$work/refusal/after.txt" ||
    fail "the refused 32-bit installer changed files on 64-bit Windows"
  product_keys >"$work/refusal/keys-after.txt"
  cmp -s "$work/refusal/keys-before.txt" "$work/refusal/keys-after.txt" ||
    fail "the refused 32-bit installer registered the product"
  wine_stop_server
  kill "${wine_display_pids[@]}" 2>/dev/null || true
  wine_display_pids=()
  wine=$saved_wine
  echo "installer: on 64-bit Windows the 32-bit installer refuses and changes nothing"
fi

# ---- The installation.
export WINEPREFIX=$prefix
mkdir "$work/install"
wine_start_display "$work/install"
# A run that failed half-way may have left the product in the shared prefix.
for code in $(product_keys | grep -o 'Uninstall\\{[0-9A-F-]*}' | grep -o '{.*}'); do
  echo "installer: removing $code, which an earlier run left installed"
  msiexec /x "$code" /qn >/dev/null
done
drive_files >"$work/before.txt"
status=$(msiexec /i "$msi" /qn)
[ "$status" -eq 0 ] || { cat "$work/msiexec.log" >&2; fail "msiexec /i ended with $status"; }
drive_files >"$work/installed.txt"
comm -13 "$work/before.txt" "$work/installed.txt" >"$work/added.txt"
echo "installer: msiexec /i put these under c:\\ (the drive of the prefix):"
sed 's/^/  /' "$work/added.txt"

program_dir="$WINEPREFIX/drive_c/Program Files/Tarvok and Pellix"
for file in tarvok.exe pellix.exe dlgctl.exe LICENSE.txt README.txt; do
  cmp -s "$work/$name/$file" "$program_dir/$file" || fail "Program Files holds no $file as the release has it"
done
cmp -s "$work/$name/kelvane.dll" "$WINEPREFIX/drive_c/windows/kelvane.dll" ||
  fail "c:\\windows\\kelvane.dll is not the release's library"
for shortcut in Tarvok Pellix; do
  grep -q "Start Menu/Programs/Tarvok and Pellix/$shortcut.lnk\$" "$work/added.txt" ||
    fail "no Start menu shortcut $shortcut"
done
product_keys >"$work/keys.txt"
grep -q "DisplayName.*Tarvok and Pellix $version" "$work/keys.txt" || fail "the Apps list does not show the product"
grep -q "UninstallString.*MsiExec.exe /X" "$work/keys.txt" || fail "the Apps list cannot remove the product"
echo "installer: the Apps list shows it:"
grep -E 'DisplayName|DisplayVersion|Publisher|UninstallString' "$work/keys.txt" | sed 's/^ */  /'
wine_stop_server
kill "${wine_display_pids[@]}" 2>/dev/null || true
wine_display_pids=()

# ---- The installed programs run the scenario.
SCENARIO_INSTALLED=1 bash "$here/run_scenario.sh" "$system" "$program_dir" "$work/scenario" "$WINEPREFIX" ||
  fail "the installed programs did not run the scenario as expected"

# ---- The removal, as the Apps list does it (its UninstallString names the
# product's code), leaves nothing.
wine_start_display "$work/install"
code=$(grep 'UninstallString' "$work/keys.txt" | grep -o '{[0-9A-F-]*}' | head -n1)
status=$(msiexec /x "$code" /qn)
[ "$status" -eq 0 ] || { cat "$work/msiexec.log" >&2; fail "msiexec /x ended with $status"; }
drive_files >"$work/after.txt"
diff -u "$work/before.txt" "$work/after.txt" >"$work/left.diff" ||
  { cat "$work/left.diff" >&2; fail "the removal left files behind (+) or took others (-)"; }
[ -z "$(product_keys)" ] || { product_keys >&2; fail "the removal left registry entries behind"; }
echo "installer: msiexec /x left the drive as it was and the Apps list without the product"
