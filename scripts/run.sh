#!/usr/bin/env bash
# Builds Tarn (release) and runs it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tarn
exec build/release/tarn "$@"
