#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, runs and tests with. A no-op when all are present.
set -euo pipefail
PKGS=(
  cmake ninja-build ccache pkg-config g++ clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libsqlite3-dev
  qt6-charts-dev libqt6opengl6-dev
  libfreexl-dev libzip-dev libxlsxwriter-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk poppler-utils xdg-utils qt6-translations-l10n python3-xlwt
  dpkg-dev desktop-file-utils lintian man-db
  postgresql-15 postgresql-client-15 postgresql-client libqt6sql6-psql libpq-dev openssl
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
