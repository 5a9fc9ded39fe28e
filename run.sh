#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it from its staged program folder.
set -euo pipefail
cd "$(dirname "$0")"
export CCACHE_BASEDIR="$PWD"
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target jxc
exec build/app/jxc "$@"
