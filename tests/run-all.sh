#!/bin/sh
# Builds every flavour and runs every suite: the native and i386 test
# programs, the fuzz targets, the structural check of the Windows build and
# the studio's module and page.
# Ends with one line "N passed, N failed"; exits non-zero on any failure.
set -u
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
passed=0
failed=0
log=build/test-logs
mkdir -p "$log"

suite() {
  preset=$1
  echo "== $preset: build"
  if ! cmake --preset "$preset" >"$log/$preset-configure.txt" 2>&1 ||
     ! cmake --build --preset "$preset" -j "$jobs" >"$log/$preset-build.txt" 2>&1; then
    tail -n 60 "$log/$preset-configure.txt" "$log/$preset-build.txt" 2>/dev/null
    echo "== $preset: BUILD FAILED"
    failed=$((failed + 1))
    return
  fi
  echo "== $preset: test"
  results=build/$preset/tests/results
  rm -rf "$results"
  ctest --preset "$preset" -j "$jobs" >"$log/$preset-test.txt" 2>&1
  grep -E "^[0-9]+% tests passed|Failed|\*\*\*" "$log/$preset-test.txt" | tail -n 40
  summary=$(grep -E "tests passed, [0-9]+ tests failed out of [0-9]+" "$log/$preset-test.txt" | tail -n 1)
  if [ -z "$summary" ]; then
    tail -n 40 "$log/$preset-test.txt"
    failed=$((failed + 1))
    return
  fi
  f=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/')
  t=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/')
  passed=$((passed + t - f))
  failed=$((failed + f))
  for xml in "$results"/*.xml; do
    [ -f "$xml" ] && cases "$xml"
  done
}

# A program that runs all its cases in one process is one test to ctest and
# writes its cases' results as gtest XML: it counts as its cases instead, and
# its failed cases are named.
cases() {
  file=$1
  program=$(basename "$file" .xml)
  run=$(($(attribute tests) - $(attribute disabled)))
  bad=$(($(attribute failures) + $(attribute errors)))
  if grep -Eq "Test +#[0-9]+: $program [. ]*Passed" "$log/$preset-test.txt"; then
    passed=$((passed + run - 1))
  elif [ "$bad" -eq 0 ]; then
    # Its cases passed and the program failed beyond them (e.g. a leak at
    # exit): that stays one failure.
    passed=$((passed + run))
  else
    passed=$((passed + run - bad))
    failed=$((failed + bad - 1))
    awk -v program="$program" '
      /<testcase / {
        name = $0; sub(/.* name="/, "", name); sub(/".*/, "", name)
        suite = $0; sub(/.* classname="/, "", suite); sub(/".*/, "", suite)
      }
      /<failure / && !seen[suite "." name]++ { print program ": " suite "." name " FAILED" }
    ' "$file"
  fi
}
attribute() { sed -n "s/.*<testsuites[^>]* $1=\"\([0-9]*\)\".*/\1/p" "$file"; }

# The drop-in archive holds both builds' programs: checked once win32 is built.
package() {
  JOBS=$jobs sh tests/package/run.sh >"$log/package.txt" 2>&1
  grep -v "^ok: " "$log/package.txt"
  summary=$(sed -n 's/^package: \([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' "$log/package.txt")
  if [ -z "$summary" ]; then
    failed=$((failed + 1))
    return
  fi
  passed=$((passed + ${summary% *}))
  failed=$((failed + ${summary#* }))
}

# The studio: its preset's tests under node (the reader's numbers, the
# module on the sample game), then the page's stories in the browser when
# tests/studio/run.sh is there, which ends "studio: N passed, N failed".
studio() {
  suite studio
  [ -f tests/studio/run.sh ] || return
  DW_STUDIO_HTML=$(pwd)/build/studio/Dashwright-Studio.html JOBS=$jobs \
    sh tests/studio/run.sh >"$log/studio-stories.txt" 2>&1
  grep -v "^ok: " "$log/studio-stories.txt" | tail -n 40
  summary=$(sed -n 's/^studio: \([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' \
            "$log/studio-stories.txt" | tail -n 1)
  if [ -z "$summary" ]; then
    failed=$((failed + 1))
    return
  fi
  passed=$((passed + ${summary% *}))
  failed=$((failed + ${summary#* }))
}

# The shipped plug-in in real Windows runtimes (tests/wine/run.sh, after the
# native and win32 builds, whose tools it runs), ending "wine: N passed, N failed".
wine_stage() {
  timeout -k 10 600 sh tests/wine/run.sh >"$log/wine.txt" 2>&1
  grep -v "^ok: " "$log/wine.txt" | tail -n 40
  summary=$(sed -n 's/^wine: \([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' "$log/wine.txt" | tail -n 1)
  [ -n "$summary" ] || summary="0 1"
  passed=$((passed + ${summary% *}))
  failed=$((failed + ${summary#* }))
}

# win32 comes before i386: the i386 suite runs the Dashwright.asi it builds.
default="native win32 i386"
[ -f tests/fuzz/CMakeLists.txt ] && default="$default fuzz"
default="$default studio wine"
# With the win32 build in this run, the i386 suite must find the plug-in it
# built: a missing Dashwright.asi fails the PE host tests instead of
# skipping them.
case " ${PRESETS:-$default} " in
  *" win32 "*) export DW_REQUIRE_PLUGIN=1 ;;
esac
for preset in ${PRESETS:-$default}; do
  if [ "$preset" = studio ]; then
    studio
    continue
  fi
  if [ "$preset" = wine ]; then
    wine_stage
    continue
  fi
  suite "$preset"
  if [ "$preset" = win32 ]; then package; fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
