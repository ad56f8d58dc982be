#!/bin/sh
# assemble.sh PAGE_DIR MODULE_JS FUNCTIONS_JS OUT_HTML: one self-contained
# page. The module's script with the list of its functions, the style and
# the page's script go inside studio.html where it names them, so that the
# file works opened from disk, offline.
set -eu
[ $# -eq 4 ] || { echo "usage: assemble.sh PAGE_DIR MODULE_JS FUNCTIONS_JS OUT_HTML" >&2; exit 2; }
page=$1 module=$2 functions=$3 out=$4
for file in "$page/studio.html" "$page/studio.css" "$page/studio.js" "$module" "$functions"; do
  [ -f "$file" ] || { echo "assemble.sh: $file is missing" >&2; exit 1; }
done
for marker in '<!-- module -->' '<link rel="stylesheet" href="studio.css">' \
              '<script src="studio.js"></script>'; do
  if [ "$(grep -cF "$marker" "$page/studio.html")" -ne 1 ]; then
    echo "assemble.sh: studio.html must hold $marker once" >&2
    exit 1
  fi
done
# A script's text ends at the first "</script"; the module's JavaScript
# must hold none, or the page would end it early.
if grep -qi '</script' "$module" "$functions" "$page/studio.js"; then
  echo "assemble.sh: a script holds </script" >&2
  exit 1
fi

# Each marker's line is replaced by the file it names, wrapped in its tag;
# the rest of the page is copied as it stands.
parts=$(mktemp -d)
trap 'rm -rf "$parts"' EXIT
wrap() { { printf '<%s>\n' "$1"; cat "$2"; printf '\n</%s>\n' "$1"; } >"$parts/$3"; }
cat "$module" "$functions" >"$parts/module.js"
wrap script "$parts/module.js" module
wrap style "$page/studio.css" style
wrap script "$page/studio.js" page
sed -e '\%<!-- module -->%{' -e "r $parts/module" -e 'd' -e '}' \
    -e '\%<link rel="stylesheet" href="studio.css">%{' -e "r $parts/style" -e 'd' -e '}' \
    -e '\%<script src="studio.js"></script>%{' -e "r $parts/page" -e 'd' -e '}' \
    "$page/studio.html" >"$out.partial"
mv "$out.partial" "$out"
