#!/usr/bin/env bash
# Builds the fuzz targets (libFuzzer, IA-32, with AddressSanitizer and UBSan) and runs each for a
# while. Usage: fuzz/run.sh [seconds per target]   (default 30)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
out=$top/build-fuzz
mkdir -p "$out"
# Unaligned HOBs are legal on IA-32 (a HOB length need not be a multiple of 8), so the alignment
# check is left out.
flags=(-m32 -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize=alignment -fno-sanitize-recover=undefined -I"$top")

build() {
  local name=$1; shift
  clang++ "${flags[@]}" "$top/fuzz/$name.cpp" "$@" -o "$out/$name"
}

build hob_list_fuzz "$top/module/core/pei_services_hobs.cpp" "$top/module/core/pei_services_bytes.cpp" \
  "$top/fuzz/services_unavailable.cpp"
build config_block_fuzz "$top/module/policy/config_block.cpp" "$top/module/core/pei_services_bytes.cpp"
build scenario_fuzz "$top"/platform/board/*.cpp -lfmt

for target in hob_list_fuzz config_block_fuzz scenario_fuzz; do
  corpus=$out/corpus-$target
  mkdir -p "$corpus"
  [ "$target" = scenario_fuzz ] && cp -n "$top"/scenarios/*.toml "$corpus"/ 2>/dev/null || true
  echo "fuzz: $target for ${seconds}s"
  "$out/$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$out/$target-" "$corpus" 2>&1 | tail -n 3
done
