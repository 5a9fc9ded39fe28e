#!/usr/bin/env bash
# The model check: random days of a small shop (every document kind, backdating, un-audits, deletes,
# stock-takes, account entries, a year-end now and then) run through the engine and through the books
# model side by side, compared after every step. Builds test_model in build/ and runs N sequences
# (default 100) of JXC_MODEL_STEPS steps (default 50); prints sequences, operations and every divergence
# with its shortest sequence; exits 1 on any divergence.
#   scripts/modelcheck.sh [N] [--seed S] [--server]
# --server runs on a PostgreSQL server set (JXC_PG_URL; run under scripts/pgcluster.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
N=${1:-100}
shift || true
SEED=1
ENGINE=file
while [ $# -gt 0 ]; do
  case "$1" in
    --seed) SEED="$2"; shift 2 ;;
    --server) ENGINE=server; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
[ -d build ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target test_model >/dev/null
if [ "$ENGINE" = server ] && [ -z "${JXC_PG_URL:-}" ]; then
  echo "--server needs JXC_PG_URL: run it as scripts/pgcluster.sh scripts/modelcheck.sh N --server" >&2
  exit 2
fi
export QT_QPA_PLATFORM=offscreen JXC_MODEL_SEQUENCES="$N" JXC_MODEL_SEED="$SEED"
[ "$ENGINE" = server ] && export JXC_TEST_ENGINE=server
echo "model check: $N sequences from seed $SEED on the $ENGINE engine"
set +e
build/test_model --gtest_also_run_disabled_tests --gtest_filter='ModelDays.DISABLED_Campaign' --gtest_brief=1 \
  | grep -v '^\[\|^Note: Google Test\|^$'
status=${PIPESTATUS[0]}
exit "$status"
