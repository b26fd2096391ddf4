#!/usr/bin/env bash
# Installs what building and running VX-KBR needs on Debian, when it is
# missing; with --test also the other programs the tests read our files with
# (dbfread, GDAL, LibreOffice Calc). Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config git libgtest-dev libgmock-dev
          libncurses-dev libsodium-dev tmux libbenchmark-dev
          libcups2-dev cups-client libcairo2-dev fonts-dejavu-core)
if [ "${1:-}" = "--test" ]; then
  packages+=(python3-dbfread gdal-bin libreoffice-calc-nogui libreoffice-base-drivers
             cups cups-daemon poppler-utils ledger)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq "${missing[@]}"
