#!/bin/sh
# Runs the Windows host in the Windows runtimes' root for any game folder:
#
#   sh tests/wine/host.sh --game DIR [--d3d9 wine|dxvk] [host options]
#
# The host runs in a copy of DIR with the win32 build's Dashwright.asi in
# its scripts folder (cmake --build --preset win32 makes both). The root is
# set up first when it is missing. --out, --shot and --script take this
# machine's paths. The host's options are in tests/wine/host/host_options.h;
# DW_WINE_TIMEOUT (120 s) bounds the run. Exits with the host's status.
set -u
. "$(dirname "$0")/wine-env.sh"
wine_enter "$@"

game=
runtime=wine
set -- "$@" --end-of-options
results=
while [ "$1" != --end-of-options ]; do
  option=$1
  shift
  case $option in
    --game) game=$1; shift; continue ;;
    --d3d9) runtime=$1; set -- "$@" --d3d9 "$1"; shift; continue ;;
    --out)
      results="$results out.png=$1"
      set -- "$@" --out "$(wine_path "$wine_inner/out.png")"
      shift; continue ;;
    --shot)
      frame=${1%%=*}
      results="$results shot$frame.png=${1#*=}"
      set -- "$@" --shot "$frame=$(wine_path "$wine_inner/shot$frame.png")"
      shift; continue ;;
    --script)
      cp "$1" "$wine_run/script.csv" || exit 2
      set -- "$@" --script "$(wine_path "$wine_inner/script.csv")"
      shift; continue ;;
  esac
  set -- "$@" "$option"
done
shift
[ -n "$game" ] || { echo "host.sh: --game DIR is needed" >&2; exit 2; }
[ -f "$wine_win32/tests/wine/host/dashwright-wine-host.exe" ] ||
  { echo "host.sh: build the win32 preset first (cmake --build --preset win32)" >&2; exit 2; }
folder=$(wine_game "$game" "$runtime" game) || { echo "host.sh: cannot copy $game" >&2; exit 1; }
wine_start
wine_exe "${DW_WINE_TIMEOUT:-120}" "$runtime" "$folder" game.exe "$@"
status=$?
for result in $results; do
  cp "$wine_run/${result%%=*}" "${result#*=}" 2>/dev/null
done
exit "$status"
