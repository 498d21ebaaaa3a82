#!/usr/bin/env bash
# scripts/stack_use.sh prints the default boot's deepest stack use as one number, the one the text
# report's Boot section states.
# Usage: stack_use_test.sh PEISIM STACK_USE_SCRIPT
set -u
peisim=$1 script=$2
figure=$("$script" "$peisim") || { echo "$script failed" >&2; exit 1; }
if ! [[ $figure =~ ^[0-9]+$ ]]; then
  echo "$script printed '$figure', not one number" >&2
  exit 1
fi
stated=$("$peisim" boot | sed -n 's/^  virtual time [0-9]* us, deepest stack use \([0-9]*\) bytes$/\1/p')
if [ "$figure" != "$stated" ]; then
  echo "$script printed $figure; the text report's Boot section states '$stated'" >&2
  exit 1
fi
