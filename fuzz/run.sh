#!/usr/bin/env bash
# Builds one libFuzzer target of the fuzz preset and runs it for a time.
#   fuzz/run.sh TARGET SECONDS     e.g. fuzz/run.sh xlsx 1800
# The corpus grows in build/fuzz-corpus/TARGET (seeded from fuzz/TARGET/seeds), crashes
# land in fuzz/TARGET/crashes/, the workers' logs in build/fuzz-logs/TARGET/.
# FUZZ_JOBS sets the number of parallel workers (default: 4, at most the cores less one).
# Extra libFuzzer flags of a target, one per line, may sit in fuzz/TARGET/options; more
# flags may follow SECONDS on the command line.
set -euo pipefail
if [[ $# -lt 1 ]]; then
  echo "usage: $0 TARGET [SECONDS [LIBFUZZER-FLAGS...]]" >&2
  exit 2
fi
target=$1
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : 1 ))
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "fuzz_$target"

binary="$root/build/fuzz/bin/fuzz_$target"
corpus="$root/build/fuzz-corpus/$target"
crashes="$root/fuzz/$target/crashes"
logs="$root/build/fuzz-logs/$target"
mkdir -p "$corpus" "$crashes" "$logs"

cores=$(nproc)
jobs=${FUZZ_JOBS:-$(( cores > 4 ? 4 : (cores > 1 ? cores - 1 : 1) ))}

args=("$corpus")
[[ -d "$root/fuzz/$target/seeds" ]] && args+=("$root/fuzz/$target/seeds")
[[ -f "$root/fuzz/$target/$target.dict" ]] && args+=("-dict=$root/fuzz/$target/$target.dict")
if [[ -f "$root/fuzz/$target/options" ]]; then
  while IFS= read -r flag; do
    [[ -n $flag && $flag != \#* ]] && args+=("$flag")
  done < "$root/fuzz/$target/options"
fi
args+=("$@")
args+=("-max_total_time=$seconds" "-jobs=$jobs" "-workers=$jobs" "-timeout=10" "-rss_limit_mb=2048"
       "-artifact_prefix=$crashes/" "-print_final_stats=1")

cd "$logs"
"$binary" "${args[@]}"
echo "Logs in $logs; crashes (if any) in $crashes"
