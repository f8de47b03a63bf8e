#!/usr/bin/env bash
# Runs every fuzz target side by side for SECONDS each, on the seed corpus in
# fuzz/corpus/<target> plus what earlier runs found (kept in the build folder,
# so the repository's corpus changes only by hand). A finding fails the run
# and is left in BUILD/findings/ to be fixed and then added to fuzz/corpus.
#   scripts/run-fuzzers.sh BUILD SECONDS
set -uo pipefail
build=$1
seconds=$2
cd "$(dirname "$0")/.."
targets=(fuzz_str_to_float fuzz_float_to_str fuzz_connection_string fuzz_jet_dialect)
mkdir -p "$build/findings" "$build/logs"

for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  ASAN_OPTIONS=detect_leaks=0 "$build/$t" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/findings/$t-" "$build/corpus/$t" "fuzz/corpus/$t" \
    >"$build/logs/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
total=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if ! wait "${pids[$i]}"; then
    failed=1
    echo "FINDING in $t: see $build/logs/$t.log and $build/findings/"
    grep -E 'check failed|ERROR|SUMMARY' "$build/logs/$t.log" | head -5
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$t.log")
  echo "$t: ${runs:-0} executions in ${seconds}s"
  total=$((total + ${runs:-0}))
done
echo "fuzzing: $total executions in all"
exit $failed
