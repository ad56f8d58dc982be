#!/bin/sh
# Builds the drop-in archive, unpacks it as a player would and checks it:
# its listing, that the same builds give the same bytes, that its Windows
# programs need no DLL it lacks, that the checker finds nothing in its
# configuration, that the author kit's guide, examples and packages hold
# up, that the preview draws its HUDs from it, and that the studio page in
# it stands alone. One line per
# check, then "package: N passed, N failed"; exits non-zero on any failure.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
here=$root/tests/package
cd "$root"
log=build/test-logs
mkdir -p "$log"
jobs=${JOBS:-$(nproc)}
native=build/native
passed=0
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

pass() { echo "ok: $1"; passed=$((passed + 1)); }
fail() { echo "FAIL: $1"; failed=$((failed + 1)); }
finish() {
  echo "package: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

echo "== package: build"
if ! { cmake --preset native && cmake --build --preset native -j "$jobs" \
         --target dashwright-art dashwright-check dashwright-docs dashwright-preview &&
       cmake --preset win32 && cmake --build --preset win32 -j "$jobs" \
         --target Dashwright dashwright-check FrameMeter &&
       cmake --preset studio && cmake --build --preset studio -j "$jobs" \
         --target studio-page; } >"$log/package-build.txt" 2>&1 ||
   ! sh package/make-package.sh "$work/dist" >>"$log/package-build.txt" 2>&1; then
  tail -n 40 "$log/package-build.txt"
  fail "the archive builds"
  finish
fi
pass "the archive builds"
archive=$(ls "$work"/dist/Dashwright-*.zip)

echo "== package: test"
unzip -Z1 "$archive" >"$work/listing.txt"
if diff -u "$here/expected-listing.txt" "$work/listing.txt"; then
  pass "the archive holds what tests/package/expected-listing.txt lists"
else
  fail "the archive holds what tests/package/expected-listing.txt lists"
fi

if sh package/make-package.sh "$work/again" >/dev/null 2>&1 &&
   cmp -s "$archive" "$work/again/$(basename "$archive")"; then
  pass "the same builds make the same archive, byte for byte"
else
  fail "the same builds make the same archive, byte for byte"
fi

game=$work/game
mkdir -p "$game"
unzip -q "$archive" -d "$game"

# Both programs link their run-time statically: a player's Windows has the
# system's libraries and DirectX's, nothing of the compiler's.
windows_ok=1
for program in scripts/Dashwright.asi dashwright-check.exe Dashwright-sdk/example/FrameMeter.asi; do
  for dll in $(i686-w64-mingw32-objdump -p "$game/$program" |
               sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z'); do
    case " kernel32.dll user32.dll msvcrt.dll d3d9.dll d3dx9_43.dll " in
      *" $dll "*) ;;
      *) echo "$program imports $dll"; windows_ok=0 ;;
    esac
  done
done
if [ "$windows_ok" -eq 1 ]; then
  pass "the Windows programs need only system and DirectX libraries"
else
  fail "the Windows programs need only system and DirectX libraries"
fi

check=$native/tools/check/dashwright-check
if "$check" "$game" >"$work/check.txt" 2>&1; then
  pass "the checker finds nothing in the packaged configuration"
else
  cat "$work/check.txt"
  fail "the checker finds nothing in the packaged configuration"
fi

# The author kit: the guide holds every picture and section of its
# Markdown; every example passes the checker as it stands in the kit (the
# per-car one for its car), and the game's own CARS folder gets nothing.
kit=$game/Dashwright-authoring
if python3 "$here/guide_html.py" "$kit/authoring.html" docs/authoring.md docs/images; then
  pass "the kit's guide holds every picture and section of docs/authoring.md"
else
  fail "the kit's guide holds every picture and section of docs/authoring.md"
fi
kit_ok=1
for example in "$kit"/examples/*/; do
  car=""
  [ -d "$example/CARS/Example" ] && car=Example
  if ! "$check" ${car:+--car "$car"} "$example" >"$work/check.txt" 2>&1; then
    cat "$work/check.txt"
    kit_ok=0
  fi
done
if [ "$kit_ok" -eq 1 ] && [ ! -e "$game/CARS" ]; then
  pass "every example of the kit passes the checker, and nothing goes into CARS"
else
  fail "every example of the kit passes the checker, and nothing goes into CARS"
fi

# An example packed as an author would share it, and the package checked
# as a player would before installing it.
if "$check" --pack "$work/first-hud.zip" "$kit/examples/first-hud" >"$work/check.txt" 2>&1 &&
   "$check" "$work/first-hud.zip" >>"$work/check.txt" 2>&1; then
  pass "a kit example packs, and its package passes the checker"
else
  cat "$work/check.txt"
  fail "a kit example packs, and its package passes the checker"
fi

# A HUD on screen changes a good part of the picture against a frame drawn
# with the car not in play, which shows no HUD; the example car's own HUD,
# coloured apart, changes a good part of the default one.
preview=$native/tools/preview/dashwright-preview
size=640x360
least=$((640 * 360 / 50))
draw() {
  "$preview" --game "$game" --size "$size" --set rpm=4500 --set redline=7000 --set speed=96 \
    --set gear=3 "$@" >/dev/null 2>&1
}
differ() {
  changed=$(python3 "$here/changed_pixels.py" "$1" "$2") && [ "$changed" -ge "$least" ] && return
  echo "$(basename "$1") and $(basename "$2"): ${changed:-no count of} changed pixels, $least wanted"
  return 1
}
draw --set ready=0 --out "$work/none.png"
if draw --out "$work/default.png" && differ "$work/none.png" "$work/default.png"; then
  pass "the preview draws the packaged HUD through --game"
else
  fail "the preview draws the packaged HUD through --game"
fi
if "$preview" --game "$kit/examples/per-car-hud" --size "$size" --set rpm=4500 --set redline=7000 \
     --set speed=96 --set gear=3 --set car=Example --out "$work/car.png" >/dev/null 2>&1 &&
   differ "$work/none.png" "$work/car.png" && differ "$work/default.png" "$work/car.png"; then
  pass "the preview draws the kit's example car HUD through --game"
else
  fail "the preview draws the kit's example car HUD through --game"
fi

# Opened from disk with no network, the page has everything inside: the
# module with its WebAssembly, the style and the script, and nothing it
# would fetch.
page=$game/Dashwright-Studio.html
if grep -q "DashwrightModule" "$page" && grep -q "data:application/octet-stream;base64," "$page" &&
   grep -q "<style>" "$page" &&
   ! grep -Eiq "<script[^>]* src=|<link[^>]* href=|https?://[^\"' ]*\.(js|css|wasm)" "$page"; then
  pass "the studio page holds its module, style and script and fetches nothing"
else
  fail "the studio page holds its module, style and script and fetches nothing"
fi

finish
