#!/usr/bin/env bash
# Two builds of one behaviour give the same reports: peisim and peisim_probe (the same sources,
# with a function that nothing calls added early in a module file, so that the module's code
# after it moves) boot the default board and every scenario to JSON files, and peisim diff finds
# no difference between the two saved reports of each boot.
# Arguments: peisim, peisim_probe, a folder for the reports.
set -u
peisim=$1 probe=$2 work=$3
rm -rf "$work" && mkdir -p "$work" || exit 2

boots=("default" "trace" "missing-setup")
declare -A arguments=([default]="" [trace]="--trace" [missing-setup]="--set missing:Setup")
for scenario in scenarios/*.toml; do
  name=$(basename "$scenario" .toml)
  boots+=("$name")
  arguments[$name]="--scenario $scenario"
done

status=0
for name in "${boots[@]}"; do
  # shellcheck disable=SC2086 # the arguments hold no spaces of their own
  if ! "$peisim" boot ${arguments[$name]} --format json --output "$work/$name.json" ||
     ! "$probe" boot ${arguments[$name]} --format json --output "$work/$name.probe.json"; then
    echo "$name: a boot failed" >&2
    status=1
    continue
  fi
  difference=$("$peisim" diff --base-report "$work/$name.json" --report "$work/$name.probe.json" --exit-code)
  code=$?
  # The comparison opens with both reports' inputs (the two programs' builds differ), then its verdict.
  if [ "$code" != 0 ] || ! grep -qx "No differences: both boots left the same report." <<<"$difference"; then
    echo "$name: the two builds' reports differ (exit status $code):" >&2
    echo "$difference" | head -n 40 >&2
    status=1
  fi
done
[ "$status" = 0 ] && echo "both builds gave the same report for each of ${#boots[@]} boots"
exit "$status"
