#!/usr/bin/env bash
# Runs the bundled example model in a fresh output folder.
# Usage: tools/run-example.sh path/to/varnock [example-folder]
set -euo pipefail
bin=$(readlink -f "$1")
top=$(cd "$(dirname "$0")/.." && pwd)
example=${2:-$top/examples/small}
out=$top/build/runs/$(basename "$example")-$(date +%Y%m%d-%H%M%S)
n=1
while [ -e "$out" ]; do out=${out%-[0-9]}-$n; n=$((n + 1)); done
mkdir -p "$out"
cp -r "$example"/. "$out"/
cd "$out"
status=0
"$bin" model.rsp || status=$?
echo
echo "Outputs are in: $out"
exit $status
