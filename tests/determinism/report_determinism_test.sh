#!/usr/bin/env bash
# The same inputs give the same report bytes in every process: the default board and every
# scenario, booted twice by separate runs of peisim in each report format, compared byte for byte.
# Run with address randomisation on (the kernel's default), so that a host address anywhere in a
# report shows up as a difference.
# Usage: report_determinism_test.sh PEISIM SCENARIO_DIR WORK_DIR
set -u
peisim=$1 scenarios=$2 work=$3
mkdir -p "$work"
if [ "$(cat /proc/sys/kernel/randomize_va_space 2>/dev/null)" = 0 ]; then
  echo "address randomisation is off: two processes would lay out alike and hide a host address" >&2
fi
status=0
for scenario in "" "$scenarios"/*.toml; do
  for format in text json html; do
    for run in a b; do
      "$peisim" boot ${scenario:+--scenario "$scenario"} --format "$format" >"$work/$run.$format" 2>"$work/$run.stderr"
      echo "$?" >>"$work/$run.status"
    done
    if ! cmp -s "$work/a.$format" "$work/b.$format"; then
      echo "${scenario:-the default board} ($format): two boots differ" >&2
      diff "$work/a.$format" "$work/b.$format" | head -n 6 | cut -c1-200 >&2
      status=1
    fi
  done
done
if ! cmp -s "$work/a.status" "$work/b.status"; then
  echo "the two runs ended with other exit statuses" >&2
  status=1
fi
rm -f "$work"/a.* "$work"/b.*
exit "$status"
