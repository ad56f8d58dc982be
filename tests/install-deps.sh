#!/bin/sh
# Installs what the build and the tests need on a fresh Debian machine, when
# something is missing and we are root; otherwise says what is missing.
need=""
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_cmd cmake || need="$need cmake"
have_cmd ninja || need="$need ninja-build"
have_cmd g++ || need="$need g++"
[ -e /usr/lib/gcc/x86_64-linux-gnu/12/32/libstdc++.so ] || need="$need g++-multilib"
have_cmd i686-w64-mingw32-g++-posix || need="$need g++-mingw-w64-i686-posix"
have_cmd qemu-i386-static || need="$need qemu-user-static"
[ -e /usr/include/stb/stb_image.h ] || need="$need libstb-dev"
[ -e /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ] || need="$need fonts-dejavu-core"
have_cmd clang++ || need="$need clang"
[ -n "$(ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a 2>/dev/null)" ] || need="$need libclang-rt-14-dev"
[ -e /usr/src/googletest/CMakeLists.txt ] || need="$need googletest"
[ -e /usr/include/benchmark/benchmark.h ] || need="$need libbenchmark-dev"
have_cmd valgrind || need="$need valgrind"
have_cmd zip || need="$need zip"
have_cmd unzip || need="$need unzip"
have_cmd python3 || need="$need python3"
# The authoring guide's HTML in the author kit, from its Markdown: the
# CommonMark library with the table extension the guide's tables need.
have_cmd cmark-gfm || need="$need cmark-gfm"
# The studio: Debian's emscripten (which brings node and acorn), and the
# browser its page is tested in.
have_cmd emcc || need="$need emscripten"
have_cmd node || need="$need nodejs"
have_cmd chromium || need="$need chromium"
# The Wine stage makes its Windows runtimes in a root of their own
# (tests/wine/setup.sh).
[ -x /usr/sbin/debootstrap ] || need="$need debootstrap"
[ -z "$need" ] && exit 0
if [ "$(id -u)" != 0 ]; then
  echo "missing packages:$need (run as root, or install them with apt-get)" >&2
  exit 1
fi
echo "installing:$need"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq && apt-get install -y -qq $need >/dev/null
