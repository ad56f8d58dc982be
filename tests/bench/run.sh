#!/bin/sh
# Runs the benchmarks of a bench build, then counts with callgrind the
# instructions that one 128 x 128 circle mask costs in the per-pixel form
# and in the product's span form.
set -eu
build=${1:-build/bench}
bin="$build/tests/bench/dw-mask-bench"
[ -x "$bin" ] || { echo "no $bin: build the bench preset first" >&2; exit 1; }

"$bin" --benchmark_min_time=0.2

masks=48
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count() {
  valgrind --tool=callgrind --callgrind-out-file="$out/$1.out" --toggle-collect="$2" \
    "$bin" --masks=$masks --form="$1" >/dev/null 2>"$out/$1.log" ||
    { cat "$out/$1.log" >&2; exit 1; }
  total=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$out/$1.out")
  [ -n "$total" ] || total=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out/$1.out")
  echo $((total / masks))
}
slow=$(count per-pixel '*FillMaskStraightforward*')
fast=$(count spans 'FillSectorMask*')
echo "instructions per 128x128 mask (callgrind, mean of $masks needle arcs):"
echo "  per-pixel form: $slow"
echo "  span form:      $fast"
awk -v s="$slow" -v f="$fast" 'BEGIN { printf "  ratio:          %.1fx fewer\n", s / f }'
