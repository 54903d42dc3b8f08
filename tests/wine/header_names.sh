#!/usr/bin/env bash
# Checks our platform headers against the system's: every name that our
# <windows.h>, <windowsx.h> and <commctrl.h> declare must be declared by the
# Windows headers of those names, with the same value, and every record
# must have the same size, so code written against our layer builds for
# Windows and means the same there.
#
# One generated program lists each name with its value and each record with
# its size. It is compiled twice: on Linux against our headers, and with
# MinGW-w64 against the Windows headers, then run under Wine; the two lists
# must be equal. The Windows build also takes the address of every function
# we declare, so a function Windows does not have fails to compile.
#
# usage: header_names.sh SOURCE_DIR WORK_DIR WINEPREFIX
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_env.sh"
source_dir=$1
work=$2
export WINEPREFIX=$3
headers=("$source_dir/platform/include/windows.h" "$source_dir/platform/include/windowsx.h"
  "$source_dir/platform/include/commctrl.h")

rm -rf "$work"
mkdir -p "$work"
trap wine_stop_server EXIT

# Object-like macros with a value. Those with none (the calling conventions),
# those that only rename another name (whose value is checked under that
# name) and the include guards are only looked for.
identifier='[A-Za-z_][A-Za-z0-9_]*'
values=$(sed -n "/^#define $identifier[[:space:]]\{1,\}$identifier[[:space:]]*\$/d;
  s/^#define \($identifier\)[[:space:]]\{1,\}[^[:space:]].*/\1/p" "${headers[@]}")
bare=$(sed -n -e "s/^#define \($identifier\)[[:space:]]*\$/\1/p" \
  -e "s/^#define \($identifier\)[[:space:]]\{1,\}$identifier[[:space:]]*\$/\1/p" "${headers[@]}" |
  grep -v '^DLG_.*_H$' || true)
# Function-like macros.
macros=$(sed -n 's/^#define \([A-Za-z_][A-Za-z0-9_]*\)(.*/\1/p' "${headers[@]}")
# Records: the names a struct typedef ends with, the plain pointer names left out.
records=$(sed -n 's/^} \([A-Za-z_][A-Za-z0-9_]*\).*;$/\1/p' "${headers[@]}")
# Types: plain typedefs and handles.
types=$(sed -n -e 's/^typedef [^(]* \**\([A-Za-z_][A-Za-z0-9_]*\);$/\1/p' \
  -e 's/^typedef .*(\(WINAPI\|CALLBACK\)\* \([A-Za-z_][A-Za-z0-9_]*\)).*/\2/p' \
  -e 's/^DECLARE_HANDLE(\([A-Za-z_][A-Za-z0-9_]*\));$/\1/p' "${headers[@]}")
# Functions, by the calling convention their declaration names.
functions=$(grep -ho '\(WINAPI\|WINAPIV\|CALLBACK\) [A-Za-z_][A-Za-z0-9_]*(' "${headers[@]}" |
  sed 's/^[A-Z]* \(.*\)($/\1/' | grep -v '^WinMain$' | sort -u)

program="$work/names.cpp"
{
  cat <<'EOF'
#include <windows.h>
#include <windowsx.h>
#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <type_traits>

namespace {

template <size_t N>
void show(const char* name, const char (&text)[N]) {
  std::printf("%s \"%s\"\n", name, text);
}

template <typename T>
void show(const char* name, T value) {
  if constexpr (std::is_pointer_v<T>) {
    std::printf("%s %llu\n", name, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(value)));
  } else {
    std::printf("%s %lld\n", name, static_cast<long long>(value));
  }
}

}  // namespace

int main() {
EOF
  for name in $values; do
    printf '#ifdef %s\n  show("%s", %s);\n#else\n  std::printf("%s is missing\\n");\n#endif\n' "$name" "$name" "$name" "$name"
  done
  for name in $bare $macros; do
    printf '#ifndef %s\n  std::printf("%s is missing\\n");\n#endif\n' "$name" "$name"
  done
  for name in $records $types; do
    printf '  std::printf("sizeof %s %%zu\\n", sizeof(%s));\n' "$name" "$name"
  done
  echo '#ifdef _WIN32'
  for name in $functions; do printf '  (void)&%s;\n' "$name"; done
  echo '#endif'
  echo '  return 0;'
  echo '}'
} >"$program"

c++ -std=c++20 -w -I "$source_dir/platform/include" -o "$work/names-ours" "$program"
"$work/names-ours" >"$work/ours.txt"
if ! x86_64-w64-mingw32-g++ -std=c++20 -w -static -o "$work/names.exe" "$program" 2>"$work/windows-compile.log"; then
  echo "header_names: names our headers declare that the Windows headers do not:" >&2
  grep -o "error: .*" "$work/windows-compile.log" | sort -u >&2
  exit 1
fi
"$WINE64" "$work/names.exe" | tr -d '\r' >"$work/windows.txt"

if ! diff -u "$work/windows.txt" "$work/ours.txt" >"$work/names.diff"; then
  echo "header_names: names whose value or size differs (- Windows, + ours):" >&2
  grep '^[-+][^-+]' "$work/names.diff" >&2
  exit 1
fi
echo "header_names: $(wc -l <"$work/ours.txt") names and sizes and $(wc -w <<<"$functions") functions agree with the Windows headers"
