#!/usr/bin/env bash
# Checks the export table of kelvane.dll: exactly the fourteen procedures
# under their undecorated names. In a 32-bit library each must also be
# __stdcall, that is every return of its code removes the twelve bytes of its
# three arguments ("ret $0xc"), as callers that resolve the names expect; a
# 64-bit one has a single calling convention.
#
# usage: check_exports.sh KELVANE_DLL OBJDUMP
set -euo pipefail
dll=$1
objdump=$2

expected="AddProcedure AndProcedure CmpProcedure IdivProcedure ImulProcedure NotProcedure OrProcedure
RolProcedure RorProcedure ShlProcedure ShrProcedure SubProcedure TestProcedure XorProcedure"
headers=$("$objdump" -p "$dll")
image_base=$(sed -n 's/^ImageBase[[:space:]]*//p' <<<"$headers")
[ -n "$image_base" ] || { echo "check_exports: $dll has no PE headers" >&2; exit 1; }

# "[   3] +base[   4] 17f0 Export RVA" gives the address of entry 3, and
# "[   3] IdivProcedure" under the name table the name of that entry.
declare -A rva_of_entry
while read -r entry rva; do rva_of_entry[$entry]=$rva; done < <(
  sed -n 's/^[[:space:]]*\[ *\([0-9]*\)\] +base\[ *[0-9]*\] *\([0-9a-f]*\) Export RVA.*/\1 \2/p' <<<"$headers")
names=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *\([0-9]*\)\] \([A-Za-z_@0-9]*\)$/\1 \2/p' <<<"$headers")

actual=$(awk '{print $2}' <<<"$names" | sort | xargs)
if [ "$actual" != "$(xargs <<<"$expected" | tr ' ' '\n' | sort | xargs)" ]; then
  echo "check_exports: $dll exports \"$actual\", not the fourteen procedures" >&2
  exit 1
fi

if ! grep -q 'file format pei-i386' <<<"$headers"; then
  echo "check_exports: $dll exports the fourteen procedures"
  exit 0
fi

status=0
while read -r entry name; do
  address=$(printf '0x%x' $((0x$image_base + 0x${rva_of_entry[$entry]})))
  # The code from the entry point up to the next symbol: the procedure.
  # Every procedure is far shorter than the stretch disassembled.
  listing=$("$objdump" -d --start-address="$address" --stop-address=$((address + 0x1000)) "$dll")
  code=$(awk '/^[0-9a-f]+ <.*>:$/ { if (seen++) exit } seen' <<<"$listing")
  returns=$(grep -E '[[:space:]]ret[lw]?([[:space:]]|$)' <<<"$code" || true)
  if [ -z "$returns" ]; then
    echo "check_exports: $name has no return" >&2
    status=1
  elif grep -qv 'ret[lw]\?[[:space:]]*\$0xc$' <<<"$returns"; then
    echo "check_exports: $name does not remove its 12 bytes of arguments:" >&2
    echo "$returns" >&2
    status=1
  fi
done <<<"$names"
[ "$status" -eq 0 ] && echo "check_exports: $dll exports the fourteen procedures, each returning with ret \$0xc"
exit "$status"
