#!/bin/sh
# The studio page's browser stories (stories.js) in Debian's Chromium,
# headless. Needs dist/Dashwright-Studio.html (make studio) and the native
# preview and art tool (the native suite's build); DW_PREVIEW, DW_ART,
# DW_STUDIO_HTML and DW_CHROMIUM name others. Ends with one line
# "studio: N passed, N failed"; anything missing is a failure.
set -u
cd "$(dirname "$0")/../.."
if ! command -v node >/dev/null 2>&1; then
  echo "FAIL studio set-up: node is missing"
  echo "studio: 0 passed, 1 failed"
  exit 1
fi
exec node tests/studio/stories.js "$@"
