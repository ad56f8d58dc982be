#!/bin/sh
# Assembles the drop-in archive from the native, win32 and studio builds into
# DIST_DIR/Dashwright-<version>.zip, laid out as the game folder expects,
# with the author kit in Dashwright-authoring/ beside it.
# The same builds give the same bytes: entries in byte order, one time and
# one mode for every file, no extra fields. `make package` builds first.
set -eu
usage="usage: make-package.sh DIST_DIR"
[ $# -eq 1 ] || { echo "$usage" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
native=$root/build/native
studio=$root/build/studio
# The win32 build's folder as the presets name it (CMakePresets.json).
win32=$(cd "$root" && cmake --preset native -N | sed -n 's/^ *DW_WIN32_BUILD="\(.*\)"$/\1/p')

version=$(sed -n 's/^project(Dashwright VERSION \([0-9][0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
if [ -z "$version" ]; then
  echo "make-package.sh: no project version in CMakeLists.txt" >&2
  exit 1
fi

# The static run-time inside both Windows programs: the mingw-w64 C run-time
# with winpthreads, and libgcc with libstdc++.
mingw_notice=/usr/share/doc/mingw-w64-common/copyright
gcc_notice=/usr/share/doc/gcc-mingw-w64-base/copyright
art=$native/tools/art/dashwright-art
docs=$native/tools/docs/dashwright-docs
if ! command -v cmark-gfm >/dev/null 2>&1; then
  echo "make-package.sh: cmark-gfm is missing (tests/install-deps.sh installs it)" >&2
  exit 1
fi
for file in "$art" "$docs" "$win32/src/Dashwright.asi" "$win32/tools/check/dashwright-check.exe" \
            "$win32/sdk/FrameMeter.asi" \
            "$studio/Dashwright-Studio.html" "$mingw_notice" "$gcc_notice"; do
  if [ ! -f "$file" ]; then
    echo "make-package.sh: $file is missing (make package builds what is needed)" >&2
    exit 1
  fi
done

mkdir -p "$1"
dist=$(cd "$1" && pwd)
archive=$dist/Dashwright-$version.zip
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# Players open these in Notepad, which older Windows shows as one line
# without carriage returns.
crlf() { sed 's/\r*$/\r/' "$1" >"$2"; }

"$art" "$stage" >/dev/null
mkdir -p "$stage/scripts" "$stage/Dashwright-licences"
cp "$win32/src/Dashwright.asi" "$stage/scripts/Dashwright.asi"
cp "$win32/tools/check/dashwright-check.exe" "$stage/dashwright-check.exe"
cp "$studio/Dashwright-Studio.html" "$stage/Dashwright-Studio.html"
crlf "$root/package/Dashwright.ini" "$stage/scripts/Dashwright.ini"
install -D "$root/docs/examples/default-hud/scripts/Dashwright-recordings/example-lap.csv" "$stage/scripts/Dashwright-recordings/example-lap.csv"
crlf "$root/package/Dashwright-README.txt" "$stage/Dashwright-README.txt"
crlf "$mingw_notice" "$stage/Dashwright-licences/mingw-w64-runtime.txt"
crlf "$gcc_notice" "$stage/Dashwright-licences/gcc-runtime.txt"
cp "$stage/scripts/Dashwright/LICENSE-DejaVu.txt" "$stage/Dashwright-licences/DejaVu-fonts.txt"
# For other plug-ins' authors: the header, the example's source and binary.
mkdir -p "$stage/Dashwright-sdk/example"
cp "$root/sdk/README.md" "$root/sdk/dashwright_extensions.h" "$stage/Dashwright-sdk/"
cp "$root/sdk/example/frame_meter.c" "$root/sdk/example/scene_log.cpp" \
   "$win32/sdk/FrameMeter.asi" "$stage/Dashwright-sdk/example/"

# The author kit: the guide as one page with its pictures inside, every
# example HUD of the guide with its textures, the example per-car HUD and
# the texture templates. Nothing of it lands in the game's own folders.
kit=$stage/Dashwright-authoring
mkdir -p "$kit/examples"
cmark-gfm -e table "$root/docs/authoring.md" >"$stage/authoring-body.html"
"$docs" page "$stage/authoring-body.html" "$root/docs" "$kit/authoring.html"
rm "$stage/authoring-body.html"
for example in "$root"/docs/examples/*/; do
  name=$(basename "$example")
  mkdir -p "$kit/examples/$name"
  cp -R "$example/scripts" "$kit/examples/$name/scripts"
done
"$docs" textures "$kit/examples"
"$art" --kit "$kit"
for file in $(find "$kit" -name '*.ini' -o -name '*.txt' -o -name '*.csv'); do
  crlf "$file" "$file.crlf" && mv "$file.crlf" "$file"
done

find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
find "$stage" -exec env TZ=UTC touch -d "2000-01-01 00:00:00" {} +
rm -f "$archive"
(cd "$stage" && find . -type f | LC_ALL=C sort | sed 's|^\./||' |
  TZ=UTC zip -X -D -q -9 -@ "$archive")
echo "$archive"
