#!/usr/bin/env bash
# Installs what is needed, builds the program and starts it. With no recorder
# attached the simulated one supplies the readings.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target zelvane zelvane-cli
exec ./build/src/app/zelvane "$@"
