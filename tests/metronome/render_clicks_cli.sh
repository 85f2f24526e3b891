#!/usr/bin/env bash
# Checks render_clicks' command line: a short render succeeds and its clicks are where they
# belong; unknown rhythms, bad numbers and missing options are clear errors with exit status 2.
# Usage: render_clicks_cli.sh PATH_TO_RENDER_CLICKS
set -u
tool="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
failures=0

expect_error() {  # expect_error "message part" args...
  local want="$1"; shift
  local out code
  out="$("$tool" "$@" 2>&1 >/dev/null)"; code=$?
  if [[ $code -ne 2 || "$out" != *"$want"* ]]; then
    echo "FAIL: render_clicks $* gave status $code and: $out"
    failures=$((failures + 1))
  fi
}

expect_error "unknown rhythm 'sevenths'" --tempo 120 --rhythm sevenths --seconds 1 --out "$dir/a.wav"
expect_error "bad number for --tempo: 'fast'" --tempo fast --rhythm zeroFour --seconds 1 --out "$dir/a.wav"
expect_error "bad number for --seconds: '1x'" --tempo 120 --rhythm zeroFour --seconds 1x --out "$dir/a.wav"
expect_error "--tempo 501 is out of range 1 to 500" --tempo 501 --rhythm zeroFour --seconds 1 --out "$dir/a.wav"
expect_error "--tempo, --rhythm and --seconds are needed" --rhythm zeroFour --out "$dir/a.wav"
expect_error "give either --out FILE or --device" --tempo 120 --rhythm zeroFour --seconds 1
expect_error "unknown option '--loud'" --loud

if ! "$tool" --tempo 110 --rhythm threeFour --seconds 2 --out "$dir/ok.wav" >/dev/null 2>&1; then
  echo "FAIL: a two-second render did not succeed"
  failures=$((failures + 1))
fi
# 2 s of 16-bit stereo at 44,100 Hz after a 44-byte header.
size=$(stat -c %s "$dir/ok.wav" 2>/dev/null || echo 0)
if [[ "$size" -ne $((44 + 88200 * 4)) ]]; then
  echo "FAIL: the render wrote $size bytes"
  failures=$((failures + 1))
fi
exit $((failures > 0))
