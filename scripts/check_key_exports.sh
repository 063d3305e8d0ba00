#!/usr/bin/env bash
# The Windows stand-ins of the key library and the certificate decoder export every name that
# the DLL binds them by: for each entry of the Win32 table in src/device/key_api.cc, its name or
# its alternate; and they import nothing. Usage: check_key_exports.sh Sm2Clt.dll decodecert.dll
set -euo pipefail
cd "$(dirname "$0")/.."
exports() {
  i686-w64-mingw32-objdump -p "$1" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^[[:space:]]*\[ *[0-9]*\] \(.*\)$/\1/p'
}
table=$(sed -n '/^#if defined(_WIN32)/,/^#else/p' src/device/key_api.cc | grep -o '{"[^"]*", [^}]*}')
[[ $(wc -l <<<"$table") -eq 11 ]] || { echo "key export check: the Win32 table has not 11 entries" >&2; exit 1; }
found=$( (exports "$1"; exports "$2") | sort -u)
status=0
while read -r entry; do
  name=$(sed 's/^{"\([^"]*\)".*/\1/' <<<"$entry")
  alternate=$(sed -n 's/.*, "\([^"]*\)"}$/\1/p' <<<"$entry")
  if grep -qxF -- "$name" <<<"$found"; then
    echo "bound: $name"
  elif [[ -n "$alternate" ]] && grep -qxF -- "$alternate" <<<"$found"; then
    echo "bound: $alternate (for $name)"
  else
    echo "key export check failed: neither $name nor ${alternate:-its alternate} is exported" >&2
    status=1
  fi
done <<<"$table"
# Nothing imported: a stand-in links no C runtime nor any other library.
for dll in "$1" "$2"; do
  if i686-w64-mingw32-objdump -p "$dll" | grep -q "DLL Name:"; then
    echo "key export check failed: $(basename "$dll") imports from other libraries" >&2
    status=1
  fi
done
exit "$status"
