#!/usr/bin/env bash
# The benchmarks behind `make bench`: builds varnock_bench (Release) in
# build/bench, compiles the gfortran reference programs of bench/fortran, and
# runs each benchmark next to its gfortran counterpart on the same data,
# then prints the medians side by side.
#
#   bash bench/run.sh [SECTION...]     (sections: see the list at the end;
#                                       default: all of them; average_precipitation
#                                       runs average_kriged and average_orographic)
# Environment: VARNOCK_BENCH_REPS (default 5) repetitions on each side.
#
# To add a benchmark executable: add its target to BENCH_TARGETS, then add a
# section function that calls `cxx EXE NAME` (one Google Benchmark of it),
# optionally `ref CMD...` (a program doing the same work that prints
# "seconds=S items_per_s=I bytes_per_s=B"), and `row LABEL [NOTE]`; and put
# the function's name in SECTIONS.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$ROOT/build/bench
DATA=$BUILD/data
FBIN=$BUILD/fortran
REPS=${VARNOCK_BENCH_REPS:-5}
BENCH_TARGETS=(varnock varnock-synth varnock_kriged_bench varnock_bench varnock_count_bench varnock_cu_bench
  varnock_precipitation_bench)
VB=$BUILD/bench/varnock_bench
VCB=$BUILD/bench/varnock_count_bench
VCUB=$BUILD/bench/varnock_cu_bench
VPB=$BUILD/bench/varnock_precipitation_bench

# --- tools -------------------------------------------------------------------

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

ensure_packages() {
  local missing=() p
  for p in "$@"; do installed "$p" || missing+=("$p"); done
  ((${#missing[@]} == 0)) && return 0
  echo "== installing ${missing[*]}"
  if [[ $(id -u) -ne 0 ]]; then
    echo "run as root, or install: ${missing[*]}" >&2
    exit 1
  fi
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

ensure_packages cmake make g++ gfortran libbenchmark-dev time

echo "== building (Release) in build/bench"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DVARNOCK_BENCH=ON -DVARNOCK_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target "${BENCH_TARGETS[@]}" -j "$(nproc)"

mkdir -p "$FBIN" "$DATA"
for prog in write_rows read_fixed read_free; do
  gfortran -O2 -J "$FBIN" "$ROOT/bench/fortran/bench_common.f90" "$ROOT/bench/fortran/$prog.f90" \
    -o "$FBIN/$prog"
done

echo "== writing the data files to build/bench/data"
"$VB" --data-dir="$DATA" --make-data

# --- measuring ---------------------------------------------------------------

# Figures of the current section: medians per second ('' when not measured).
CXX_ITEMS='' CXX_BYTES='' REF_ITEMS='' REF_BYTES='' SECTION_ERROR=''
ROWS=()
FAILED=0

median() { sort -g | awk '{v[NR]=$1} END {if (NR==0) exit; if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }

# cxx EXE NAME [ARGS...]: runs the Google Benchmark NAME of EXE REPS times
# (NAME without the /iterations:N that Iterations() appends and the
# /real_time that UseRealTime() appends).
cxx() {
  local exe=$1 name=$2
  shift 2
  local csv=$BUILD/result_${name//[^A-Za-z0-9._-]/_}.csv
  local filter=${name//./\\.}  # names hold no other regex characters
  filter="^$filter(/iterations:[0-9]+)?(/real_time)?\$"
  echo "-- $name: C++, $REPS repetitions"
  rm -f "$csv"  # no figures of an earlier run if this one fails
  if ! "$exe" --benchmark_filter="$filter" --benchmark_repetitions="$REPS" \
      --benchmark_report_aggregates_only=true --benchmark_out="$csv" \
      --benchmark_out_format=csv "$@"; then
    SECTION_ERROR="C++ benchmark failed"
    return 0
  fi
  # The CSV starts with context lines; its table starts at the "name," header.
  local fields
  fields=$(awk -F, '
    /^name,/ {for (i = 1; i <= NF; i++) col[$i] = i; table = 1; next}
    table && $col["error_occurred"] == "true" {print "error"; exit}
    table && $1 ~ /_median"$/ {
      print ($col["bytes_per_second"] == "" ? 0 : $col["bytes_per_second"]),
            ($col["items_per_second"] == "" ? 0 : $col["items_per_second"])
    }' "$csv")
  if [[ -z $fields || $fields == *error* ]]; then
    SECTION_ERROR="C++ benchmark reported an error (see above)"
    return 0
  fi
  read -r CXX_BYTES CXX_ITEMS <<<"$fields"
}

# ref CMD...: runs the reference program REPS times.
ref() {
  local i out items=() bytes=()
  echo "-- reference: ${1##*/} ${*:2}"
  for ((i = 0; i < REPS; i++)); do
    if ! out=$("$@"); then
      SECTION_ERROR="reference program failed"
      return 0
    fi
    echo "   $out"
    items+=("$(sed -n 's/.*items_per_s=\([^ ]*\).*/\1/p' <<<"$out")")
    bytes+=("$(sed -n 's/.*bytes_per_s=\([^ ]*\).*/\1/p' <<<"$out")")
  done
  REF_ITEMS=$(printf '%s\n' "${items[@]}" | median)
  REF_BYTES=$(printf '%s\n' "${bytes[@]}" | median)
}

# same_bytes A B: whether two output files are identical.
same_bytes() {
  if [[ ! -f $1 || ! -f $2 ]]; then
    echo "output missing"
  elif cmp -s "$1" "$2"; then
    echo "same bytes"
  else
    echo "OUTPUT DIFFERS: $(cmp "$1" "$2" 2>&1 | sed 's/.*differ: //' | head -1)"
  fi
}

# median_field CSV FIELD: a column of the median row of a benchmark's CSV.
median_field() {
  awk -F, -v f="$2" '
    /^name,/ {for (i = 1; i <= NF; i++) {gsub(/"/, "", $i); col[$i] = i}; table = 1; next}
    table && $1 ~ /_median"$/ && (f in col) {v = $col[f]; gsub(/"/, "", v); print v}
  ' "$1" 2>/dev/null
}

# median_seconds CSV: the median wall time of a benchmark's CSV, in seconds.
median_seconds() {
  local t u
  t=$(median_field "$1" real_time)
  u=$(median_field "$1" time_unit)
  [[ -z $t ]] && return 0
  awk -v t="$t" -v u="$u" 'BEGIN {
    f = u == "ns" ? 1e-9 : u == "us" ? 1e-6 : u == "ms" ? 1e-3 : 1
    printf "%.3f", t * f
  }'
}

fmt_rate() { [[ -z $1 || $1 == 0 ]] && echo "-" || awk -v v="$1" 'BEGIN {printf "%.2f", v / 1e6}'; }

# row LABEL [NOTE]: records the section's figures and clears them.
row() {
  local label=$1 note=${2:-} ratio='-'
  if [[ -n $SECTION_ERROR ]]; then
    note="ERROR: $SECTION_ERROR"
    FAILED=1
  elif [[ -n $CXX_ITEMS && -n $REF_ITEMS && $REF_ITEMS != 0 ]]; then
    ratio=$(awk -v a="$CXX_ITEMS" -v b="$REF_ITEMS" 'BEGIN {printf "%.1fx", a / b}')
  elif [[ -n $CXX_BYTES && -n $REF_BYTES && $REF_BYTES != 0 ]]; then
    ratio=$(awk -v a="$CXX_BYTES" -v b="$REF_BYTES" 'BEGIN {printf "%.1fx", a / b}')
  fi
  ROWS+=("$(printf '%-24s %10s %9s %10s %9s %8s  %s' "$label" \
    "$(fmt_rate "$CXX_ITEMS")" "$(fmt_rate "$CXX_BYTES")" \
    "$(fmt_rate "$REF_ITEMS")" "$(fmt_rate "$REF_BYTES")" "$ratio" "$note")")
  CXX_ITEMS='' CXX_BYTES='' REF_ITEMS='' REF_BYTES='' SECTION_ERROR=''
}

# --- sections ----------------------------------------------------------------

write_section() {
  local layout=$1
  rm -f "$DATA/cxx_$layout.txt" "$DATA/gf_$layout.txt"
  cxx "$VB" "write/$layout" --data-dir="$DATA"
  ref "$FBIN/write_rows" "$DATA" "$layout" "$DATA/gf_$layout.txt"
  row "write ($layout)" "$(same_bytes "$DATA/cxx_$layout.txt" "$DATA/gf_$layout.txt")"
}
write_7E12_5() { write_section 7E12.5; }
write_7E14_7() { write_section 7E14.7; }
write_7F11_6() { write_section 7F11.6; }

read_fixed() {
  cxx "$VB" "read/3I12_2F12.0" --data-dir="$DATA"
  ref "$FBIN/read_fixed" "$DATA"
  row "read (3I12,2F12.0)"
}

read_free() {
  cxx "$VB" "read/free_10reals" --data-dir="$DATA"
  ref "$FBIN/read_free" "$DATA"
  row "read free, 10 reals/row"
}

# The record counters on generated inputs (no gfortran counterpart); the
# files are made on the first run and kept in build/bench/data/count.
count_cu() {
  mkdir -p "$DATA/count"
  cxx "$VCB" "count/cucnt" --data-dir="$DATA/count"
  row "count CU file (cucnt)" "500 structures x 60 years; items = records"
}

count_wells() {
  mkdir -p "$DATA/count"
  cxx "$VCB" "count/welcnt" --data-dir="$DATA/count"
  row "count wells (welcnt)" "400000 wells, 41 MB trace; items = records"
}

# The consumptive-use reader on a generated file of 500 structures x 60 years
# (no gfortran counterpart); the file is made on the first run and kept in
# build/bench/data/cu. The note gives the memory of one read: the tables it
# fills, the growth of the peak resident size, the part of that which is the
# memory-mapped input, and the rest per byte of the tables.
read_cu_data() {
  mkdir -p "$DATA/cu"
  cxx "$VCUB" "read/cu_data" --data-dir="$DATA/cu"
  local csv=$BUILD/result_read_cu_data.csv note
  note=$(awk -F, '
    /^name,/ {for (i = 1; i <= NF; i++) {gsub(/"/, "", $i); col[$i] = i}; table = 1; next}
    table && $1 ~ /_median"$/ {
      printf "500 x 60 years, items = records; tables %.1f MB, peak +%.1f MB (%.1f MB mapped input), own/tables %.2f",
        $col["arrays_MB"], $col["peak_MB"], $col["mapped_MB"], $col["own_ratio"]
    }' "$csv" 2>/dev/null)
  row "read CU file (read_cu)" "$note"
}

# Kriged precipitation grids (no gfortran counterpart); the file is made once.
read_kriged() {
  mkdir -p "$DATA/kriged"
  cxx "$BUILD/bench/varnock_kriged_bench" "read/kriged_grids" --data-dir="$DATA/kriged"
  local csv=$BUILD/result_read_kriged_grids.csv note
  note=$(awk -F, '
    /^name,/ {for (i = 1; i <= NF; i++) {gsub(/"/, "", $i); col[$i] = i}; table = 1; next}
    table && $1 ~ /_median"$/ {printf "1200 grids of 200 x 400; %.0f MB of floats, storage/floats %.3f", $col["grids_MB"], $col["held_ratio"]}
  ' "$csv" 2>/dev/null)
  row "read kriged grids" "$note"
}

# Stress-period averaging of the gridded precipitation methods on a 200 x 400
# grid built in memory, one stress period per month (no gfortran
# counterpart); items are stress-period cells, one iteration a full pass.
average_kriged() {
  mkdir -p "$DATA/precipitation"
  cxx "$VPB" "average/kriged_1200" --data-dir="$DATA/precipitation"
  local s
  s=$(median_seconds "$BUILD/result_average_kriged_1200.csv")
  row "avg kriged (PptAve2)" "1200 SPs (1950-2049), 300 sand cells, items = SP cells: ${s:--} s per pass (target <= 5 s)"
}

# The orographic method (30 years, 20 stations), its month grids shared by
# the stress periods with the same months (12 grids) and computed afresh for
# every stress period (360 grids); default OpenMP threads.
average_orographic() {
  mkdir -p "$DATA/precipitation"
  local cached uncached threads ratio='-'
  cxx "$VPB" "average/orographic_cached" --data-dir="$DATA/precipitation"
  cached=$(median_seconds "$BUILD/result_average_orographic_cached.csv")
  threads=$(median_field "$BUILD/result_average_orographic_cached.csv" threads)
  row "avg orographic, cached" "360 SPs (30 years), 20 stations, ${threads:-?} threads, 12 grids: ${cached:--} s per pass"
  cxx "$VPB" "average/orographic_uncached" --data-dir="$DATA/precipitation"
  uncached=$(median_seconds "$BUILD/result_average_orographic_uncached.csv")
  if [[ -n $cached && -n $uncached ]]; then
    ratio=$(awk -v a="$uncached" -v b="$cached" 'BEGIN {if (b > 0) printf "%.1fx", a / b; else print "-"}')
  fi
  row "avg orographic, uncached" "the same, 360 grids: ${uncached:--} s per pass; uncached/cached $ratio"
}

# Both averaging sections.
average_precipitation() {
  average_kriged
  average_orographic
}

SECTIONS=(write_7E12_5 write_7E14_7 write_7F11_6 read_fixed read_free count_cu count_wells read_cu_data read_kriged
  average_kriged average_orographic)

SELECTED=("$@")
if (($# > 0)); then SECTIONS=("$@"); fi
echo "== $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); medians of $REPS runs"
for s in "${SECTIONS[@]}"; do
  "$s"
done

echo
echo "Medians of $REPS runs each, measured side by side (M = 10^6 per second; items are values):"
printf '%-24s %10s %9s %10s %9s %8s  %s\n' "benchmark" "C++ Mit/s" "C++ MB/s" "gf Mit/s" "gf MB/s" "C++/gf" ""
printf '%s\n' "${ROWS[@]}"

# Whole runs on generated scenarios, next to the Fortran floor.
if ((${#SELECTED[@]} == 0)); then
  bash "$ROOT/bench/whole_run.sh" || FAILED=1
fi
exit "$FAILED"
