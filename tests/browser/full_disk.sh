#!/usr/bin/env bash
# Runs the full-disk browser test in a mount namespace of its own, where it may mount a small
# filesystem that vanishes with the namespace. Where this machine allows no such namespace the
# test is skipped (exit 77) with the reason. Usage: full_disk.sh NODE TEST_FILE
set -uo pipefail
node=$1
file=$2
if unshare --mount --propagation private true 2>/dev/null; then
  exec unshare --mount --propagation private "$node" --test --test-reporter=spec "$file"
fi
if unshare --user --map-root-user --mount --propagation private true 2>/dev/null; then
  exec unshare --user --map-root-user --mount --propagation private "$node" --test --test-reporter=spec "$file"
fi
echo "full-disk test skipped: this machine allows no mount namespace (unshare refused), so no small filesystem can be mounted to fill"
exit 77
