#!/usr/bin/env bash
# Builds Tarn (release) and runs it with the given arguments.
# The build is quiet: its output is shown (on standard error) only when it fails, so the first
# line on standard output is tarn's own "Tarn is serving ...". What setup.sh installs on a fresh
# machine (and a sudo prompt) goes to standard error too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >&2
build_log=$(mktemp "${TMPDIR:-/tmp}/tarn-build.XXXXXX")
if ! { cmake --preset release && cmake --build --preset release --target tarn; } >"$build_log" 2>&1; then
  cat "$build_log" >&2
  rm -f "$build_log"
  echo "tarn: the build failed (output above)" >&2
  exit 1
fi
rm -f "$build_log"
exec build/release/tarn "$@"
