#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer, IA-32, AddressSanitizer and UBSan) from the CMake
# build in build-fuzz and runs each for a while. Fails when a target does not build, or when one
# finds a crash, a sanitizer report, a leak or an input that runs too long; the reproducer is
# left as build-fuzz/<target>-crash-* (or -leak-, -timeout-, -oom-).
# Usage: fuzz/run.sh [seconds per target]   (default 30)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
case "$seconds" in
  ''|*[!0-9]*|0) echo "fuzz: seconds per target must be a positive whole number, not '$seconds'" >&2; exit 2 ;;
esac
out=$top/build-fuzz
jobs=${JOBS:-$(nproc)}

if [ ! -f "$out/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$out" -DCMAKE_TOOLCHAIN_FILE=cmake/ia32-clang-toolchain.cmake -DPEISIM_FUZZ=ON >/dev/null
fi
cmake --build "$out" -j "$jobs"

failed=()
for source in "$top"/fuzz/*_fuzz.cpp; do
  target=$(basename "$source" .cpp)
  corpus=$out/corpus-$target
  mkdir -p "$corpus"
  # Seeds: the scenario files for the scenario text, fuzz/seeds/<target>/ where a target has them
  # (the BMP images; the microcode walk: the default board's microcode volume as peisim flash writes
  # it, which a random start would take long to find; the loader: a small image and its PEIM file
  # of the shape the module's build makes); the other targets start from nothing.
  if [ "$target" = scenario_fuzz ]; then cp -n "$top"/scenarios/*.toml "$corpus"/; fi
  if [ -d "$top/fuzz/seeds/$target" ]; then cp -n "$top/fuzz/seeds/$target"/* "$corpus"/; fi
  # The module image loader also starts from the module's own image and firmware file where the
  # ordinary build (which CI runs first) has linked them, behind the input's mode byte.
  if [ "$target" = pe32_loader_fuzz ]; then
    for built in "$top/${BUILD_DIR:-build}"/module-image/module.{efi,ffs}; do
      if [ -f "$built" ]; then { printf '\x00'; cat "$built"; } > "$corpus/built-$(basename "$built")"; fi
    done
  fi
  log=$out/$target.log
  echo "fuzz: $target for ${seconds}s"
  # -timeout: one input that takes this long counts as a hang. The outer timeout only guards
  # against libFuzzer itself not stopping.
  status=0
  timeout --kill-after=10 $((seconds + 120)) \
    "$out/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$out/$target-" "$corpus" >"$log" 2>&1 || status=$?
  if [ "$status" = 0 ]; then
    grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$log" | sed 's/^/  /'
  else
    echo "fuzz: $target FAILED (exit status $status); its report:" >&2
    grep -v -E '^#[0-9]+\s+(NEW|REDUCE|pulse)' "$log" | tail -n 60 >&2
    failed+=("$target")
  fi
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]} (logs in $out/<target>.log)" >&2
  exit 1
fi
echo "fuzz: no findings"
