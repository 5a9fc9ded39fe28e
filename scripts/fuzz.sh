#!/usr/bin/env bash
# Builds the workbook-reader fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) in build-fuzz/
# and runs each for a bounded time. Usage: scripts/fuzz.sh [seconds per target, default 60] [target ...]
#
# The .xls reader runs freexl in a child process (freexl corrupts memory on some damaged files); a
# crash there is expected: the program turns it into "文件不是有效的Excel工作簿：…" and goes on. The
# sanitizers report such a crash under the child's process id. This script tells the two apart by the
# process id in each report:
#   - a crash of the fuzzing process itself (our code) fails the run; its input is kept in
#     build-fuzz/artifacts/<target>/;
#   - crashes inside the sandboxed reader child are counted and their inputs moved to
#     build-fuzz/artifacts/<target>/child/; they do not fail the run.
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
  art="build-fuzz/artifacts/$t"
  log="build-fuzz/$t.log"
  mkdir -p "build-fuzz/corpus/$t" "$art/child"
  echo "== $t (${SECS}s)"
  marker=$(mktemp)
  LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1 \
    QT_QPA_PLATFORM=offscreen "build-fuzz/$t" -max_total_time="$SECS" -rss_limit_mb=2048 -timeout=20 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$art/" \
    "build-fuzz/corpus/$t" "build-fuzz/seeds/$t" 2>"$log" &
  pid=$!
  rc=0
  wait "$pid" || rc=$?
  # Reports start with "==<pid>==ERROR" (sanitizers) or "==<pid>== ERROR" (libFuzzer).
  own=$(grep -cE "^==${pid}== ?ERROR" "$log" || true)
  children=$(grep -oE "^==[0-9]+== ?ERROR" "$log" | grep -oE "[0-9]+" | sort -u | grep -vcx "$pid" || true)
  if [ "$rc" -ne 0 ] || [ "$own" -ne 0 ]; then
    echo "!! $t: the fuzzing process itself crashed or failed (exit $rc): see $log and $art/"
    grep -E "^==${pid}== ?ERROR" "$log" | head -5 || true
    tail -40 "$log"
    status=1
  else
    # Everything written during this run came from reader children.
    find "$art" -maxdepth 1 -type f -newer "$marker" -exec mv -t "$art/child/" {} + 2>/dev/null || true
    grep -E "stat::number_of_executed_units|cov:" "$log" | tail -2 || true
    if [ "$children" -ne 0 ]; then
      echo "   $children crash(es) inside the sandboxed .xls reader child (expected; inputs in $art/child/)"
    fi
  fi
  rm -f "$marker"
done
exit $status
