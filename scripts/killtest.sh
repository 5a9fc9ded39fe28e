#!/usr/bin/env bash
# The kill test: builds jxc_killtest in build/ and runs a campaign of N kills (default 200) on a small
# generated account set. A child loops saves, audits, un-audits and account entries through the
# engine; it is killed with SIGKILL at random moments and the books checker runs after each kill.
# Prints kills, operations completed and faults; exits 1 on any fault.
#   scripts/killtest.sh [N] [--seed S] [--keep DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
N=${1:-200}
shift || true
[ -d build ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target jxc_killtest >/dev/null
QT_QPA_PLATFORM=offscreen build/jxc_killtest "$N" "$@"
