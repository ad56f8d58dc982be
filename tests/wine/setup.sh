#!/bin/sh
# Makes the Windows runtimes the Wine stage runs the plug-in in: a Debian
# trixie root (Wine 10 with its Direct3D 9 and D3DX, DXVK, Mesa's software
# OpenGL and Vulkan, Xvfb) and a Wine prefix in it, in a cache outside the
# clone, so that a second run reuses them. The host's own libraries are never
# upgraded: everything is installed with apt-get inside the root.
#
#   sh tests/wine/setup.sh        prints the root's folder on stdout
#
# The root is built under a temporary name and renamed when complete, so an
# interrupted run never leaves a root that looks done. Every mount is made
# in a mount namespace of its own, so none outlives the script, however it
# ends. Failures are one line on stderr starting "wine setup:".
set -u
cache=${DW_WINE_CACHE:-/var/cache/dashwright-wine}
root=$cache/root
# Bump when the recipe below changes, so that old roots are rebuilt.
recipe=1
packages="wine wine64 libwine libgl1 libegl1 libgl1-mesa-dri libvulkan1
  mesa-vulkan-drivers xvfb xauth libx11-6 libx11-xcb1 libxext6 libxrender1
  libxrandr2 libxi6 libxcursor1 libxinerama1 libxcomposite1 libxfixes3
  libxxf86vm1 libfreetype6 libfontconfig1 libgnutls30t64 ca-certificates"

fail() {
  echo "wine setup: $*" >&2
  exit 1
}

# The Debian mirror the machine's own apt sources name (DW_WINE_MIRROR wins).
mirror() {
  if [ -n "${DW_WINE_MIRROR:-}" ]; then
    echo "$DW_WINE_MIRROR"
    return
  fi
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
      /etc/apt/sources.list.d/*.sources 2>/dev/null |
    awk '/^[[:space:]]*deb[[:space:]]/ { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) print $i }
         /^URIs:/ { for (i = 2; i <= NF; i++) print $i }' |
    grep -E '^https?://[^ ]*/debian/?$' | head -n 1
}

versions() {
  chroot "$root" dpkg-query -W -f '${Package} ${Version}\n' \
    wine64 libwine dxvk-wine32 mesa-vulkan-drivers libgl1-mesa-dri xvfb 2>/dev/null |
    sed 's/^/wine setup: /' >&2
}

if [ -f "$root/.dashwright-recipe" ] && [ "$(cat "$root/.dashwright-recipe")" = "$recipe" ]; then
  versions
  echo "$root"
  exit 0
fi

[ "$(id -u)" = 0 ] || fail "making the root needs root (chroot, mounts); run as root"
command -v debootstrap >/dev/null 2>&1 || fail "debootstrap is missing (tests/install-deps.sh installs it)"
command -v unshare >/dev/null 2>&1 || fail "unshare is missing (util-linux)"
url=$(mirror)
[ -n "$url" ] || fail "no Debian mirror in /etc/apt/sources.list*; set DW_WINE_MIRROR"
mkdir -p "$cache" || fail "cannot make $cache"
exec 9>"$cache/.lock"
# Another run making the root takes minutes, not this long.
flock -w 1800 9 || fail "$cache/.lock stayed locked for 30 minutes"
# Another run may have finished it while this one waited for the lock.
if [ -f "$root/.dashwright-recipe" ] && [ "$(cat "$root/.dashwright-recipe")" = "$recipe" ]; then
  versions
  echo "$root"
  exit 0
fi

work=$cache/root.partial
log=$cache/setup.log
rm -rf "$work" || fail "cannot remove an old $work"
: >"$log"
echo "wine setup: building a trixie root from $url (log: $log)" >&2

# Every step that mounts runs inside one private mount namespace: when it
# ends, however, the kernel takes its mounts away. A mirror that stops
# answering ends it too.
DW_WORK=$work DW_URL=$url DW_PACKAGES=$packages timeout -k 30 1800 \
  unshare --mount --propagation private sh -eu -c '
  trap "umount -R \"$DW_WORK/proc\" \"$DW_WORK/dev\" 2>/dev/null || true" EXIT
  debootstrap --variant=minbase --components=main,contrib trixie "$DW_WORK" "$DW_URL"
  mount -t proc proc "$DW_WORK/proc"
  mount --rbind /dev "$DW_WORK/dev"
  inside() { chroot "$DW_WORK" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 "$@"; }
  inside dpkg --add-architecture i386
  inside apt-get update -q
  inside apt-get install -y -q --no-install-recommends $DW_PACKAGES
  inside apt-get install -y -q --no-install-recommends dxvk-wine32
  # WoW64 Wine runs 32-bit programs from the i386 PE files of the 32-bit
  # libwine, beside its own x86_64 ones; only that folder is taken.
  mkdir -p "$DW_WORK/tmp/libwine-i386"
  (cd "$DW_WORK/tmp/libwine-i386" && inside sh -c "cd /tmp/libwine-i386 && apt-get download -o APT::Sandbox::User=root libwine:i386")
  inside sh -c "dpkg-deb -x /tmp/libwine-i386/libwine_*_i386.deb /tmp/libwine-i386/x"
  cp -a "$DW_WORK/tmp/libwine-i386/x/usr/lib/i386-linux-gnu/wine/i386-windows" \
     "$DW_WORK/usr/lib/x86_64-linux-gnu/wine/"
  rm -rf "$DW_WORK/tmp/libwine-i386"
  inside apt-get clean
  # The prefix: a default (64-bit, WoW64) one, made once.
  inside env WINEPREFIX=/opt/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d" \
    timeout 300 wine wineboot --init
  inside env WINEPREFIX=/opt/prefix timeout 60 wineserver -w
' >>"$log" 2>&1 || fail "making the root failed; the end of $log: $(tail -n 3 "$log" | tr '\n' ' ')"

echo "$recipe" >"$work/.dashwright-recipe"
rm -rf "$root" && mv "$work" "$root" || fail "cannot move $work to $root"
versions
echo "$root"
