#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal build,
# once built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup.sh
keylark_install_packages

export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

keylark_build build
ctest --test-dir build --output-on-failure -j "$(nproc)"

keylark_build build-sanitize -DKEYLARK_SANITIZE=ON
ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)"
