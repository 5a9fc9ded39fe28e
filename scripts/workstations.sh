#!/usr/bin/env bash
# Several workstations at once on one server set: N desks (processes, each its own operator and
# connection) run random saves, audits, un-audits, deletes and account entries on a small shared set for
# SECONDS, some killed with SIGKILL and started again; then the books are judged. Prints workstations,
# operations, waits, retries, refusals and faults; exits 1 on any fault.
#   scripts/workstations.sh [N=4] [SECONDS=15] [--seed S] [--delay MS]
# --delay puts the desks behind a proxy that adds MS of round trip to each of their statements.
# Uses the server JXC_PG_URL names; without one it starts and removes a throw-away cluster
# (scripts/pgcluster.sh, commits synced as a real server does).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BIN="${JXC_WORKSTATIONS_BIN:-}"
if [ -z "$BIN" ]; then
  cd "$ROOT"
  [ -d build ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --target jxc_workstations >/dev/null
  BIN="$ROOT/build/jxc_workstations"
fi
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
if [ -z "${JXC_PG_URL:-}" ]; then
  JXC_PG_FSYNC="${JXC_PG_FSYNC:-on}" exec bash "$ROOT/scripts/pgcluster.sh" "$BIN" "$@"
fi
exec "$BIN" "$@"
