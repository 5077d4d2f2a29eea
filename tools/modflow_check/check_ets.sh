#!/usr/bin/env bash
# The ETS1 file of a generated model, in both MODFLOW forms (fixed columns on
# unit 19 for MODFLOW 1998 in model.evt, free-format internal arrays for
# MODFLOW 2000 in model.ets), read the way MODFLOW-2005 reads it, for ET
# functions of 2, 3 and 5 points. Each form must read completely: NPTS - 1
# segments, the surface and extinction depths once, every stress period with
# its maximum rates and NPTS - 2 pairs of segment arrays, no negative value,
# the same PXDP in every stress period. The two forms must read to the same
# values, cell by cell to the fixed form's last digit, and to the same sums
# within 1e-5 relative (or the fixed form's rounding, half a unit in the last
# place of every value summed, when that is larger: F11.6 rounds to 1e-6).
#   check_ets.sh VARNOCK_SYNTH VARNOCK WORKDIR
set -euo pipefail
synth=$1 varnock=$2 work=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rm -rf "$work"
mkdir -p "$work"
gfortran -O0 "$here/read_ets.f90" -o "$work/read_ets"
# The default model: 20 x 30 cells, 24 monthly stress periods.
nrow=20 ncol=30 nsp=24
for npts in 2 3 5; do
  for im2k in 0 1; do
    m="$work/p${npts}m${im2k}"
    "$synth" --out "$m" --im2k "$im2k" --et-points "$npts" >/dev/null
    (cd "$m" && "$varnock" model.rsp >"$m.run" 2>&1) || {
      echo "varnock failed on $m (see $m.run)"
      exit 1
    }
    fixed=$([ "$im2k" = 0 ] && echo 1 || echo 0)
    file=$([ "$im2k" = 0 ] && echo model.evt || echo model.ets)
    (cd "$m" && "$work/read_ets" "$nrow" "$ncol" "$nsp" "$fixed" "$file" "$m.values") >"$m.sums"
    cat "$m.sums"
    want_cb=$([ "$im2k" = 0 ] && echo 40 || echo 0)
    awk -v npts="$npts" -v cb="$want_cb" -v nsp="$nsp" '
      $1 == "netsop" {
        if ($2 != 1) { print "NETSOP " $2 ", want 1"; bad = 1 }
        if ($4 != cb) { print "IETSCB " $4 ", want " cb; bad = 1 }
        if ($8 != npts - 1) { print "NETSEG " $8 ", want " npts - 1; bad = 1 }
      }
      $1 == "surf" || $1 == "exdp" { if ($2 != 1) { print $1 " read in stress period " $2; bad = 1 } seen[$1]++ }
      $1 == "sp" {
        n++
        if ($2 != n) { print "stress period " $2 " out of order"; bad = 1 }
        if ($12 != 0) { print "stress period " $2 ": " $12 " negative values"; bad = 1 }
        if (n == 1) pxdp = $6
        else if ($6 != pxdp) { print "stress period " $2 ": PXDP sum " $6 ", first stress period " pxdp; bad = 1 }
        maxet += $4; petm += $8
      }
      END {
        if (seen["surf"] != 1 || seen["exdp"] != 1) { print "surface or extinction depth not read once"; bad = 1 }
        if (n != nsp) { print n " stress periods, want " nsp; bad = 1 }
        if (maxet <= 0) { print "no maximum ET rate in any stress period"; bad = 1 }
        if (npts >= 3 && petm <= 0) { print "no PETM value above 0"; bad = 1 }
        exit bad
      }' "$m.sums"
  done
  # The two forms: the same values cell by cell. The fixed form rounds the
  # surface to 0.01 and every other array to 1e-6; reading a value back into
  # a real adds up to two half units of its last bit.
  a="$work/p${npts}m0" b="$work/p${npts}m1"
  if [ "$(wc -l <"$a.values")" != "$(wc -l <"$b.values")" ]; then
    echo "NPTS $npts: the forms read different numbers of values"
    exit 1
  fi
  paste -d' ' "$a.values" "$b.values" | awk -v npts="$npts" '
    function abs(x) { return x < 0 ? -x : x }
    {
      if ($1 != $6 || $2 != $7 || $3 != $8 || $4 != $9) { print "NPTS " npts ": " $1 " " $2 " " $3 " " $4 " against " $6 " " $7 " " $8 " " $9; bad = 1; exit }
      half = $1 == "SURF" ? 0.005 : 5e-7
      m = abs($5) > abs($10) ? abs($5) : abs($10)
      if (abs($5 - $10) > half + 2.4e-7 * (m > 1 ? m : 1)) {
        if (++shown <= 10) print "NPTS " npts ": " $1 " stress period " $2 " row " $3 " column " $4 ": " $5 " and " $10
        bad = 1
      }
    }
    END { exit bad }'
  # The same sums, line by line.
  paste "$a.sums" "$b.sums" | awk -v npts="$npts" -v cells=$((nrow * ncol)) '
    function abs(x) { return x < 0 ? -x : x }
    function near(what, x, y, n, half,   s, tol) {
      s = abs(x) > abs(y) ? abs(x) : abs(y)
      tol = 1e-5 * s
      if (n * half > tol) tol = n * half
      if (abs(x - y) > tol) { print "NPTS " npts ": " what ": " x " and " y; bad = 1 }
    }
    $1 == "netsop" { if ($8 != $16) { print "NETSEG " $8 " and " $16; bad = 1 } }
    $1 == "surf" { near("surface", $4 + 0, $8 + 0, cells, 0.005) }
    $1 == "exdp" { near("extinction depth", $4 + 0, $8 + 0, cells, 5e-7) }
    $1 == "sp" {
      if ($2 != $14) { print "stress periods " $2 " and " $14; bad = 1 }
      near("stress period " $2 " MAX ET", $4 + 0, $16 + 0, cells, 5e-7)
      near("stress period " $2 " PXDP", $6 + 0, $18 + 0, (npts - 2) * cells, 5e-7)
      near("stress period " $2 " PETM", $8 + 0, $20 + 0, (npts - 2) * cells, 5e-7)
      near("stress period " $2 " largest PETM", $10 + 0, $22 + 0, 1, 5e-7)
      if ($12 != $24) { print "stress period " $2 ": negative values " $12 " and " $24; bad = 1 }
    }
    END { exit bad }'
done
