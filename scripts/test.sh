#!/usr/bin/env bash
# Builds every test and runs them all through ctest.
# Usage: scripts/test.sh                     the debug build
#        scripts/test.sh --sanitize          the same under AddressSanitizer and UndefinedBehaviorSanitizer
#        scripts/test.sh --sanitize=thread   the same under ThreadSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  "") preset=debug ;;
  --sanitize | --sanitize=address) preset=asan ;;
  --sanitize=thread) preset=tsan ;;
  *)
    echo "usage: scripts/test.sh [--sanitize | --sanitize=thread]" >&2
    exit 2
    ;;
esac
scripts/setup.sh --tests
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
