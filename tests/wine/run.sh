#!/bin/sh
# The Wine stage: the shipped Dashwright.asi loaded, hooked and drawn by two
# Direct3D 9 implementations that nobody here wrote (Wine's own, on Mesa's
# OpenGL, and DXVK, on Mesa's Vulkan), in the Windows host of tests/wine/host
# and a Debian trixie root made by setup.sh. Each story runs on both; each
# frame is held against dashwright-preview's picture of the same game folder
# and telemetry within a bound that names what may differ.
#
#   sh tests/wine/run.sh [editions|stories|meter|quads|checks]...
#
# ends with "wine: N passed, N failed".
#
# Needs the win32 build (the plug-in, the host, the checker) and the native
# build's art tool, preview and checker (DW_NATIVE_BUILD, build/native).
set -u
. "$(dirname "$0")/wine-env.sh"
wine_enter "$@"

native=${DW_NATIVE_BUILD:-$wine_clone/build/native}
art=$native/tools/art/dashwright-art
preview=$native/tools/preview/dashwright-preview
checker=$native/tools/check/dashwright-check
quads=$native/tests/dw-raster-quads
compare="python3 $wine_clone/tests/wine/pictures.py"
# One Windows program's deadline; the stage's own is the sum of its stories.
limit=${DW_WINE_TIMEOUT:-30}
passed=0
failed=0
begun=$(date +%s)

ok() { printf 'ok: %s\n' "$1"; passed=$((passed + 1)); }
bad() { printf 'FAILED: %s: %s\n' "$1" "$2"; failed=$((failed + 1)); }

for file in "$wine_win32/src/Dashwright.asi" "$wine_win32/sdk/FrameMeter.asi" "$wine_win32/tests/wine/host/dashwright-wine-host.exe" \
            "$wine_win32/tools/check/dashwright-check.exe" "$art" "$preview" "$checker" "$quads"; do
  if [ ! -f "$file" ]; then
    echo "FAILED: setup: $file is missing (build the native and win32 presets)"
    echo "wine: 0 passed, 1 failed"
    exit 1
  fi
done
wine_start

# The game folder of the stories: the default HUD and its per-car example,
# the shipped settings with the record key on F8.
base=$wine_run/base
"$art" "$base" >/dev/null
sed -e 's/^RecordKey=.*/RecordKey=0x77/' "$wine_clone/package/Dashwright.ini" \
  >"$base/scripts/Dashwright.ini"

# A story's folder: $out.
story_dir() {
  out=$wine_run/$1
  mkdir -p "$out"
}
# host RUNTIME FOLDER ARGS...: the host in a copy of FOLDER in the story's
# folder; its output in $out/host.txt, its game folder in $game, its status
# in $status.
host() {
  runtime=$1 source=$2
  shift 2
  inner=$(wine_game "$source" "$runtime" "${out#"$wine_run/"}/game") || return 1
  game=$wine_root$inner
  wine_exe "$limit" "$runtime" "$inner" game.exe --d3d9 "$runtime" "$@" >"$out/host.txt" 2>&1
  status=$?
  # Wine's console ends lines in CR LF.
  sed -i 's/\r$//' "$out/host.txt"
}
# The Windows path of a file in the story's folder.
at() { wine_path "${out#"$wine_root"}/$1"; }

# held NAME A.png B.png STEP MAX_PIXELS [BOX]: one picture against another, the
# counts reported either way (pictures.py).
held() {
  result=$($compare "$2" "$3" "$4" "$5" ${6:-})
  if [ $? -eq 0 ]; then ok "$1 ($result)"; else bad "$1" "$result, bound $5 pixels over $4"; fi
}

# The newest recording of a game folder, or nothing.
recording() { ls -t "$1"/scripts/Dashwright-recordings/*.csv 2>/dev/null | grep -v example | head -n 1; }

# What may differ from the stand-in's picture: real rasterisers filter the
# backdrop's and the HUD's scaled textures and round their edges on their
# own: the hills, the road's lines, the rings of the gauges' shade, the
# rims, the needles' and digits' edges. Even the backdrop, drawn texel for
# texel, takes about an eighth of each neighbour at every sharp edge on
# both runtimes, where the stand-in copies the texel. Those differ by small steps, most
# by less than a quarter of the range; a needle 500 r/min off differs in
# 320 pixels by more, another HUD or a HUD at another size in thousands.
# Bound: at 640x360, at most 150 pixels off by more than 64 in a channel
# (measured: at most 73 on either runtime, most frames under 35).
step=64
pixels=150

editions() {
  runtime=$1
  for edition in Hazel:3100 Cedar:4200 Dogwood:5300 Juniper:6150 Larch:5400 Alder:3300 Birch:4100; do
    rpm=${edition#*:} edition=${edition%:*}
    story="$runtime: $edition starts and draws the default HUD"
    story_dir "$edition-$runtime"
    host "$runtime" "$base" --edition "$edition" --size 640x360 \
      --set rpm="$rpm" --frames 90 --frame-ms 20 --key 20=0x77 --key 88=0x77 --out "$(at frame.png)"
    if [ "$status" -ne 0 ]; then bad "$story" "host status $status: $(tail -n 3 "$out/host.txt")"; continue; fi
    csv=$(recording "$game")
    if [ -z "$csv" ]; then bad "$story" "no recording"; continue; fi
    if ! grep -q "^$rpm," "$csv"; then bad "$story" "the recording's rows lack rpm $rpm"; continue; fi
    "$preview" --game "$base" --size 640x360 --script "$csv" --out "$out/preview.png" >/dev/null ||
      { bad "$story" "dashwright-preview failed"; continue; }
    held "$story" "$out/frame.png" "$out/preview.png" "$step" "$pixels"
  done
}

# The stories after start-up drive Dogwood, whose own call sites are
# patched at once, so that frame N of the host is row N-1 of its recording
# (the record key goes down before frame 2 and again before the last).
drive() {
  runtime=$1 source=$2 frames=$3
  shift 3
  host "$runtime" "$source" --edition Dogwood --size 640x360 --set rpm=5300 --frame-ms 20 \
    --frames "$frames" --key 2=0x77 --key "$frames=0x77" "$@"
  csv=$(recording "$game")
}

# against STORY PICTURE FRAME FOLDER [PREVIEW OPTIONS]: the host's picture
# of frame FRAME held against the preview's of FOLDER with the recording
# (at 640x360 unless the options give another --size).
against() {
  story=$1 picture=$2 frame=$3 folder=$4
  shift 4
  if [ "$status" -ne 0 ]; then bad "$story" "host status $status: $(tail -n 3 "$out/host.txt")"; return; fi
  [ -n "$csv" ] || { bad "$story" "no recording"; return; }
  "$preview" --game "$folder" --size 640x360 --script "$csv" --frames $((frame - 1)) "$@" \
    --out "$out/preview-$frame.png" >/dev/null || { bad "$story" "dashwright-preview failed"; return; }
  held "$story" "$picture" "$out/preview-$frame.png" "$step" "$pixels"
}

# The same game folder with a smaller HUD in the settings' place.
smaller=$wine_run/smaller
cp -r "$base" "$smaller"
sed 's/^Scale=.*/Scale=0.7/' "$base/scripts/Dashwright.ini" >"$smaller/scripts/Dashwright.ini"
cp "$smaller/scripts/Dashwright.ini" "$base/scripts/Dashwright-smaller.ini"
autoreload=$wine_run/autoreload
cp -r "$base" "$autoreload"
sed -i 's/^AutoReload=.*/AutoReload=1/' "$autoreload/scripts/Dashwright.ini"
sed 's/^AutoReload=.*/AutoReload=1/' "$smaller/scripts/Dashwright.ini" \
  >"$autoreload/scripts/Dashwright-smaller.ini"
sed -i 's/^AutoReload=.*/AutoReload=1/' "$smaller/scripts/Dashwright.ini"

extended=$wine_run/extended
cp -r "$base" "$extended"
cp "$wine_win32/tests/wine/host/dashwright-wine-extension.asi" "$extended/scripts/"

stories() {
  runtime=$1

  story_dir "reload-$runtime"
  drive "$runtime" "$base" 60 --save "20=scripts\\Dashwright.ini<scripts\\Dashwright-smaller.ini" \
    --shot "30=$(at before.png)" --key 35=0x78 --out "$(at after.png)"
  against "$runtime: a saved file waits for the reload key" "$out/before.png" 30 "$base"
  against "$runtime: the reload key draws the saved HUD" "$out/after.png" 60 "$smaller"

  story_dir "reset-$runtime"
  drive "$runtime" "$base" 60 --reset 30=480x270 --shot "29=$(at before.png)" --out "$(at after.png)"
  against "$runtime: the HUD before a reset" "$out/before.png" 29 "$base"
  against "$runtime: after a reset to 480x270 the HUD is rebuilt at that size" "$out/after.png" 60 \
    "$base" --size 480x270

  story_dir "car-$runtime"
  drive "$runtime" "$base" 40 --set car=Example --out "$(at frame.png)"
  if [ -n "$csv" ] && grep -q ",Example," "$csv"; then
    against "$runtime: the car's own HUD" "$out/frame.png" 40 "$base"
  else
    bad "$runtime: the car's own HUD" "the recording does not name the car"
  fi

  # A second plug-in's code runs around every frame, at the reset and on
  # the window's key messages, and it is told the game's window.
  story_dir "extension-$runtime"
  host "$runtime" "$extended" --edition Hazel --size 640x360 --frame-ms 20 --frames 90 \
    --load dashwright-wine-extension.asi --key 80=0x41 --reset 85=480x270
  report=$(grep "^extension: " "$out/host.txt")
  own=$(sed -n 's/^window: //p' "$out/host.txt")
  counts=$(echo "$report" | sed -n 's/.*registered=1 begin=\([0-9]*\) end=\([0-9]*\) before=1 after=1 keys=\(1\) window=\(.*\)$/\1 \2 \3 \4/p')
  set -- $counts
  if [ "$status" -eq 0 ] && [ $# -eq 4 ] && [ "$1" -ge 10 ] && [ "$2" -ge 10 ] &&
     [ $(($1 - $2)) -le 1 ] && [ $(($2 - $1)) -le 1 ] && [ "$4" = "$own" ]; then
    ok "$runtime: a second plug-in's code runs through the exports ($report)"
  else
    bad "$runtime: a second plug-in's code runs through the exports" "status $status: ${report:-no report}, window $own"
  fi

  story_dir "autoreload-$runtime"
  drive "$runtime" "$autoreload" 90 --frame-ms 40 --shot "20=$(at before.png)" \
    --save "30=scripts\\Dashwright.ini<scripts\\Dashwright-smaller.ini" --out "$(at after.png)"
  against "$runtime: AutoReload before the save" "$out/before.png" 20 "$autoreload"
  against "$runtime: AutoReload draws the saved HUD by itself" "$out/after.png" 90 "$smaller"

  story_dir "unknown-$runtime"
  message="This .exe is not supported. Ptr=4014b0"
  host "$runtime" "$base" --edition unknown --expect "$message"
  if [ "$status" -eq 0 ] && grep -qxF "message box: $message" "$out/host.txt"; then
    ok "$runtime: an unknown program is refused with its message"
  else
    bad "$runtime: an unknown program is refused with its message" "status $status: $(head -n 3 "$out/host.txt")"
  fi
  host "$runtime" "$base" --edition unknown
  if [ "$status" -eq 3 ]; then
    ok "$runtime: a message box that was not expected fails the host"
  else
    bad "$runtime: a message box that was not expected fails the host" "status $status"
  fi

  # Each frame's rpm from a script: the recording has them row by row, in
  # order, each with its frame's milliseconds.
  story_dir "recording-$runtime"
  awk 'BEGIN { print "rpm,car"; for (i = 1; i <= 40; i++) print 2000 + 37 * i ",Example" }' \
    >"$out/script.csv"
  drive "$runtime" "$base" 40 --script "$(at script.csv)"
  rows=$(awk -F, 'NR > 1 { n++; if ($1 != 2000 + 37 * (n + 1) || $17 != "Example" || $18 + 0 <= 0) bad++ }
                  END { print n + 0, bad + 0 }' "${csv:-/dev/null}")
  if [ "$status" -eq 0 ] && [ "${rows% *}" -eq 38 ] && [ "${rows#* }" -eq 0 ]; then
    ok "$runtime: a recording holds each frame's values row by row"
  else
    bad "$runtime: a recording holds each frame's values row by row" "host status $status; rows, wrong rows: $rows"
  fi
}

# The SDK's frame meter beside the shipped plug-in, loaded as a plug-in
# loader does, by file name: FrameMeter.asi after Dashwright.asi, and
# 00FrameMeter.asi before it. Each frame is held against the same frame of
# a run without the meter: both come from the same runtime, so outside the
# meter's corner only the HUD's own run-to-run jitter may differ (measured:
# none). Hazel's hook may take a second to go in; by frame 50 the meter
# draws at 640x360; the reset before frame 60 rebuilds it at 480x270; F7,
# through the window's input before frame 80, hides it, and the last frame
# is then the run without it everywhere.
meter_frames="--edition Hazel --size 640x360 --set rpm=4100 --frame-ms 20 --frames 100 --loader
  --reset 60=480x270"
meter_shots() { printf '%s ' --shot "50=$(at before.png)" --shot "75=$(at after.png)" --out "$(at hidden.png)"; }
meter() {
  runtime=$1
  story_dir "meter-none-$runtime"
  host "$runtime" "$base" $meter_frames $(meter_shots) --key 20=0x77 --key 100=0x77
  none=$out
  if [ "$status" -ne 0 ]; then bad "$runtime: the frame meter" "host status $status without it"; return; fi
  # The HUD is there to be left alone: the frame without the meter is the
  # preview's of the same drive.
  csv=$(recording "$game")
  if [ -z "$csv" ]; then bad "$runtime: the HUD beside the frame meter" "no recording"; return; fi
  "$preview" --game "$base" --size 640x360 --script "$csv" --out "$out/preview.png" >/dev/null ||
    { bad "$runtime: the HUD beside the frame meter" "dashwright-preview failed"; return; }
  held "$runtime: the HUD beside the frame meter" "$out/before.png" "$out/preview.png" "$step" "$pixels"
  for order in FrameMeter.asi:after 00FrameMeter.asi:before; do
    name=${order%:*} order=${order#*:}
    folder=$wine_run/meter-$order
    rm -rf "$folder" && cp -r "$base" "$folder" && cp "$wine_win32/sdk/FrameMeter.asi" "$folder/scripts/$name"
    story_dir "meter-$order-$runtime"
    host "$runtime" "$folder" $meter_frames $(meter_shots) --key 80=0x76
    story="$runtime: the frame meter loaded $order Dashwright"
    if [ "$status" -ne 0 ]; then bad "$story" "host status $status: $(tail -n 3 "$out/host.txt")"; continue; fi
    loaded=$(sed -n 's/^loaded: //p' "$out/host.txt" | tr '\n' ' ')
    case $order:$loaded in
      "after:Dashwright.asi $name " | "before:$name Dashwright.asi ") ;;
      *) bad "$story" "the host loaded: $loaded"; continue ;;
    esac
    for shot in before after; do
      result=$(python3 "$wine_clone/tests/wine/meter.py" "$out/$shot.png" "$none/$shot.png" 1 0)
      if [ $? -eq 0 ]; then ok "$story: drawn $shot the reset ($result)"
      else bad "$story: drawn $shot the reset" "$result"; fi
    done
    held "$story: F7 hides it" "$out/hidden.png" "$none/hidden.png" 1 0
  done
}

# A few quads of the rasteriser's reference table through ID3DXSprite on
# each runtime, held quad by quad against the stand-in's picture of them
# (dw-raster-quads), so that a fault the stand-in's reference and its fast
# paths share still shows.
quads() {
  runtime=$1
  story_dir "quads-$runtime"
  "$quads" "$out/standin.png" >"$out/cells.txt" || { bad "$runtime: the raster quads" "dw-raster-quads failed"; return; }
  host "$runtime" "$base" --no-plugin --quads --size 480x80 --frames 2 --out "$(at frame.png)"
  if [ "$status" -ne 0 ]; then bad "$runtime: the raster quads" "host status $status: $(tail -n 3 "$out/host.txt")"; return; fi
  while read -r cell name; do
    held "$runtime: the raster quad $name" "$out/frame.png" "$out/standin.png" "$quad_step" "$quad_pixels" "$cell"
  done <"$out/cells.txt"
}
# What may differ: the real rasterisers' texture filters weigh texels in
# fixed point (8 bits of fraction or fewer) where the stand-in uses floats,
# and each rounds the blend's result its own way, so a filtered pixel is off
# by a step or two wherever its texels differ most; edges and sample points
# follow the same rules everywhere. Bound: per quad at most 16 pixels off by
# more than 4 in a channel (measured: at most 8 pixels differ, by at most 2,
# on either runtime). A filter weight or a texel centre wrong in the
# stand-in puts thousands over.
quad_step=4
quad_pixels=16

# The checker's Windows build under Wine says exactly what the native one
# says, and exits as it does, on every example HUD and on a folder of
# mistakes.
checks() {
  story_dir check
  cp -r "$wine_clone/docs/examples/." "$out/" &&
    cp -r "$wine_clone/tests/fixtures/config/check/mistakes" "$out/mistakes" &&
    cp "$wine_win32/tools/check/dashwright-check.exe" "$out/" || { bad "checker" "cannot copy"; return; }
  for example in $(ls "$out" | grep -v '\.exe$'); do
    [ -d "$out/$example" ] || continue
    expected=$(cd "$out" && "$checker" "$example" 2>&1; echo "status $?")
    wine_exe "$limit" wine "${out#"$wine_root"}" dashwright-check.exe "$example" >"$out/$example.txt" 2>&1
    status=$?
    # It names files by their full Windows path: only that form is undone.
    prefix=$(wine_path "${out#"$wine_root"}/" | sed 's/\\/\\\\/g')
    got=$(tr -d '\r' <"$out/$example.txt" | sed -E "s#$prefix##g; :a; s#([A-Za-z0-9_.-]+)\\\\#\\1/#; ta"
          echo "status $status")
    if [ "$got" = "$expected" ]; then
      ok "dashwright-check.exe under Wine on $example ($(echo "$expected" | wc -l) lines)"
    else
      bad "dashwright-check.exe under Wine on $example" "$(printf '%s\n' "$expected" "$got" | sort | uniq -u | head -n 4)"
    fi
  done
}

parts=${*:-editions stories meter quads checks}
for part in $parts; do
  case $part in
    editions | stories | meter | quads) for runtime in wine dxvk; do "$part" "$runtime"; done ;;
    checks) checks ;;
    *) bad "$part" "no such part (editions, stories, meter, quads, checks)" ;;
  esac
done

echo "wine: stage took $(($(date +%s) - begun)) s"
echo "wine: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
