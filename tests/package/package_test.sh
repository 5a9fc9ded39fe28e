#!/usr/bin/env bash
# Makes the Debian package with cpack (no build), unpacks it into a temporary root and checks what a shop
# gets: the files, the dependencies, the desktop entry, the manual page, lintian, and the unpacked
# program's --version, --help, check and first start.
# Usage: package_test.sh BUILD_DIR VERSION
set -uo pipefail
build=$1
version=$2
src="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate lintian man; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb="$work/out/velmar-jxc_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$work/out"; echo "FAIL: $deb was not made"; exit 1; }
root="$work/root"
dpkg-deb -x "$deb" "$root"

# Dependencies: the linked libraries through dpkg-shlibdeps, the run-time ones by name, nothing build-only.
depends=$(dpkg-deb -f "$deb" Depends)
for d in libc6 libqt6core6 libqt6widgets6 libqt6sql6 libqt6charts6 libsqlite3-0 libsodium23 libfreexl1 \
         libxlsxwriter4 libzip4 libqt6sql6-sqlite qt6-translations-l10n fonts-noto-cjk libqt6sql6-psql \
         postgresql-client; do
  grep -qE "(^|, )$d( |,|$)" <<<"$depends" || bad "Depends lacks $d: $depends"
done
grep -qE -- "-dev( |,|$)" <<<"$depends" && bad "a build-only package in Depends: $depends"

# The installed files.
for f in usr/bin/jxc usr/share/applications/velmar-jxc.desktop usr/share/icons/hicolor/scalable/apps/velmar-jxc.svg \
         usr/share/man/man1/jxc.1.gz usr/share/doc/velmar-jxc/copyright usr/share/doc/velmar-jxc/changelog.gz; do
  [ -f "$root/$f" ] || bad "$f missing"
done
for s in 48 128 256; do
  png="$root/usr/share/icons/hicolor/${s}x${s}/apps/velmar-jxc.png"
  size=$(od -An -tu4 --endian=big -j16 -N8 "$png" 2>/dev/null | xargs)
  [ "$size" = "$s $s" ] || bad "icon ${s}x${s}: size '$size'"
done
while IFS= read -r -d '' f; do
  rel=${f#"$src/resources/folder/"}
  cmp -s "$f" "$root/usr/share/velmar-jxc/$rel" || bad "resource $rel not shipped"
done < <(find "$src/resources/folder" -type f ! -name .keep -print0)
# The manual's pictures and key page, made by the build.
[ -f "$root/usr/share/velmar-jxc/help/keys.htm" ] || bad "help/keys.htm not shipped"
ls "$root"/usr/share/velmar-jxc/help/img/*.png >/dev/null 2>&1 || bad "help/img pictures not shipped"
grep -q "Qt 6 Charts" "$root/usr/share/doc/velmar-jxc/copyright" || bad "copyright names no linked library"

# The desktop entry.
desktop="$root/usr/share/applications/velmar-jxc.desktop"
desktop-file-validate "$desktop" || bad "desktop-file-validate"
for line in "Name[zh_CN]=进销存管理" "Exec=jxc %f" "Icon=velmar-jxc" "Categories=Office;Finance;"; do
  grep -qxF "$line" "$desktop" || bad "desktop entry lacks $line"
done
grep -qE "^Name=[A-Za-z]" "$desktop" && grep -qE "^Comment=[A-Za-z]" "$desktop" || bad "desktop entry without English fallback"

# The program itself, without a display and without LD_LIBRARY_PATH.
jxc="$root/usr/bin/jxc"
run() { env -u LD_LIBRARY_PATH -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }
out=$(run "$jxc" --version 2>&1) || bad "--version exit $?"
[ "$out" = "jxc $version" ] || bad "--version printed '$out'"
help=$(run "$jxc" --help 2>&1) || bad "--help exit $?"
grep -q "^用法：jxc" <<<"$help" || bad "--help printed no Chinese usage: $help"

# The manual page renders without a warning and documents every command and option --help names.
man=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/jxc.1.gz" 2>"$work/man.err") || bad "man exit $?"
[ -s "$work/man.err" ] && bad "man warnings: $(cat "$work/man.err")"
grep -q "velmar-jxc $version" <<<"$man" || bad "manual page without the version"
for word in $(grep -oP '^  \K[a-z]+(?= )' <<<"$help") $(grep -oE -- '--[a-z]+' <<<"$help" | sort -u); do
  grep -qwF -- "$word" <<<"$man" || bad "--help names $word, the manual page does not"
done

# lintian: no error (warnings are printed).
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
grep -E "^[EW]:" "$work/lintian.log"
grep -q "^E:" "$work/lintian.log" && bad "lintian reports errors"

# First start in an empty XDG_DATA_HOME, then check on the folder named by --home.
bash "$src/tests/package/first_start.sh" "$jxc" "$work/xdg" || fail=1
out=$(run "$jxc" --home "$work/xdg/velmar-jxc" check 2>&1)
[ $? -eq 0 ] && [ "$(tail -n1 <<<"$out")" = "检查通过" ] || bad "--home DIR check: $out"

[ $fail -eq 0 ] && echo "package $(basename "$deb") checked"
exit $fail
