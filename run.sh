#!/usr/bin/env bash
# Installs what is missing, builds into build/, and starts Keylark on your desktop.
set -euo pipefail
cd "$(dirname "$0")"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no desktop display found (DISPLAY and WAYLAND_DISPLAY are unset); start Keylark from a desktop session." >&2
  exit 1
fi
. tools/setup.sh
keylark_install_packages
keylark_build build
exec build/keylark "$@"
