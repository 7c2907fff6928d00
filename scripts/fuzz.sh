#!/usr/bin/env bash
# Fuzzes every reader of outside data. Installs clang and libFuzzer when
# missing, builds the fuzz targets with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ (never in the normal build),
# writes their seed corpus with the program's own writers and runs each
# target for N seconds, one after the other, in one process. Prints for each
# the executions, executions per second, coverage edges, corpus size and any
# crash; the exit status is non-zero when a target crashed.
#
#   scripts/fuzz.sh [--seconds N] [TARGET...]    (N is 60 unless given)
#
# The corpus grows in build-fuzz/corpus/<target>/ from run to run; crashing
# inputs land in build-fuzz/crashes/<target>/, the full logs in build-fuzz/logs/.
# Replay one with: build-fuzz/fuzz/<target> <file>
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
only=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds)
      [ $# -ge 2 ] && [[ "$2" =~ ^[0-9]+$ ]] && [ "$2" -gt 0 ] || { echo "fuzz: --seconds takes a whole number of seconds" >&2; exit 2; }
      seconds=$2; shift 2 ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz: unknown option '$1'" >&2; exit 2 ;;
    *) only+=("$1"); shift ;;
  esac
done

# What building needs, then the compiler, libFuzzer and the sanitizer runtimes.
bash scripts/setup.sh
packages=(clang-14 libfuzzer-14-dev libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build=build-fuzz
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELVANE_FUZZ=ON -DZELVANE_BUILD_TESTS=OFF -DZELVANE_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" --target zelvane_fuzz -j2

rm -rf "$build/seeds"
"$build/fuzz/zelvane_fuzz_seeds" "$build/seeds"

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p "$build/logs"
failed=0
summary=()
while IFS=$'\t' read -r target seeds max_len; do
  [ -n "$target" ] || continue
  if [ ${#only[@]} -gt 0 ] && [[ ! " ${only[*]} " == *" $target "* ]] && [[ ! " ${only[*]} " == *" ${target#fuzz_} "* ]]; then
    continue
  fi
  corpus="$build/corpus/$target"
  crashes="$build/crashes/$target"
  log="$build/logs/$target.log"
  mkdir -p "$corpus" "$crashes"
  echo "fuzz: $target for ${seconds}s"
  status=0
  "$build/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" "$build/seeds/$seeds" >"$log" 2>&1 || status=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  files=$(find "$corpus" -type f | wc -l)
  bytes=$(du -sk "$corpus" | cut -f1)
  found=$(find "$crashes" -type f | wc -l)
  if [ "$status" -ne 0 ] || [ "$found" -gt 0 ]; then
    failed=1
    verdict="CRASH (exit $status; $found input(s) in $crashes/, log $log)"
    grep -m1 -E 'ERROR: (AddressSanitizer|libFuzzer|LeakSanitizer)|runtime error|SUMMARY' "$log" | sed 's/^/  /' || true
  else
    verdict="no crash"
  fi
  line="$target: ${execs:-?} executions, ${rate:-?} exec/s, cov ${cov:-?} edges, corpus $files files (${bytes} KiB), $verdict"
  echo "$line"
  summary+=("$line")
done < "$build/fuzz/fuzz_targets.txt"

echo
echo "fuzz: ${seconds}s per target"
printf '%s\n' "${summary[@]}"
exit $failed
