#!/usr/bin/env bash
# Runs each fuzz target of the fuzz preset for a bounded time on its seeds.
#   scripts/fuzz.sh [seconds per target, default 60] [target names...]
# Inputs that grow coverage are kept in build/fuzz/corpus/<name>; an input that
# crashes a reader is written to build/fuzz/findings/<name>/ and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
declare -A seeds=(
  [scene]="content/Scenes"
  [asset]="content/Resources"
  [preferences]="fuzz/seeds/preferences"
  [script]="app/tests"
  [voxels]="fuzz/seeds/voxels"
  [buildingsave]="fuzz/seeds/buildingsave"
  [worldstate]="fuzz/seeds/worldstate"
)
# The readers write scratch files, atomically and so flushed to disk each time: on a
# memory file system that costs nothing.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
names=("$@")
[ ${#names[@]} -eq 0 ] && names=(scene asset preferences script voxels buildingsave worldstate)

for name in "${names[@]}"; do
  program="build/fuzz/fuzz/${name}_fuzz"
  if [ ! -x "$program" ]; then
    echo "no fuzz target $program (build the fuzz preset first)" >&2
    exit 1
  fi
  corpus="build/fuzz/corpus/$name"
  findings="build/fuzz/findings/$name"
  mkdir -p "$corpus" "$findings"
  log="build/fuzz/findings/$name.log"
  # A binary file's target may bring its own dictionary; the text ones share the JSON one.
  dict="fuzz/json.dict"
  [ -f "fuzz/$name.dict" ] && dict="fuzz/$name.dict"
  echo "fuzzing $name for ${seconds}s (log: $log)"
  if ! "$program" -max_total_time="$seconds" -timeout=120 -print_final_stats=1 \
      -dict="$dict" -artifact_prefix="$findings/" "$corpus" ${seeds[$name]} >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz target $name failed; the input is in $findings/" >&2
    exit 1
  fi
  grep -E "^stat::number_of_executed_units" "$log" || true
done
