#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Keylark need, when any is missing.
# Sourced by run.sh and test.sh.
keylark_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libpulse-dev
  pulseaudio pulseaudio-utils
  libgtest-dev libgmock-dev libbenchmark-dev libx11-dev
  fonts-dejavu-core fonts-dejavu-extra
)

keylark_install_packages() {
  local missing=()
  for p in "${keylark_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

keylark_build() {  # keylark_build <dir> [cmake options...]
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
}
