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

# Instructions of one frame of the preview's full sample HUD, with the
# stand-in's rasterisation and call log switched off (standin::
# SetRasterization and SetCallLog): counted over 10 and over 30 frames, the
# difference divided by 20 leaves one frame without the set-up and the first
# frame (which computes every mask and, through RenderHud, builds the HUD).
here=$(dirname "$0")
# One frame of `program` counted in the functions `collect` matches: sets
# total, own (outside the stand-in) and allocating (the product functions
# that call the allocator in any counted frame). The words after the first
# three go to the program; `key` names the counts' files.
one_frame() {
  key=$1 collect=$2 program=$3
  shift 3
  for frames in 10 30; do
    valgrind --tool=callgrind --callgrind-out-file="$out/$key-$frames.out" \
      --toggle-collect="$collect" "$program" --frames="$frames" "$@" >/dev/null \
      2>"$out/$key-$frames.log" || { cat "$out/$key-$frames.log" >&2; exit 1; }
  done
  set -- $(awk -f "$here/product_share.awk" "$out/$key-10.out")
  total10=$1 inside10=$2
  set -- $(awk -f "$here/product_share.awk" "$out/$key-30.out")
  total30=$1 inside30=$2
  shift 2
  allocating=$*
  total=$(((total30 - total10) / 20))
  own=$(((total30 - inside30 - total10 + inside10) / 20))
}
per_frame() {
  program=$1 collect=$2 name=$3
  [ -x "$program" ] || { echo "no $program: build the bench preset first" >&2; exit 1; }
  "$program" --benchmark_min_time=0.2
  echo "instructions per $name frame of the sample HUD (callgrind, no rasterisation, no call log):"
  for rpm in steady moving; do
    one_frame "$name-$rpm" "$collect" "$program" --rpm="$rpm"
    printf '  rpm %-7s %8d in all, %8d in product code, %8d in the stand-in\n' \
      "$rpm:" "$total" "$own" $((total - own))
    echo "  product functions that call the allocator in any counted frame: $allocating"
  done
}

per_frame "$build/tests/bench/dw-hud-bench" 'HUD::Draw()' HUD::Draw
# What the device and the batchers see of a steady frame: our calls, by
# method (placement's GetViewport, SetTransform and
# D3DXMatrixTransformation2D included).
echo "calls of one steady HUD::Draw frame of the sample HUD, by method:"
"$build/tests/bench/dw-hud-bench" --calls
# A whole RenderHud frame (overlay off), and the time of a hot reload:
# ReleaseHud, LoadConfig and the build.
per_frame "$build/tests/bench/dw-frame-bench" 'RenderHud*' RenderHud
# The same frame with a recording running: the row of each frame formatted
# and copied into memory (the writer thread's disk work is not counted).
per_frame "$build/tests/bench/dw-recording-bench" 'RenderHud*' RenderHud-recording
# The same frame with AutoReload on: the flag read per frame (the watcher
# thread's checks, once a second, are not counted).
per_frame "$build/tests/bench/dw-auto-reload-bench" 'RenderHud*' RenderHud-auto-reload
# A whole picture at 1920 x 1080 with rasterisation on: the backdrop and a
# RenderHud frame drawn by the stand-in's software device.
raster="$build/tests/bench/dw-raster-bench"
[ -x "$raster" ] || { echo "no $raster: build the bench preset first" >&2; exit 1; }
"$raster" --benchmark_min_time=0.5
# The SDK's example plug-in, FrameMeter.asi: one frame of its EndScene
# extension, its own code apart from the stand-in's device and state blocks
# behind its five device calls (counted as above, 30 frames less 10).
meter="$build/tests/bench/dw-frame-meter-bench"
[ -x "$meter" ] || { echo "no $meter: build the bench preset first" >&2; exit 1; }
"$meter" --benchmark_min_time=0.2
one_frame meter 'OnEndScene*' "$meter"
echo "instructions per FrameMeter frame (callgrind, no rasterisation, no call log):"
printf '  %8d in all, %8d in the example, %8d in the stand-in\n' "$total" "$own" $((total - own))
