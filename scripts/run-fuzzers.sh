#!/usr/bin/env bash
# Runs every libFuzzer target of a `make fuzz` build for a few minutes each.
#   scripts/run-fuzzers.sh BUILD_DIR            (FUZZ_SECONDS per target, default 180)
# Then each target runs FUZZ_LARGE_SECONDS more (default 60) on inputs of up to FUZZ_LARGE_LEN bytes
# (default 8 MiB) grown at once (-len_control=0): a cost that grows faster than the input shows
# there as a timeout, which small inputs never reach.
# Each target keeps its growing corpus in BUILD_DIR/fuzz-corpus/NAME and writes crashing inputs to
# BUILD_DIR/fuzz-crashes/NAME/; the fuzz-regressions folder of the target's subsystem seeds it.
# Exits non-zero when any target found a crash: copy the input into that fuzz-regressions folder
# (the subsystem's replay test runs it on every build) and fix the cause.
set -uo pipefail
cd "$(dirname "$0")/.."
build="${1:?uso: scripts/run-fuzzers.sh PASTA_DO_BUILD}"
seconds="${FUZZ_SECONDS:-180}"
large_seconds="${FUZZ_LARGE_SECONDS:-60}"
large_len="${FUZZ_LARGE_LEN:-8388608}"
failed=0
mapfile -t targets < <(find "$build" -type f -name '*_fuzz' -perm -u+x | sort)
if [ ${#targets[@]} -eq 0 ]; then
  echo "run-fuzzers: nenhum alvo *_fuzz em $build"
  exit 1
fi
for bin in "${targets[@]}"; do
  name="$(basename "$bin")"
  source_file="$(find engine -name "$name.cpp" | head -1)"
  seeds="$(dirname "$source_file")/fuzz-regressions"
  corpus="$build/fuzz-corpus/$name"
  crashes="$build/fuzz-crashes/$name"
  mkdir -p "$corpus" "$crashes"
  echo "run-fuzzers: $name por ${seconds}s"
  args=(-max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$crashes/" "$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  if ! "$bin" "${args[@]}" > "$build/fuzz-$name.log" 2>&1; then
    echo "run-fuzzers: $name falhou; veja $build/fuzz-$name.log e $crashes/"
    failed=1
  fi
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$build/fuzz-$name.log" | sed "s/^/  /"
  echo "run-fuzzers: $name com entradas de até $large_len bytes por ${large_seconds}s"
  large=(-max_total_time="$large_seconds" -max_len="$large_len" -len_control=0 -timeout=10 -rss_limit_mb=4096
         -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus")
  if ! "$bin" "${large[@]}" > "$build/fuzz-$name-large.log" 2>&1; then
    echo "run-fuzzers: $name falhou com entradas grandes; veja $build/fuzz-$name-large.log e $crashes/"
    failed=1
  fi
done
exit $failed
