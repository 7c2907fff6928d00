#!/usr/bin/env bash
# Builds the Debian package in build-package/ (zelvane_VERSION_ARCH.deb, the
# programs without tests or benchmarks) and checks it with lintian. Install it
# with: sudo apt install ./build-package/zelvane_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
# dpkg-dev finds the packages of the shared libraries the programs link.
bash scripts/setup.sh dpkg-dev lintian
build=build-package
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Objects built in build/ serve this folder too.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELVANE_BUILD_TESTS=OFF -DZELVANE_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build"
rm -f "$build"/zelvane_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/zelvane_*.deb)
# Errors fail the build; warnings are shown.
lintian --fail-on error "$deb"
echo "package: $deb"
