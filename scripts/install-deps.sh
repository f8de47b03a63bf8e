#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Purso need.
# Idempotent: apt-get runs only when a package is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlite3-dev sqlite3 libsodium-dev zlib1g-dev
  # the shared ledger server: libpq for the program, the server itself for the tests
  libpq-dev postgresql
  # the tests' server: its throwaway certificates, the network namespace and cable of a dead link
  openssl iproute2
  # the exports: .xlsx written by libxlsxwriter, read back in the tests by openpyxl and pdftotext
  libxlsxwriter-dev python3-openpyxl
  # LibreOffice recalculates an exported workbook in the tests, so that its totals meet a SUM
  libreoffice-calc-nogui
  # the charts; their CMake package needs Qt OpenGL's, which qt6-charts-dev does not pull in
  qt6-charts-dev libqt6opengl6-dev
  fonts-wqy-microhei fonts-liberation2 qt6-translations-l10n
  xvfb xauth poppler-utils
  # the desktop files, the icons rendered from their SVG, the .deb and its checks
  desktop-file-utils appstream librsvg2-bin dpkg-dev fakeroot file lintian gzip
  # the window's class read back on an X server of its own, against the menu entry's
  x11-utils
  libbenchmark-dev python3
  # the style checks of .ci/run (scripts/lint.sh)
  clang-format clang-tidy
  # the fuzz targets, which `make test` runs too: clang with libFuzzer and the sanitizers
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
