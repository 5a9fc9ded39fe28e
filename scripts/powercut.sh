#!/usr/bin/env bash
# The power-cut test: builds jxc_powercut in build/ and runs a campaign of N simulated power cuts
# (default 200) on a small generated account set. The child runs the kill test's random operations on
# a file system that loses, keeps or tears every write not yet synced when the power goes; the files
# are rebuilt as a disk could have left them and judged by integrity_check, the books checker and the
# operations the child was told had succeeded. Prints cuts, operations and faults; exits 1 on any fault.
# --fate dropped|kept|torn gives every unsynced write of the campaign that one fate (default: mixed, each
# write its own).
#   scripts/powercut.sh [N] [--seed S] [--keep DIR] [--fate mixed|dropped|kept|torn]
set -euo pipefail
cd "$(dirname "$0")/.."
N=${1:-200}
shift || true
[ -d build ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target jxc_powercut >/dev/null
QT_QPA_PLATFORM=offscreen build/jxc_powercut "$N" "$@"
