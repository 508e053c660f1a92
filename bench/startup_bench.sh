#!/usr/bin/env bash
# Start-up, memory and idle CPU of build/keylark under a private Xvfb server.
# Usage: bench/startup_bench.sh [--runs N] [--idle-seconds S]
set -euo pipefail
cd "$(dirname "$0")/.."
command -v Xvfb >/dev/null || { echo "startup_bench.sh: needs Xvfb (Debian package xvfb)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$tmp"' EXIT
Xvfb :97 -screen 0 1280x1024x24 -nolisten tcp &
xvfb=$!
sleep 1
export DISPLAY=:97 KEYLARK_REGISTRY="$tmp/registry.reg" KEYLARK_AUDIO=none
unset QT_QPA_PLATFORM
build/bench/startup_bench "$@" -- "$PWD/build/keylark"
