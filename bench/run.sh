#!/usr/bin/env bash
# Measures every row of the performance table with the decade of practice (tarn_seed_history
# --years 10 --items 20 --sessions-per-day 20) and prints it against its goals: builds the bench
# preset (Release), seeds the decade, runs the C++ benchmarks (StoresBench, PracticeListBench,
# StatisticsBench, WebBench) and the page scripts (bench/decade-page.js, bench/page-latency.js,
# bench/metronome-history.js, bench/history-screens.js), then bench/table.js. Takes about ten minutes: two recordings of
# a minute each, and the metronome's measures.
#
#   bench/run.sh [--keep]      (--keep leaves the figures' folder; its path is printed)
set -uo pipefail
cd "$(dirname "$0")/.."
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-4}"
cmake --preset bench >/dev/null && cmake --build --preset bench >/dev/null || { echo "bench build failed" >&2; exit 1; }

out="$(mktemp -d "${TMPDIR:-/tmp}/tarn-bench-XXXXXX")"
uptime > "$out/load.txt"
bin=build/bench
step() {  # step NAME COMMAND...: runs one measuring program, its output kept; a failure is noted
  local name="$1"; shift
  echo "== $name" >&2
  "$@" > "$out/$name.txt" 2>&1 || echo "$name failed (exit $?); see $out/$name.txt" >&2
}
json() { echo "--benchmark_out=$out/$1.json" --benchmark_out_format=json; }

"$bin/tarn_seed_history" --data-dir "$out/decade" --years 10 --items 20 --sessions-per-day 20 > "$out/seed.txt" || exit 1
cat "$out/seed.txt" >&2
step stores "$bin/StoresBench" $(json stores) --benchmark_repetitions=3 \
  --benchmark_filter='ResidentMemory|LoadAllStores|RecordSession|MonthlyBucketsAll|GroupedByExerciseRunsOfEverything|TopItemsOfAllMonths|TotalsByName'
step practice-list "$bin/PracticeListBench" $(json practice-list) --benchmark_repetitions=3 --benchmark_filter='RebuildItemRows'
step statistics "$bin/StatisticsBench" $(json statistics) --benchmark_repetitions=3
step web "$bin/WebBench" $(json web) --benchmark_repetitions=3
step decade-page node bench/decade-page.js --tarn "$bin/tarn" --data-dir "$out/decade" --json "$out/decade-page.json"
step page-latency env TARN_FIXTURE_SERVER="$bin/tarn_fixture_server" node bench/page-latency.js
if [ -f bench/metronome-history.js ]; then
  step metronome-history node bench/metronome-history.js --tarn "$bin/tarn" --data-dir "$out/decade"
fi
step history-screens node bench/history-screens.js --tarn "$bin/tarn" --data-dir "$out/decade"

node bench/table.js "$out"
if [ "${1:-}" = "--keep" ]; then echo "figures: $out"; else rm -rf "$out"; fi
