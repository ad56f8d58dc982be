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

# One frame of the preview's full sample HUD, drawn by HUD::Draw with the
# stand-in's rasterisation and call log switched off (standin::
# SetRasterization and SetCallLog). Counted over 10 and over 30 frames
# after a first frame that computes every mask; the difference divided by
# 20 leaves one frame, without the set-up and the first frame.
hud="$build/tests/bench/dw-hud-bench"
[ -x "$hud" ] || { echo "no $hud: build the bench preset first" >&2; exit 1; }
here=$(dirname "$0")
frame() {
  valgrind --tool=callgrind --callgrind-out-file="$out/hud-$1-$2.out" \
    --toggle-collect='HUD::Draw()' "$hud" --frames="$2" --rpm="$1" >/dev/null \
    2>"$out/hud-$1-$2.log" || { cat "$out/hud-$1-$2.log" >&2; exit 1; }
  awk -f "$here/product_share.awk" "$out/hud-$1-$2.out"
}
"$hud" --benchmark_min_time=0.2
echo "instructions per HUD::Draw frame of the sample HUD (callgrind, no rasterisation, no call log):"
for rpm in steady moving; do
  set -- $(frame $rpm 10)
  total10=$1 inside10=$2
  set -- $(frame $rpm 30)
  total30=$1 inside30=$2
  shift 2
  total=$(((total30 - total10) / 20))
  own=$(((total30 - inside30 - total10 + inside10) / 20))
  printf '  rpm %-7s %8d in all, %8d in product code, %8d in the stand-in\n' \
    "$rpm:" "$total" "$own" $((total - own))
  echo "  product functions that call the allocator: $*"
done
