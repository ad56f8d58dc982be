#!/bin/sh
# Builds every flavour and runs every suite: the native and i386 test
# programs, the fuzz targets, the structural check of the Windows build, the
# drop-in archive and the studio's module and page.
# Each stage ends with one line "STAGE: N passed, N failed", the run with
# one line "N passed, N failed"; exits non-zero on any failure.
set -u
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
passed=0
failed=0
log=build/test-logs
mkdir -p "$log"

# Adds the stage's line "NAME: N passed, N failed", the last such line of
# its log, to the run's count; a log without one is one failure.
add_stage() {
  name=$1
  line=$(grep -E "^$name: [0-9]+ passed, [0-9]+ failed$" "$2" | tail -n 1)
  [ -n "$line" ] || line="$name: 0 passed, 1 failed"
  echo "$line"
  counts=${line#"$name: "}
  passed=$((passed + ${counts%% passed*}))
  counts=${counts#*passed, }
  failed=$((failed + ${counts%% failed*}))
}

# A stage that is a script ending with its own stage line.
script_stage() {
  name=$1
  shift
  "$@" >"$log/$name.txt" 2>&1
  grep -Ev "^ok: |^$name: " "$log/$name.txt" | tail -n 40
  add_stage "$name" "$log/$name.txt"
}

# Counts a preset's ctest run: a program that runs every case in one process
# counts as its cases, from the gtest XML it writes (and as one failure more
# when it failed beyond them, e.g. a leak at exit); any other test, one
# case of a program that runs each case alone, counts as itself. A skipped
# test counts as passed. Failed cases are named.
ctest_counts() {
  name=$1
  results=$2
  awk -v name="$name" -v results="$results" '
    function attribute(text, key,    value) {
      if (!match(text, " " key "=\"[0-9]+\"")) return 0
      value = substr(text, RSTART, RLENGTH)
      gsub(/[^0-9]/, "", value)
      return value + 0
    }
    /Test +#[0-9]+: / {
      test = $0
      sub(/.*Test +#[0-9]+: /, "", test)
      sub(/ .*/, "", test)
      ok = $0 ~ / Passed / || $0 ~ /\*\*\*Skipped/
      xml = results "/" test ".xml"
      header = ""
      while ((getline text < xml) > 0)
        if (text ~ /<testsuites /) { header = text; break }
      if (header == "") {
        close(xml)
        if (ok) passed++; else { failed++; print test " FAILED" }
        next
      }
      bad = attribute(header, "failures") + attribute(header, "errors")
      passed += attribute(header, "tests") - attribute(header, "disabled") - bad
      failed += bad
      if (!ok && bad == 0) { failed++; print test " FAILED beyond its cases" }
      if (bad > 0) {
        while ((getline text < xml) > 0) {
          if (text ~ /<testcase /) {
            cname = text; sub(/.* name="/, "", cname); sub(/".*/, "", cname)
            csuite = text; sub(/.* classname="/, "", csuite); sub(/".*/, "", csuite)
          }
          if (text ~ /<failure / && !seen[csuite "." cname]++)
            print test ": " csuite "." cname " FAILED"
        }
      }
      close(xml)
    }
    END { print name ": " passed + 0 " passed, " failed + 0 " failed" }
  '
}

# One preset's build and tests.
preset_stage() {
  preset=$1
  name=$2
  echo "== $preset: build"
  if ! cmake --preset "$preset" >"$log/$preset-configure.txt" 2>&1 ||
     ! cmake --build --preset "$preset" -j "$jobs" >"$log/$preset-build.txt" 2>&1; then
    tail -n 60 "$log/$preset-configure.txt" "$log/$preset-build.txt" 2>/dev/null
    echo "$name: 0 passed, 1 failed" >"$log/$preset-counts.txt"
  else
    echo "== $preset: test"
    results=build/$preset/tests/results
    rm -rf "$results"
    ctest --preset "$preset" -j "$jobs" >"$log/$preset-test.txt" 2>&1
    ctest_counts "$name" "$results" <"$log/$preset-test.txt" >"$log/$preset-counts.txt"
    grep -v "^$name: " "$log/$preset-counts.txt" | tail -n 40
  fi
  add_stage "$name" "$log/$preset-counts.txt"
}

# win32 comes before i386: the i386 suite runs the Dashwright.asi it builds.
# The drop-in archive holds both builds' programs: checked once win32 is
# built. The studio's page stories (tests/studio/run.sh) follow its module's.
# The Wine stage runs the native and win32 builds' programs in real Windows
# runtimes, under a time limit of its own.
default="native win32 i386 fuzz studio wine"
# With the win32 build in this run, the i386 suite must find the plug-in it
# built: a missing Dashwright.asi fails the PE host tests instead of
# skipping them.
case " ${PRESETS:-$default} " in
  *" win32 "*) export DW_REQUIRE_PLUGIN=1 ;;
esac
for preset in ${PRESETS:-$default}; do
  case $preset in
    win32)
      preset_stage win32 win32
      script_stage package env JOBS="$jobs" sh tests/package/run.sh
      ;;
    studio)
      preset_stage studio studio-module
      script_stage studio env DW_STUDIO_HTML="$(pwd)/build/studio/Dashwright-Studio.html" \
        JOBS="$jobs" sh tests/studio/run.sh
      ;;
    wine) script_stage wine timeout -k 10 600 sh tests/wine/run.sh ;;
    *) preset_stage "$preset" "$preset" ;;
  esac
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
