#!/bin/sh
# Regenerates what the authoring guide shows: the key reference between its
# marker lines, the example HUDs' textures and the pictures drawn from them.
# Run from the repository's root by make docs, after the native build.
set -eu
build=${BUILD:-build/native}
docs=$build/tools/docs/dashwright-docs
preview=$build/tools/preview/dashwright-preview

"$docs" update docs/authoring.md
"$docs" textures docs/examples
mkdir -p docs/images
for list in docs/examples/*/pictures; do
  example=$(dirname "$list")
  grep -v '^#' "$list" | while read -r image args; do
    [ -n "$image" ] || continue
    # shellcheck disable=SC2086 # the arguments are words of the list
    "$preview" --game "$example" $args --out "docs/images/$image.png" >/dev/null
    echo "docs/images/$image.png"
  done
done
