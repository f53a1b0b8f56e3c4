#!/usr/bin/env bash
# Builds every libFuzzer target with clang (warnings as errors) and runs each briefly on its
# seeds, several at once, so that a target that no longer builds, or that finds a fault in the
# first seconds, fails the run. FUZZ_SECONDS (default 20) is each target's time, FUZZ_SEED
# (default 1) the seed of its mutations, so that a run can be repeated; BUILD_DIR (default
# build-fuzz) the build folder. Ends with "fuzz: N passed, M failed".
set -euo pipefail
cd "$(dirname "$0")/.."
"./tools/deps.sh" clang libclang-rt-dev
build_dir="${BUILD_DIR:-build-fuzz}"
seconds="${FUZZ_SECONDS:-20}"
seed="${FUZZ_SEED:-1}"
cmake -S . -B "$build_dir" -DZERL_FUZZ=ON -DZERL_WERROR=ON -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" --target fuzz_targets -j"$(nproc)"

fuzz="$(cd "$build_dir" && pwd)/fuzz"
seeds="$fuzz/seeds"
# Each target's corpus, log and findings (crash-*, timeout-*: rerun the target on one to see it).
work="$(cd "$build_dir" && pwd)/fuzz-smoke"
rm -rf "$work"
mkdir -p "$work"

# Each target with the seed folders it starts from: the operations' own, and for the format
# targets the operations' files of their kind (the 'snd ' decoder starts from nothing).
targets=(
  "fork_reader_fuzz play_sys7"
  "snd_resource_fuzz"
  "sound_file_fuzz mac_to_pc pc_to_mac"
  "wave_file_fuzz play_wav_menu"
)
for operation in mac_to_pc pc_to_mac extract_waves extract_macsnd repack_waves translate \
                 open_pair cc1 import_sound play_sys7 play_wav_menu play_wave_button import_index; do
  targets+=("op_${operation}_fuzz $operation")
done

# One target's run: a fresh corpus folder first (libFuzzer adds what it finds there), then its
# seeds. The log is shown only when the run fails.
run_one() {
  local target="$1"
  shift
  local dir="$work/$target"
  mkdir -p "$dir/corpus" "$dir/findings"
  local folder corpora=("$dir/corpus")
  for folder in "$@"; do corpora+=("$seeds/$folder"); done
  if (cd "$dir" && ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}abort_on_error=1" \
      QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
      "$fuzz/$target" -seed="$seed" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -artifact_prefix="$dir/findings/" -print_final_stats=0 "${corpora[@]}" \
      >"$dir/log" 2>&1); then
    echo "fuzz $target: passed"
  else
    echo "fuzz $target: FAILED"
    tail -n 60 "$dir/log"
    return 1
  fi
}
export -f run_one
export fuzz seeds work seconds seed

failed=0
printf '%s\n' "${targets[@]}" |
  xargs -P "$(nproc)" -L 1 bash -c 'run_one "$@"' _ >"$work/results" || true
cat "$work/results"
passed=$(grep -c ': passed$' "$work/results" || true)
failed=$((${#targets[@]} - passed))
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
