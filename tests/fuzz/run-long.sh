#!/bin/sh
# make fuzz-long: runs each fuzz target of a fuzz build for SECONDS, one after
# another, on its seed corpus and the key dictionary. New inputs gather in
# BUILD/fuzz-long/<target>/corpus and are kept for the next run; crash and
# leak inputs go to BUILD/fuzz-long/<target>/artifacts. Ends with each
# target's executions, rate and coverage; exits non-zero on any finding.
set -u
build=$1
seconds=$2
targets=$build/tests/fuzz/long-targets.tsv
[ -f "$targets" ] || { echo "no fuzz targets in $build (is it a fuzz build?)" >&2; exit 2; }
failed=0
tab=$(printf '\t')
summary=""
while IFS="$tab" read -r name program seeds options; do
  work=$build/fuzz-long/$name
  mkdir -p "$work/corpus" "$work/artifacts"
  echo "== fuzz $name: $seconds s"
  # shellcheck disable=SC2086 # options are separate words
  "$program" -max_total_time="$seconds" $options -artifact_prefix="$work/artifacts/" \
    "$work/corpus" "$seeds" >"$work/log.txt" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log.txt")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log.txt")
  coverage=$(grep -E '^#[0-9]+' "$work/log.txt" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+')
  line="$name: ${runs:-?} inputs, ${rate:-?}/s, ${coverage:-no coverage}"
  if [ "$status" -ne 0 ]; then
    failed=$((failed + 1))
    line="$line, FAILED (status $status, see $work/log.txt)"
    grep -E "^(==[0-9]+==ERROR|SUMMARY|property broken|artifact_prefix)" "$work/log.txt" | head -n 5
  fi
  summary="$summary$line
"
done <"$targets"
printf '%s' "$summary"
[ "$failed" -eq 0 ]
