#!/usr/bin/env bash
# The DLL exports exactly four names, ordinals 1 to 4, the decorated names at the same
# addresses as the plain ones: callers bind either form, some by ordinal.
set -euo pipefail
dll="$1"
table=$(i686-w64-mingw32-objdump -p "$dll")
fail() { echo "export check failed: $*" >&2; echo "$table" | sed -n '/Export Tables/,/^PE File Base/p' >&2; exit 1; }

grep -q "Ordinal Base[[:space:]]*1$" <<<"$table" || fail "ordinal base is not 1"
names=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$table" | sed -n 's/^[[:space:]]*\[ *\([0-9]*\)\] \(.*\)$/\1 \2/p')
want=$'0 ZV_FreeMemory\n1 ZV_OperateDisk\n2 _ZV_FreeMemory@4\n3 _ZV_OperateDisk@8'
[[ "$names" == "$want" ]] || fail "names and ordinals: $names"
rvas=($(sed -n '/Export Address Table -- Ordinal Base/,/^$/p' <<<"$table" | awk '/Export RVA/ {print $(NF-2)}'))
[[ ${#rvas[@]} -eq 4 ]] || fail "${#rvas[@]} addresses"
[[ "${rvas[0]}" == "${rvas[2]}" && "${rvas[1]}" == "${rvas[3]}" && "${rvas[0]}" != "${rvas[1]}" ]] ||
  fail "decorated names at other addresses: ${rvas[*]}"
echo "exports of $(basename "$dll"): 1 ZV_FreeMemory, 2 ZV_OperateDisk, 3 _ZV_FreeMemory@4, 4 _ZV_OperateDisk@8"
