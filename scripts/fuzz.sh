#!/usr/bin/env bash
# Builds the workbook-reader fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) in build-fuzz/
# and runs each for a bounded time. Usage: scripts/fuzz.sh [seconds per target, default 60] [target ...]
# Findings are written to build-fuzz/artifacts/<target>/; the script fails when a target crashed.
set -euo pipefail
cd "$(dirname "$0")/.."
SECS=${1:-60}
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=(fuzz_xlsx fuzz_xlsx_xml fuzz_xls fuzz_xls_reply fuzz_workbook)

CC=clang CXX=clang++ cmake -S tests/fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j1
/usr/bin/python3 tests/fuzz/make_seeds.py build-fuzz/seeds

status=0
for t in "${TARGETS[@]}"; do
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/artifacts/$t"
  echo "== $t (${SECS}s)"
  if ! LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1 \
      QT_QPA_PLATFORM=offscreen "build-fuzz/$t" -max_total_time="$SECS" -rss_limit_mb=2048 -timeout=20 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$t/" \
      "build-fuzz/corpus/$t" "build-fuzz/seeds/$t" 2>"build-fuzz/$t.log"; then
    echo "!! $t found a problem: see build-fuzz/$t.log and build-fuzz/artifacts/$t/"
    tail -40 "build-fuzz/$t.log"
    status=1
  else
    grep -E "stat::number_of_executed_units|cov:" "build-fuzz/$t.log" | tail -2
  fi
done
exit $status
