#!/usr/bin/env bash
# Whole runs of varnock on generated scenarios, next to the cost floor: a
# Fortran program that writes the same output arrays with the same layouts.
# Prints median wall time of 3 runs, peak memory and output bytes.
#   bash bench/whole_run.sh [example|medium|large|recharge|orographic|pumping_off|pumping|everything ...]
# Expects build/bench to hold varnock and varnock-synth (bench/run.sh builds them).
# Each scenario's folder is removed once measured (VARNOCK_KEEP_RUNS=1 keeps it).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$ROOT/build/bench
VARNOCK=$BUILD/varnock
SYNTH=$BUILD/tools/varnock-synth
FLOOR=$BUILD/fortran/floor
WORK=$BUILD/scenarios
RUNS=${VARNOCK_WHOLE_RUNS:-3}
mkdir -p "$WORK" "$BUILD/fortran"
gfortran -O2 "$ROOT/bench/fortran/floor.f90" -o "$FLOOR"

median() { sort -g | awk '{v[NR]=$1} END {if (NR==0) exit; if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }

# scenario NAME: the model folder of a size (generated once per run of this script);
# sets NDC and YEARS, the structures and years the floor writes, and
# GEN_SECONDS.
scenario() {
  local name=$1 dir=$WORK/$1/input
  rm -rf "$WORK/$name"
  mkdir -p "$dir"
  local start=$(date +%s.%N)
  case $name in
    example) cp -r "$ROOT/examples/small/." "$dir/"; NDC=12 YEARS=2 ;;
    medium) "$SYNTH" --out "$dir" --rows 100 --cols 200 --years 29 --structures 150 >/dev/null; NDC=150 YEARS=29 ;;
    large) "$SYNTH" --out "$dir" --rows 200 --cols 400 --years 30 --structures 400 >/dev/null; NDC=400 YEARS=30 ;;
    # The large grid with a recharge-sized overlay: 500 structures, about
    # 5,500 canal cells and 20,000 irrigated-land cells.
    recharge)
      "$SYNTH" --out "$dir" --rows 200 --cols 400 --years 30 --structures 500 --native-percent 66 >/dev/null
      NDC=500 YEARS=30 ;;
    # The recharge scenario with orographic precipitation (20 stations) and
    # the surface-water returns to groundwater.
    orographic)
      "$SYNTH" --out "$dir" --rows 200 --cols 400 --years 30 --structures 500 --native-percent 66 \
        --ippt 3 --stations 20 --isw2gw 1 >/dev/null
      NDC=500 YEARS=30 ;;
    # The recharge scenario with a pumping-sized well overlay: 10 parcels of
    # 5 wells per structure (about 25,000 irrigation wells) and 200 M&I wells.
    pumping)
      "$SYNTH" --out "$dir" --rows 200 --cols 400 --years 30 --structures 500 --native-percent 66 \
        --parcels 10 --wells 5 --mi-wells 200 >/dev/null
      NDC=500 YEARS=30 ;;
    # The same model with pumping off: the difference of the two runs is
    # what the pumping stage costs.
    pumping_off)
      "$SYNTH" --out "$dir" --rows 200 --cols 400 --years 30 --structures 500 --native-percent 66 \
        --parcels 10 --wells 5 --mi-wells 200 --ipmp 0 >/dev/null
      NDC=500 YEARS=30 ;;
    # The pumping scenario with every stage at work: both sub-irrigated crops
    # (Isir 2) on top of the native vegetation (Ievt 1, the default), ET
    # functions of 5 points; 1000 springs, 300 flowing wells and an initial
    # drain file of 50,000 drains besides the springs' (Iflw 1, the default).
    everything)
      "$SYNTH" --out "$dir" --rows 200 --cols 400 --years 30 --structures 500 --native-percent 66 \
        --parcels 10 --wells 5 --mi-wells 200 --ievt 1 --isir 2 --et-points 5 \
        --springs 1000 --flowing-wells 300 --initial-drains 50000 >/dev/null
      NDC=500 YEARS=30 ;;
    *) echo "unknown scenario: $name (example, medium, large, recharge, orographic, pumping, pumping_off or everything)" >&2
      return 1 ;;
  esac
  GEN_SECONDS=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN {printf "%.2f", b - a}')
}

# bound_file DIR KEY: the file the response file of DIR binds to KEY (empty when none).
bound_file() {
  awk -F'=' -v key="$2" '{k = $1; sub(/ +$/, "", k)} k == key {f = $2; sub(/^ +/, "", f); sub(/ +$/, "", f); print f; exit}' \
    "$1/model.rsp"
}

# well_counts DIR: sets NAG (irrigation wells: the well records of the well
# file, whose first 12 columns hold the layer) and NMIP and NMII (the wells
# of the M&I pumping and injection files: the first number of their first
# record that is not a comment).
well_counts() {
  local dir=$1 f
  NAG=0 NMIP=0 NMII=0
  f=$(bound_file "$dir" GIS_Well_Data)
  if [[ -n $f && -f "$dir/$f" ]]; then
    NAG=$(awk '!/^#/ && substr($0, 1, 12) ~ /^ *-?[0-9]+$/ {n++} END {print n + 0}' "$dir/$f")
  fi
  f=$(bound_file "$dir" 'M&I_Pumping_Data')
  if [[ -n $f && -f "$dir/$f" ]]; then NMIP=$(awk '!/^#/ {print $1 + 0; exit}' "$dir/$f"); fi
  f=$(bound_file "$dir" 'M&I_Recharge_Data')
  if [[ -n $f && -f "$dir/$f" ]]; then NMII=$(awk '!/^#/ {print $1 + 0; exit}' "$dir/$f"); fi
}

# et_counts DIR ISIR: sets NPTS (the points of the ET functions: the third
# number of the ET file's first record that is not a comment) and NETC (the
# cells that hold ET: the distinct rows and columns of the native vegetation
# cells and of the cells of sub-irrigated crops 1..ISIR). Each block of these
# files is a header with its cell count (columns 25-36 of the vegetation file,
# 13-24 of a crop file) and that many free-format records of layer, row,
# column, acres and factor. Every native cell is on an active cell of the
# generated models, so NETC is about the cells the by-source ET table lists
# in each stress period (a cell whose maximum rate is too small to list would
# make it fewer).
et_counts() {
  local dir=$1 isir=$2 f k files=()
  NPTS=0 NETC=0
  f=$(bound_file "$dir" Et_Data)
  if [[ -n $f && -f "$dir/$f" ]]; then NPTS=$(awk '!/^#/ {print $3 + 0; exit}' "$dir/$f"); fi
  f=$(bound_file "$dir" GIS_NativeLand_Data)
  if [[ -n $f && -f "$dir/$f" ]]; then files+=("24:$dir/$f"); fi
  for ((k = 1; k <= isir && k <= 5; k++)); do
    f=$(bound_file "$dir" "SubIrrigated_Crop_0$k")
    if [[ -n $f && -f "$dir/$f" ]]; then files+=("12:$dir/$f"); fi
  done
  ((${#files[@]} == 0)) && return 0
  local entry
  NETC=$(for entry in "${files[@]}"; do
    awk -v w="${entry%%:*}" '!/^#/ { if (left == 0) { left = substr($0, w + 1, 12) + 0; next } left--; print $2, $3 }' \
      "${entry#*:}"
  done | sort -u | wc -l)
}

# drain_counts DIR: sets NDRN, the drains of the first stress period: one
# per spring (the generated initial drain file marks a drain on each spring's
# cell as the spring's; the spring file is read up to 1000 springs) and one
# per distinct cell of the flowing wells (an upper bound: wells on inactive
# cells are left out).
drain_counts() {
  local dir=$1 f ns=0 nf=0
  f=$(bound_file "$dir" Spring_Location_Data)
  if [[ -n $f && -f "$dir/$f" ]]; then
    ns=$(awk '!/^#/ && NF >= 5 { if ($1 == 0) exit; n++ } END { print (n > 1000 ? 1000 : n + 0) }' "$dir/$f")
  fi
  f=$(bound_file "$dir" GIS_FlowingWell_Data)
  if [[ -n $f && -f "$dir/$f" ]]; then
    nf=$(awk '!/^#/ { if (!counted) { counted = 1; next } print $1, $2, $3 }' "$dir/$f" | sort -u | wc -l)
  fi
  NDRN=$((ns + nf))
}

ROWS=()
run_size() {
  local name=$1
  scenario "$name"
  local input=$WORK/$name/input times=() rss=0 bytes=0 in_bytes
  in_bytes=$(du -sb "$input" | cut -f1)
  well_counts "$input"
  local i
  for ((i = 0; i < RUNS; i++)); do
    local run=$WORK/$name/run$i
    rm -rf "$run"
    cp -r "$input" "$run"
    sync  # every timed run starts with the previous runs' output on disk
    (cd "$run" && /usr/bin/time -f '%e %M' -o "$run/.time" "$VARNOCK" model.rsp >/dev/null 2>"$run/.stderr") || {
      echo "varnock failed on $name (see $run/.stderr)" >&2
      return 1
    }
    read -r t m <"$run/.time"
    times+=("$t")
    ((m > rss)) && rss=$m
    bytes=$(($(du -sb --exclude=.time --exclude=.stderr "$run" | cut -f1) - in_bytes))
    # Only the first run's files are kept: a 30-year run with recharge writes gigabytes.
    if ((i > 0)); then rm -rf "$run"; fi
  done
  local wall
  wall=$(printf '%s\n' "${times[@]}" | median)
  # The floor writes the same arrays for the same grid.
  read -r nlay nrow ncol < <(head -1 "$input/grid.dat")
  local nhk nsp
  nhk=$(head -1 "$input/conductivity.dat" | tr -d ' ')
  nsp=$(sed -n 's/.*NUMBER OF STRESS PERIODS.*= *\([0-9]*\)$/\1/p' "$WORK/$name/run0/model.out")
  # Irch, the third switch of the control file's first data record: the
  # recharge outputs are written when it is on.
  # Ipmp, the fourth, adds the well file and the pumping trace, with a record
  # per irrigation well and M&I well in every stress period.
  # Ievt, the first, and Isir, the fifth, add the ET outputs: the ETS1 file
  # and the ET tables of the log, with NETC cells in every stress period.
  # Iflw, the second, adds the drain file, with NDRN drains once.
  local irch ipmp ievt isir iflw
  # (awk alone: with pipefail, grep | head fails at random when head leaves
  # before grep has written all of a large control file.)
  irch=$(awk '!/^#/ {print $3; exit}' "$input/control.dat")
  ipmp=$(awk '!/^#/ {print $4; exit}' "$input/control.dat")
  ievt=$(awk '!/^#/ {print $1; exit}' "$input/control.dat")
  isir=$(awk '!/^#/ {print $5; exit}' "$input/control.dat")
  iflw=$(awk '!/^#/ {print $2; exit}' "$input/control.dat")
  et_counts "$input" "$isir"
  drain_counts "$input"
  local ftimes=() out=$WORK/$name/floor
  mkdir -p "$out"
  for ((i = 0; i < RUNS; i++)); do
    sync
    /usr/bin/time -f '%e' -o "$out/.time" "$FLOOR" "$nlay" "$nrow" "$ncol" "$nhk" "$nsp" "$NDC" "$YEARS" "$out" "$irch" \
      "$ipmp" "$NAG" "$NMIP" "$NMII" "$ievt" "$isir" "$NPTS" "$NETC" "$iflw" "$NDRN"
    ftimes+=("$(cat "$out/.time")")
  done
  local fwall
  fwall=$(printf '%s\n' "${ftimes[@]}" | median)
  local ratio
  ratio=$(awk -v a="$wall" -v b="$fwall" 'BEGIN {if (b > 0) printf "%.1fx", a / b; else print "-"}')
  ROWS+=("$(printf '%-10s %13s %6s %12s %8s %10s %12s %10s %8s %8s' "$name" "${nrow}x${ncol}x${nlay}" "$nsp" \
    "$NAG+$((NMIP + NMII))" "$GEN_SECONDS" "$wall" "$((rss / 1024)) MiB" "$((bytes / 1024)) KiB" "$fwall" "$ratio")")
  # The large scenarios write gigabytes; keep them only when asked to.
  if [[ -z ${VARNOCK_KEEP_RUNS:-} ]]; then rm -rf "$WORK/$name"; fi
}

SIZES=(example medium large recharge orographic pumping_off pumping everything)
if (($# > 0)); then SIZES=("$@"); fi
for s in "${SIZES[@]}"; do run_size "$s"; done
echo
echo "Whole runs (median wall time of $RUNS, seconds; peak resident memory; bytes the run writes;"
echo "wells: irrigation wells + M&I pumping and injection wells of the generated model):"
printf '%-10s %13s %6s %12s %8s %10s %12s %10s %8s %8s\n' "scenario" "grid" "NSP" "wells" "gen s" "run s" "peak mem" \
  "output" "floor s" "run/flr"
printf '%s\n' "${ROWS[@]}"
