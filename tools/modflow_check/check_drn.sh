#!/usr/bin/env bash
# The drain file, read the way MODFLOW-2005 reads it: the drain package (DRN,
# fixed fields, model.drn for MODFLOW 1998) and the drain package with return
# flow (DRT, free format, model.drt for MODFLOW 2000).
# First the reader itself, on two small files summed by hand and on files
# MODFLOW stops on. Then generated models (2 layers of 20 x 30 cells, 24
# monthly stress periods) in both forms, with Iflw 1 and 2: all 24 stress
# periods read, the first lists one drain per spring and one per flowing-well
# cell (counted from the input files), later ones reuse it, the header's
# maximum follows Iflw, and with return flow exactly the flowing wells return
# a share. The two forms carry the same drains: the same counts and
# elevations, and conductances that differ only where the drain package takes
# a spring's own conductance in place of the initial drain record's. Iflw 0
# leaves the drain file empty.
#   check_drn.sh VARNOCK_SYNTH VARNOCK WORKDIR
set -euo pipefail
synth=$1 varnock=$2 work=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rm -rf "$work"
mkdir -p "$work"
gfortran -O0 "$here/read_drn.f90" -o "$work/read_drn"
read_drn=$work/read_drn

# --- The reader on a 2 x 3 x 4 grid, 3 stress periods. ---
h=$work/hand
mkdir -p "$h"
cat >"$h/ok.drn" <<'EOF'
         3        40        24
         2
         1         2         3    100.25     10.50     -1.00
         2         3         4     50.50      4.25      0.10
        -1
         3
         1         1         1     10.00      1.00      0.00
         2         1         4     20.00      2.00      0.00
         1         3         1     30.00      3.50      0.00
EOF
# Free format: a blank record before a count, commas, labels after the share.
cat >"$h/ok.drt" <<'EOF'
         3 0 0 0 RETURNFLOW NOPRINT
         2
         1         2         3    100.25     10.50         1         2         3      0.00 Spring          1
         2         3         4     50.50      4.25         1         3         4      0.10 FlowingWell     2
        -1         2

3
1 1 1 5.5 0.25 1 1 1 1.0 Spring 3
2, 3, 1, 7.25, 1.5, 1, 3, 1, 0.5
1 2 2 8.0 2.0 2 2 2 0.0
EOF
# Stress period, ITMP, drains active, conductance, elevation, returning drains:
#   10.50 + 4.25 = 14.75, 100.25 + 50.50 = 150.75; 1.00 + 2.00 + 3.50 = 6.50,
#   10 + 20 + 30 = 60; 0.25 + 1.5 + 2.0 = 3.75, 5.5 + 7.25 + 8.0 = 20.75.
want() {  # file, Im2K, then "sp itmp active cond elev nret" per stress period
  local f=$1 im2k=$2 got
  shift 2
  got=$("$read_drn" 2 3 4 3 "$im2k" "$f" | awk '$1 == "sp" { printf "%d %d %d %.2f %.2f %d\n", $2, $4, $6, $8, $10, $12 }')
  if [ "$got" != "$(printf '%s\n' "$@")" ]; then
    echo "read_drn on $f:"
    echo "$got"
    exit 1
  fi
}
want "$h/ok.drn" 0 "1 2 2 14.75 150.75 0" "2 -1 2 14.75 150.75 0" "3 3 3 6.50 60.00 0"
want "$h/ok.drt" 1 "1 2 2 14.75 150.75 1" "2 -1 2 14.75 150.75 1" "3 3 3 3.75 20.75 2"
# (The output is read whole first: with pipefail, grep -q leaving early can
# fail the pipeline when the reader is still writing.)
"$read_drn" 2 3 4 3 0 "$h/ok.drn" >"$h/ok.drn.out"
grep -q '^ mxactd         3 icb  40 npdrt  0 mxl  0 returnflow F' "$h/ok.drn.out"
"$read_drn" 2 3 4 3 1 "$h/ok.drt" >"$h/ok.drt.out"
grep -q '^ mxactd         3 icb   0 npdrt  0 mxl  0 returnflow T noprint T' "$h/ok.drt.out"
# Files MODFLOW stops on.
sed '1s/^         3/         1/' "$h/ok.drn" >"$h/above_max.drn"
sed '3s/^         1         2/         1         4/' "$h/ok.drn" >"$h/outside.drn"
sed '4s/         1         3         4      0.10/         3         3         4      0.10/' "$h/ok.drt" >"$h/return_outside.drt"
sed '4s/      0.10 /      1.50 /' "$h/ok.drt" >"$h/share.drt"
{ cat "$h/ok.drn"; echo '        -1'; } >"$h/longer.drn"
# A count and a parameter name after the first stress period's drains: the
# next stress period reads 0 drains, the one after meets the name.
{ head -4 "$h/ok.drt"; printf '         0         1\n  DRT-Cond\n        -1         2\n'; } >"$h/name.drt"
for bad in above_max.drn outside.drn longer.drn return_outside.drt share.drt name.drt; do
  im2k=$([ "${bad##*.}" = drn ] && echo 0 || echo 1)
  if "$read_drn" 2 3 4 3 "$im2k" "$h/$bad" >"$h/$bad.out" 2>&1; then
    echo "read_drn accepts $bad"
    exit 1
  fi
done
if "$read_drn" 2 3 4 4 0 "$h/ok.drn" >"$h/short.out" 2>&1; then
  echo "read_drn accepts a file one stress period short"
  exit 1
fi

# --- Generated models. ---
nlay=2 nrow=20 ncol=30 nsp=24
for iflw in 1 2; do
  for im2k in 0 1; do
    m="$work/f${iflw}m${im2k}"
    "$synth" --out "$m" --im2k "$im2k" --iflw "$iflw" >/dev/null
    (cd "$m" && "$varnock" model.rsp >"$m.run" 2>&1) || {
      echo "varnock failed on $m (see $m.run)"
      exit 1
    }
    file=$([ "$im2k" = 0 ] && echo model.drn || echo model.drt)
    (cd "$m" && "$read_drn" "$nlay" "$nrow" "$ncol" "$nsp" "$im2k" "$file") >"$m.sums"
    cat "$m.sums"
    # From the inputs: the springs, the cells of the flowing wells that the
    # check file does not report as left out, the initial file's maximum.
    nspring=$(awk '!/^#/ && NF >= 5 && $1 != 0' "$m/springs.dat" | wc -l)
    nfc=$(awk '
      FNR == NR { if ($0 ~ /FLOWING WELL #/ && $0 ~ /INACTIVE|CONSTANT HEAD/) out[$4 + 0] = 1; next }
      /^#/ { next }
      !counted { counted = 1; next }
      { n++; if (!(n in out) && !seen[$1 " " $2 " " $3]++) cells++ }
      END { print cells + 0 }' "$m/model.chk" "$m/flowing_wells.dat")
    mxactd0=$(head -1 "$m/drains_initial.dat")
    awk -v im2k="$im2k" -v iflw="$iflw" -v nsp="$nsp" -v nspring="$nspring" -v nfc="$nfc" -v mx0="$mxactd0" '
      $1 == "mxactd" {
        mx = $2
        if (im2k == 0 && ($4 != 40 || $10 != "F")) { print "IDRNCB " $4 " and RETURNFLOW " $10 ", want 40 and F"; bad = 1 }
        if (im2k == 1 && ($4 != 0 || $10 != "T")) { print "IDRTCB " $4 " and RETURNFLOW " $10 ", want 0 and T"; bad = 1 }
      }
      $1 == "sp" {
        n++
        if ($2 == 1) {
          itmp = $4; cond = $8; elev = $10; nret = $12
          if (itmp != nspring + nfc) { print "ITMP " itmp ", want " nspring " springs + " nfc " flowing-well cells"; bad = 1 }
          if (nfc < 1) { print "no flowing-well drain"; bad = 1 }
          if (im2k == 1 && nret != nfc) { print nret " drains return flow, want the " nfc " flowing-well drains"; bad = 1 }
        } else if ($4 != -1 || $6 != itmp || $8 != cond || $10 != elev) { print "stress period " $2 " does not reuse the first"; bad = 1 }
      }
      END {
        want = iflw == 1 ? mx0 + nfc : nspring + nfc
        if (want < itmp) want = itmp
        if (mx != want) { print "maximum " mx ", want " want; bad = 1 }
        if (n != nsp) { print n " stress periods, want " nsp; bad = 1 }
        exit bad
      }' "$m.sums"
  done
  # The two forms. The drain package writes a spring drain with the spring
  # file's conductance (the last spring of the cell), the return-flow package
  # with the initial drain record's, which lies within 1.0 of it; their
  # difference, summed over the spring drains of the initial file's first
  # stress period, is all the sums may differ by beyond the rounding to 0.01.
  d=$(awk '
    FNR == NR { if (!ended && $0 !~ /^#/ && NF >= 5) { if ($1 == 0) { ended = 1; next } key = $1 " " $2 " " $3; last[key] = $5; all[key] = all[key] " " $5 } next }
    FNR == 1 { next }
    FNR == 2 { left = $1; next }
    left-- > 0 {
      key = ($1 + 0) " " ($2 + 0) " " ($3 + 0); v = $6 + 0
      if (key in last) {
        split(all[key], c, " ")
        for (i in c) if ((c[i] - $5 < 0 ? $5 - c[i] : c[i] - $5) <= 1.0) v = -1
      }
      if (v <= -0.9 && (key in last)) diff += last[key] - $5
    }
    END { printf "%.4f\n", diff }' "$work/f${iflw}m0/springs.dat" "$work/f${iflw}m0/drains_initial.dat")
  paste "$work/f${iflw}m0.sums" "$work/f${iflw}m1.sums" | awk -v d="$d" '
    function abs(x) { return x < 0 ? -x : x }
    $1 == "sp" {
      tol = 0.005 * $6 + 1e-6
      if ($4 != $16) { print "stress period " $2 ": ITMP " $4 " and " $16; bad = 1 }
      if (abs($10 - $22) > tol) { print "stress period " $2 ": elevations " $10 " and " $22; bad = 1 }
      if (abs($8 - $20 - d) > tol) { print "stress period " $2 ": conductances " $8 " and " $20 ", springs account for " d; bad = 1 }
    }
    END { exit bad }'
done
# Iflw only sets the header's maximum: the same drains either way.
for im2k in 0 1; do
  diff <(grep '^ sp' "$work/f1m$im2k.sums") <(grep '^ sp' "$work/f2m$im2k.sums")
done

# Without springs and flowing wells the drain file is created and left empty.
for im2k in 0 1; do
  m="$work/none$im2k"
  "$synth" --out "$m" --im2k "$im2k" --iflw 0 >/dev/null
  (cd "$m" && "$varnock" model.rsp >"$m.run" 2>&1)
  file=$([ "$im2k" = 0 ] && echo model.drn || echo model.drt)
  if [ ! -f "$m/$file" ] || [ -s "$m/$file" ]; then
    echo "Iflw 0: $file is missing or not empty"
    exit 1
  fi
done
echo "drain files read completely"
