#!/usr/bin/env bash
# The first start of an installed program in an empty XDG_DATA_HOME: the program folder is made owner-only,
# with every shipped resource and the two databases, and its books pass the check. The program runs
# offscreen and is stopped once the databases are there (it would wait at the login window).
# Usage: first_start.sh JXC DATA_HOME
set -uo pipefail
jxc=$1
xdg=$2
home="$xdg/velmar-jxc"
shared="$(cd "$(dirname "$jxc")/../share/velmar-jxc" && pwd)" || { echo "FAIL: no shared resources beside $jxc"; exit 1; }
[ -e "$home" ] && { echo "FAIL: $home exists before the first start"; exit 1; }
mkdir -p "$xdg"
log=$(mktemp)
trap 'rm -f "$log"' EXIT

env -u LD_LIBRARY_PATH XDG_DATA_HOME="$xdg" QT_QPA_PLATFORM=offscreen "$jxc" >"$log" 2>&1 &
pid=$!
# The splash alone takes three seconds; a loaded machine may take much longer.
for _ in $(seq 1 1500); do
  [ -f "$home/data/jxc.mdb" ] && [ -f "$home/data/codeinfo.dll" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
alive=0
kill -0 "$pid" 2>/dev/null && alive=1
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

fail=0
bad() { echo "FAIL: $*"; fail=1; }
[ "$alive" = 1 ] || { bad "the program ended before it made its databases:"; cat "$log"; }
[ -d "$home" ] || { bad "no program folder $home"; exit 1; }
[ "$(stat -c %a "$home")" = 700 ] || bad "program folder mode $(stat -c %a "$home"), not 700"
for db in jxc.mdb codeinfo.dll; do
  [ "$(head -c 15 "$home/data/$db" 2>/dev/null)" = "SQLite format 3" ] || bad "data/$db is no database"
done
while IFS= read -r -d '' f; do
  rel=${f#"$shared"/}
  cmp -s "$f" "$home/$rel" || bad "shipped $rel not copied into the program folder"
done < <(find "$shared" -type f -print0)

out=$(env -u LD_LIBRARY_PATH -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$xdg" "$jxc" check 2>&1)
rc=$?
[ $rc -eq 0 ] && [ "$(tail -n1 <<<"$out")" = "检查通过" ] || bad "check of the new books: exit $rc: $out"
[ $fail -eq 0 ] && echo "first start: $home made with resources and databases"
exit $fail
