#!/usr/bin/env bash
# The WEL file of a generated model, in both MODFLOW forms (fixed columns for
# MODFLOW 1998, free format for MODFLOW 2000), read the way MODFLOW-2005 reads
# it: both forms must give the same rates in every stress period, every cell
# must lie in the grid, and MXACTW must be the largest ITMP. Run for both
# allocation methods without boundary flux, and with boundary flux, where the
# MODFLOW 2000 well file and FHB file together must match the MODFLOW 1998
# well file.
#   check_wel.sh VARNOCK_SYNTH VARNOCK WORKDIR
set -euo pipefail
synth=$1 varnock=$2 work=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rm -rf "$work"
mkdir -p "$work"
gfortran -O0 "$here/read_wel.f90" -o "$work/read_wel"
check() {  # model folder, Im2K
  local m=$1 im2k=$2
  (cd "$m" && "$varnock" model.rsp >"$m.run" 2>&1)
  # The default model: 2 layers of 20 x 30 cells, 24 monthly stress periods.
  (cd "$m" && "$work/read_wel" 2 20 30 24 "$im2k") >"$m.sums"
  cat "$m.sums"
  want_cb=$([ "$im2k" = 0 ] && echo 40 || echo 0)
  awk -v cb="$want_cb" '
    $1 == "mxactw" { mx = $2; if ($4 != cb) { print "IWELCB " $4 ", want " cb; bad = 1 } }
    $1 == "sp" { n++ }
    $1 == "largest" {
      if ($2 != mx) { print "MXACTW " mx ", largest ITMP " $2; bad = 1 }
      if ($2 == 0) { print "no wells"; bad = 1 }
    }
    END { if (n != 24) { print n " stress periods"; bad = 1 } exit bad }' "$m.sums"
}
# With boundary flux: MODFLOW 1998 has it in the well file, MODFLOW 2000 in the
# FHB file (read as MODFLOW-2005's FHB package reads it); together they must
# carry the same counts and rates.
gfortran -O0 "$here/read_fhb.f90" -o "$work/read_fhb"
for im2k in 0 1; do
  "$synth" --out "$work/flux$im2k" --im2k "$im2k" >/dev/null
  check "$work/flux$im2k" "$im2k"
done
grep -q Con_Flux "$work/flux0/model.wel"
! grep -q Con_Flux "$work/flux1/model.wel"
(cd "$work/flux1" && "$work/read_fhb" 2 20 30) >"$work/flux1.fhb"
cat "$work/flux1.fhb"
read -r _ nflw _ fhb_sum <"$work/flux1.fhb"
((nflw > 0))
paste "$work/flux0.sums" "$work/flux1.sums" | awk -v nflw="$nflw" -v fhb="$fhb_sum" '
  function abs(x) { return x < 0 ? -x : x }
  $1 == "sp" {
    if ($4 != $10 + nflw) { print "stress period " $2 ": ITMP " $4 " and " $10 " + " nflw; bad = 1 }
    a = $6 + 0; b = $12 + fhb; s = abs(a) > abs(b) ? abs(a) : abs(b)
    if (abs(a - b) > 1e-5 * s) { print "stress period " $2 ": sums " a " and " b; bad = 1 }
  }
  END { exit bad }'
for ipmp in 1 2; do
  for im2k in 0 1; do
    m="$work/p${ipmp}m${im2k}"
    "$synth" --out "$m" --ipmp "$ipmp" --im2k "$im2k" --ibflx 0 >/dev/null
    check "$m" "$im2k"
  done
  # The two forms: the same counts and, within 1e-5 relative, the same sums.
  paste "$work/p${ipmp}m0.sums" "$work/p${ipmp}m1.sums" | awk '
    function abs(x) { return x < 0 ? -x : x }
    $1 == "sp" {
      if ($4 != $10) { print "stress period " $2 ": ITMP " $4 " and " $10; bad = 1 }
      a = $6 + 0; b = $12 + 0; s = abs(a) > abs(b) ? abs(a) : abs(b)
      if (abs(a - b) > 1e-5 * s) { print "stress period " $2 ": sums " a " and " b; bad = 1 }
    }
    END { exit bad }'
done
