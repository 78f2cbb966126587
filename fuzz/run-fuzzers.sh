#!/usr/bin/env bash
# Runs each fuzz target of FUZZ_BIN_DIR for SECONDS seconds from the seed corpora in
# fuzz/corpus, and prints its executions and findings. Exits 77 (skipped) when the
# targets are not built (make fuzz builds them), 1 when a target found a fault.
set -uo pipefail
bin_dir=${1:?usage: run-fuzzers.sh FUZZ_BIN_DIR [SECONDS]}
seconds=${2:-4}
corpus_dir=$(cd "$(dirname "$0")" && pwd)/corpus
targets=(syllabus_file:syllabus key_sequence:keys course_source:course)

for t in "${targets[@]}"; do
  [ -x "$bin_dir/fuzz_${t%%:*}" ] || { echo "fuzz targets not built in $bin_dir (make fuzz)"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/corvantis-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
for t in "${targets[@]}"; do
  name=${t%%:*}
  seeds=$corpus_dir/${t##*:}
  mkdir -p "$work/$name/corpus" "$work/$name/found"
  log=$work/$name/log
  # New inputs go to a scratch corpus, never into the repository's seeds.
  ASAN_OPTIONS=detect_leaks=1 "$bin_dir/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$work/$name/found/" -rss_limit_mb=2048 -timeout=10 \
    "$work/$name/corpus" "$seeds" >"$log" 2>&1
  rc=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  findings=$(find "$work/$name/found" -type f | wc -l)
  echo "fuzz_$name: ${runs:-?} executions in ${seconds} s, $findings findings"
  if [ $rc -ne 0 ] || [ "$findings" -ne 0 ]; then
    failed=1
    tail -n 40 "$log"
    for f in "$work/$name/found"/*; do
      [ -f "$f" ] && { echo "input ($f):"; od -c "$f" | head -n 20; }
    done
  fi
done
exit $failed
