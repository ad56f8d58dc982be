# Shared by host.sh and run.sh (sourced): the Windows runtimes' root, a
# private mount namespace for its mounts, an X server and a wineserver kept
# for the whole run, and the Windows host run in a copy of a game folder.
# Every Windows program runs under a deadline; a crashing one does not
# start the debugger.

wine_cache=${DW_WINE_CACHE:-/var/cache/dashwright-wine}
wine_clone=$(cd "$(dirname "$0")/../.." && pwd)
wine_win32=${DW_WIN32_BUILD:-$wine_clone/build/win32}
wine_lavapipe=/usr/share/vulkan/icd.d/lvp_icd.json

# Runs the calling script again inside a mount namespace of its own, so that
# the root's mounts go away with it, however it ends.
wine_enter() {
  if [ -z "${DW_WINE_NAMESPACE:-}" ]; then
    wine_root=$(sh "$wine_clone/tests/wine/setup.sh") || exit 1
    DW_WINE_NAMESPACE=1 DW_WINE_ROOT=$wine_root exec unshare --mount --propagation private \
      sh "$0" "$@"
  fi
  wine_root=$DW_WINE_ROOT
  mount -t proc proc "$wine_root/proc" && mount --rbind /dev "$wine_root/dev" || {
    echo "wine: cannot mount /proc and /dev in $wine_root" >&2
    exit 1
  }
  # One run at a time in the prefix, for as long as another whole stage may
  # take (tests/run-all.sh gives it 600 s).
  exec 8>"$wine_cache/.prefix-lock"
  # Only this shell holds the lock: what it starts gets the descriptor closed.
  flock -w 600 8 || { echo "wine: the prefix stayed locked for 10 minutes: $wine_cache/.prefix-lock" >&2; exit 1; }
  wine_run=$(mktemp -d "$wine_root/tmp/dashwright.XXXXXX")
  wine_inner=${wine_run#"$wine_root"}
  wine_xvfb=
  trap wine_stop EXIT
  trap 'exit 1' INT TERM HUP
}

# A command in the root, exec'd: call it in a subshell, "(inroot ...)", so
# that the subshell's process is the command's, to stop if need be.
inroot() {
  exec chroot "$wine_root" env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 WINEPREFIX=/opt/prefix \
    WINEDEBUG=-all DISPLAY=":${wine_display:-0}" XDG_RUNTIME_DIR=/tmp "$@"
}

# Xvfb picks a free display number itself: X sockets are shared by every
# root on the machine.
wine_start() {
  # Exec'd, so that its process is the one to stop; neither it nor the
  # wineserver keeps the prefix's lock.
  (exec chroot "$wine_root" env -i DISPLAY= Xvfb -displayfd 1 -screen 0 1920x1080x24 \
    -nolisten tcp >"$wine_run/display" 2>"$wine_run/xvfb.log" 8>&-) &
  wine_xvfb=$!
  for _ in $(seq 100); do
    wine_display=$(cat "$wine_run/display" 2>/dev/null)
    [ -n "$wine_display" ] && break
    sleep 0.1
  done
  [ -n "$wine_display" ] || { echo "wine: Xvfb did not start: $(tail -n 1 "$wine_run/xvfb.log")" >&2; exit 1; }
  (inroot timeout 30 wineserver -p 8>&-) || { echo "wine: wineserver did not start" >&2; exit 1; }
}

wine_stop() {
  # A program still running (the stage was stopped) goes first, then
  # everything the wineserver knows, then the X server.
  [ -n "${wine_child:-}" ] && kill "$wine_child" 2>/dev/null && wait "$wine_child" 2>/dev/null
  [ -n "${wine_display:-}" ] && (inroot timeout 30 wineserver -k 2>/dev/null)
  [ -n "$wine_xvfb" ] && kill "$wine_xvfb" 2>/dev/null && wait "$wine_xvfb" 2>/dev/null
  # DW_WINE_KEEP=1 keeps the run's folders to look at.
  [ -n "${wine_run:-}" ] && [ -z "${DW_WINE_KEEP:-}" ] && rm -rf "$wine_run"
}

# A copy of a game folder inside the root, as a game of ours: the host as
# its executable and the win32 build's plug-in in its scripts folder; for
# DXVK its d3d9.dll beside them. Prints the copy's folder inside the root.
wine_game() {
  source=$1
  runtime=$2
  name=$3
  game=$wine_run/$name
  rm -rf "$game"
  cp -r "$source" "$game" && mkdir -p "$game/scripts" &&
    cp "$wine_win32/tests/wine/host/dashwright-wine-host.exe" "$game/game.exe" &&
    cp "$wine_win32/src/Dashwright.asi" "$game/scripts/Dashwright.asi" || return 1
  if [ "$runtime" = dxvk ]; then
    cp "$wine_root/usr/lib/dxvk/wine32/d3d9.dll.so" "$game/d3d9.dll" || return 1
  fi
  echo "$wine_inner/$name"
}

# wine_exe SECONDS RUNTIME FOLDER PROGRAM ARGS...: a Windows program of the
# game folder FOLDER (inside the root) under a deadline.
wine_exe() {
  seconds=$1
  runtime=$2
  folder=$3
  program=$4
  shift 4
  overrides="winedbg.exe=d;mscoree,mshtml="
  icd=
  if [ "$runtime" = dxvk ]; then
    overrides="d3d9=n;$overrides"
    icd=$wine_lavapipe
  fi
  # In the background, so that a signal to the stage is taken at once
  # rather than when the program ends.
  (inroot env WINEDLLOVERRIDES="$overrides" VK_ICD_FILENAMES="$icd" DXVK_LOG_LEVEL=none \
    sh -c 'cd "$1" && shift && exec timeout -k 5 "$@"' sh "$folder" "$seconds" wine "$program" "$@" \
    8>&-) &
  wine_child=$!
  wait "$wine_child"
  set -- $?
  wine_child=
  return "$1"
}

# The Windows path of a file inside the root.
wine_path() { echo "Z:$1" | tr / '\\'; }
