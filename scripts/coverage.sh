#!/usr/bin/env bash
# Line and branch coverage of the module (module/ only), in two measures:
#   1. the boots: peisim boots the default board and every scenario, and the module functions that
#      none of those boots calls are listed (a path only a unit test reaches is a path no board
#      shows a user);
#   2. everything: the tests then run on top of the boots' counts, and gcovr writes the HTML report
#      and a summary of lines, branches and functions.
# Usage: scripts/coverage.sh BUILD_DIR   (./dev coverage: build-coverage)
# Writes BUILD_DIR/coverage/index.html, summary.txt and unreached-by-boots.txt.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: coverage.sh BUILD_DIR}
jobs=${JOBS:-2}
out=$build/coverage

cd "$top"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/ia32-toolchain.cmake -DPEISIM_COVERAGE=ON >/dev/null
fi
echo "coverage: building in $build" >&2
cmake --build "$build" -j "$jobs"
mkdir -p "$out"

# Counts of an earlier run would mix into both measures.
find "$build" -name '*.gcda' -delete

peisim=$build/tools/peisim/peisim
echo "coverage: booting the default board and every scenario" >&2
"$peisim" boot >/dev/null
for scenario in scenarios/*.toml; do
  "$peisim" boot --scenario "$scenario" >/dev/null
done
gcovr --root . --filter 'module/' --object-directory "$build" --json "$out/boots.json"
/usr/bin/env python3 scripts/unreached_functions.py "$out/boots.json" >"$out/unreached-by-boots.txt"

echo "coverage: running every test" >&2
ctest --test-dir "$build" -j "$jobs" --output-on-failure >"$out/ctest.log" || {
  echo "coverage: tests failed (see $out/ctest.log); the report counts what ran" >&2
}
gcovr --root . --filter 'module/' --object-directory "$build" \
  --html-details "$out/index.html" --html-title "Module coverage: tests and scenario boots" \
  --txt "$out/summary.txt" --print-summary >"$out/summary-line.txt"

cat "$out/summary-line.txt"
echo "coverage: module functions no scenario boot calls: $(grep -c . "$out/unreached-by-boots.txt" || true) (listed in $out/unreached-by-boots.txt)"
echo "coverage: report $out/index.html"
