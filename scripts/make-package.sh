#!/usr/bin/env bash
# Builds everything and makes the Debian package build/velmar-jxc_<version>_<arch>.deb; prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD"
bash scripts/install-deps.sh >&2
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target package >&2
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build/CPackConfig.cmake)
deb="$PWD/build/velmar-jxc_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "the package was not made: $deb" >&2; exit 1; }
echo "$deb"
