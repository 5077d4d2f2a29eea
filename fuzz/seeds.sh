#!/usr/bin/env bash
# Seed corpora for the harnesses, from the program's own layouts, the
# examples and small generated models.
# Usage: fuzz/seeds.sh VARNOCK_SYNTH OUT_DIR
set -euo pipefail
synth=$1
out=$2
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out/corpus" "$out/models"

# Small generated models: county/HUC precipitation (every input but the
# kriged and orographic ones is read), kriged grids, orographic stations.
tiny=(--rows 5 --cols 6 --years 1 --periods seasonal --structures 2 --parcels 1 --wells 1 --mi-wells 1
      --mi-injection-wells 1 --counties 1 --hucs 1 --rim-zones 1 --recharge-zones 1 --et-zones 3 --veg-types 1
      --flowing-wells 1 --springs 1 --initial-drains 2 --stations 2 --sw-stations 1 --et-points 3)
for ippt in 1 2 3; do
  rm -rf "$out/models/ippt$ippt"
  "$synth" --out "$out/models/ippt$ippt" "${tiny[@]}" --ippt $ippt >/dev/null
done

# Layouts: every one-line layout in the sources, each over a few records of
# an example input.
dir=$out/corpus/format
mkdir -p "$dir"
inputs=("$root"/examples/small/*.dat)
n=0
while IFS= read -r layout; do
  f=${inputs[$((n % ${#inputs[@]}))]}
  { printf '%s\n' "$layout"; sed -n '1,6p' "$f"; } >"$dir/layout-$n"
  n=$((n + 1))
done < <(grep -rhoE 'Format k[A-Za-z0-9_]*\{"\([^"]*\)"\}' "$root/src" | sed -E 's/^Format k[A-Za-z0-9_]*\{"//; s/"\}$//' | sort -u)

# Free format: the head of every example input behind each item selector.
dir=$out/corpus/free_format
mkdir -p "$dir"
for f in "$root"/examples/small/*.dat "$root"/examples/minimal/*.dat; do
  for sel in 00 2a 51 fb; do
    { printf "\\x$sel"; head -c 1500 "$f"; } >"$dir/$(basename "$(dirname "$f")")-$(basename "$f" .dat)-$sel"
  done
done

# Whole runs: the model's own file, and the example's file of the same name.
for m in "$out"/models/*; do
  for f in "$m"/*; do
    name=$(basename "$f")
    dir=$out/corpus/run-$(basename "$m")-$name
    mkdir -p "$dir"
    cp "$f" "$dir/model"
    [ -f "$root/examples/small/$name" ] && cp "$root/examples/small/$name" "$dir/example"
  done
done
echo "seeds: $(find "$out/corpus" -type f | wc -l) files in $out/corpus"
