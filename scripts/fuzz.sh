#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/*Fuzz.cpp) with libFuzzer under clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for SECONDS (default 30), starting from its corpus
# fuzz/corpus/<target>/. A finding (a crash, a sanitizer report or a broken invariant) fails the
# run; its input is left in build/fuzz/findings/<target>/. Keep it as a test case by copying it
# into fuzz/corpus/<target>/ once it is mended: the test builds run every corpus file.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
if [[ ! "$seconds" =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi
scripts/setup.sh --fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

status=0
for source in fuzz/*Fuzz.cpp; do
  name=$(basename "$source" .cpp)
  # New inputs found in this run go to a corpus of the build's; the committed one stays as it is.
  work="build/fuzz/corpus/$name"
  findings="build/fuzz/findings/$name"
  mkdir -p "$work" "$findings"
  echo "== $name for ${seconds} s"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 TZ=UTC LANG=en_US.UTF-8 \
      "build/fuzz/$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$findings/" "$work" "fuzz/corpus/$name"; then
    echo "FINDING in $name: see $findings/" >&2
    status=1
  fi
done
exit $status
