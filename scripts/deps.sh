#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need (run as root, or
# through sudo when it is there). Does nothing when everything is already installed.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
  fonts-liberation fonts-dejavu-core
  locales python3
  clang-format-14
  dcmtk libdcmtk-dev
  poppler-utils
  clang libclang-rt-14-dev llvm
  valgrind
  ccache
  # The clinic suite's network shares: a Samba server of its own on the loopback (in a network
  # namespace of its own), mounted through the FUSE clients clinics use.
  samba smbclient smbnetfs rclone fuse3 bindfs iproute2 util-linux
  # A USB stick's FAT, mounted through FUSE.
  fusefat dosfstools
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# A German locale, so the tests can show that numbers keep their '.' under it.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 || true
fi
