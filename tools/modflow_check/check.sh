#!/usr/bin/env bash
# The RCH file of a generated model, in both MODFLOW forms, read the way
# MODFLOW-2005 reads it: both forms must read to the same arrays.
#   check.sh VARNOCK_SYNTH VARNOCK WORKDIR
set -euo pipefail
synth=$1 varnock=$2 work=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rm -rf "$work"
mkdir -p "$work"
gfortran -O0 "$here/read_rch.f90" -o "$work/read_rch"
for im2k in 0 1; do
  "$synth" --out "$work/m$im2k" --im2k "$im2k" >/dev/null
  (cd "$work/m$im2k" && "$varnock" model.rsp >/dev/null)
  (cd "$work/m$im2k" && "$work/read_rch" 20 30 24) >"$work/sum$im2k"
  cat "$work/sum$im2k"
done
grep -q ' nrchop  3 irchcb 40 ' "$work/sum0"
grep -q ' nrchop  3 irchcb  0 ' "$work/sum1"
a=$(awk '{print $NF}' "$work/sum0")
b=$(awk '{print $NF}' "$work/sum1")
awk -v a="$a" -v b="$b" 'BEGIN { d = a - b; if (d < 0) d = -d; s = (a < 0 ? -a : a); exit !(s > 0 && d <= 1e-5 * s) }'
