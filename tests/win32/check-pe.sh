#!/bin/sh
# Checks Dashwright.asi as the game's plug-in loader and other plug-ins see it:
# a PE32 i386 DLL, importing only system libraries the game already has, and
# exporting exactly the names listed (one "ordinal name" per line) in
# expected-exports.txt.
set -u
asi=$1
expected=$2
objdump=i686-w64-mingw32-objdump
fail=0
err() { echo "FAIL: $*"; fail=1; }

headers=$($objdump -p "$asi") || { echo "FAIL: cannot read $asi"; exit 1; }

echo "$headers" | grep -q "file format pei-i386" || err "not a PE32 i386 image"
echo "$headers" | grep -Eq "^Characteristics.*" || err "no file header"
echo "$headers" | grep -q "	DLL" || err "not a DLL"

allowed="kernel32.dll user32.dll d3d9.dll d3dx9_43.dll msvcrt.dll"
for dll in $(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z'); do
  case " $allowed " in
    *" $dll "*) echo "imports $dll" ;;
    *) err "imports $dll" ;;
  esac
done

# Export table as "ordinal name" lines: every entry of the export address
# table with the name that points at it, so an export without a name shows
# up as "(no name)". Name lines give the ordinal either as an index from the
# ordinal base ("[   0] name") or, in newer binutils, as "+base[   1] rva name".
actual=$(echo "$headers" | awk '
  /^Export Address Table -- Ordinal Base/ { base = $NF; addresses = 1; next }
  /^\[Ordinal\/Name Pointer\] Table/ { addresses = 0; names = 1; next }
  addresses && /\+base\[ *[0-9]+\]/ {
    match($0, /\+base\[ *[0-9]+\]/)
    ord = substr($0, RSTART, RLENGTH); gsub(/[^0-9]/, "", ord)
    exported[ord + 0] = 1; next
  }
  names && /^[[:space:]]*\[ *[0-9]+\]/ {
    line = $0
    if (match(line, /\+base\[ *[0-9]+\]/)) {
      ord = substr(line, RSTART, RLENGTH); gsub(/[^0-9]/, "", ord)
      sub(/.*\+base\[ *[0-9]+\] *[0-9a-fA-F]+ /, "", line)
    } else {
      match(line, /\[ *[0-9]+\]/)
      ord = substr(line, RSTART, RLENGTH); gsub(/[^0-9]/, "", ord); ord += base
      sub(/^[[:space:]]*\[ *[0-9]+\] /, "", line)
    }
    name[ord + 0] = line; exported[ord + 0] = 1; next
  }
  names && !/^[[:space:]]*\[/ { names = 0 }
  END { for (o in exported) print o " " ((o in name) ? name[o] : "(no name)") }' | sort)
want=$(grep -v '^[[:space:]]*$' "$expected" | sort)
if [ "$actual" != "$want" ]; then
  err "exports differ"
  echo "expected:"; echo "$want"
  echo "actual:"; echo "$actual"
else
  echo "exports match ($(echo "$want" | grep -c . ) names)"
fi
exit $fail
