#!/usr/bin/env bash
# Installs what is missing, builds the release and runs the game.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
rolvex_install_deps
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target rolvex
exec build/release/app/rolvex "$@"
