#!/usr/bin/env bash
# Builds the fuzzing harnesses (clang + libFuzzer + AddressSanitizer +
# UndefinedBehaviorSanitizer) and runs them: the record layouts, free format,
# then a whole run of a small generated model with each input in turn
# replaced by the fuzzer's bytes. Findings go to build/fuzz/findings/, the
# figures to build/fuzz/summary.txt.
# Usage: fuzz/run.sh VARNOCK_SYNTH
#   FUZZ_SECONDS      seconds for each of the layout and free-format harnesses (default 300)
#   FUZZ_RUN_SECONDS  seconds for each input of the whole-run harness (default 30)
#   FUZZ_ONLY         a pattern: run only the harnesses or inputs whose name matches it
set -euo pipefail
synth=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
seconds=${FUZZ_SECONDS:-300}
run_seconds=${FUZZ_RUN_SECONDS:-30}
only=${FUZZ_ONLY:-}

# clang 16 (clang 14 cannot capture structured bindings in lambdas).
bash "$root/tools/install-deps.sh" clang-16 libfuzzer-16-dev
CXX=clang++-16 cmake -S "$root/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=None >/dev/null
cmake --build "$build" -j "$(nproc)"
bash "$root/fuzz/seeds.sh" "$synth" "$build"

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1
summary=$build/summary.txt
: >"$summary"
common=(-timeout=10 -rss_limit_mb=2048 -close_fd_mask=3 -print_final_stats=1)

# Runs one harness on its corpus for the given seconds, first replaying the
# committed regression cases; the figures go to the summary.
fuzz() {
  local name=$1 exe=$2 secs=$3
  [ -n "$only" ] && [[ $name != *$only* ]] && return 0
  local corpus=$build/corpus/$name findings=$build/findings/$name log=$build/logs/$name.log
  mkdir -p "$corpus" "$findings" "$build/logs" "$build/work/$name"
  local regressions=$root/fuzz/regressions/$name
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    "$exe" "${common[@]}" "$regressions"/* >"$build/logs/$name.regressions.log" 2>&1 ||
      { echo "$name: a regression case fails (see $build/logs/$name.regressions.log)"; return 1; }
  fi
  # The whole runs in fork mode: a finding (in any reader) is kept and fuzzing
  # goes on. The record engine stops at its first finding.
  local mode=()
  [[ $name == run-* ]] && mode=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  (cd "$build/work/$name" && "$exe" "${common[@]}" "${mode[@]}" -max_total_time="$secs" \
    -artifact_prefix="$findings/" "$corpus" >"$log" 2>&1) || true
  local last execs
  # The run count: libFuzzer's final figure, or (fork mode) its last status line.
  execs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$log" | tail -n 1)
  [ -z "$execs" ] && execs=$(grep -E '^#[0-9]+' "$log" | tail -n 1 | sed -E 's/^#([0-9]+).*/\1/' || true)
  local found
  found=$(find "$findings" -type f | wc -l)
  printf '%-40s %10s runs in %5ss, %s findings\n' "$name" "${execs:-0}" "$secs" "$found" | tee -a "$summary"
}

fuzz format "$build/format_fuzz" "$seconds"
fuzz free_format "$build/free_format_fuzz" "$seconds"
for m in ippt1 ippt2 ippt3; do
  for f in "$build/models/$m"/*; do
    name=$(basename "$f")
    case $m:$name in
      ippt1:kriged_ppt.dat | ippt1:oro_*) continue ;;
      ippt2:kriged_ppt.dat | ippt3:oro_*) ;;
      ippt1:*) ;;
      *) continue ;;
    esac
    VARNOCK_FUZZ_MODEL=$build/models/$m VARNOCK_FUZZ_TARGET=$name \
      fuzz "run-$m-$name" "$build/run_fuzz" "$run_seconds"
  done
done
echo "Figures: $summary; findings (if any) under $build/findings/"
