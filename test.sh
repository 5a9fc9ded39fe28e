#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
export CCACHE_BASEDIR="$PWD"
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
export QT_QPA_PLATFORM=offscreen
# The server variants of the data tests run against a throw-away PostgreSQL cluster (scripts/pgcluster.sh).
bash scripts/pgcluster.sh ctest --test-dir build --output-on-failure -j2 "$@"
