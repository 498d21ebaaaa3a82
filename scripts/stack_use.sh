#!/usr/bin/env bash
# The deepest stack use of a default boot, in bytes, as one number (./dev image prints it): the
# JSON report's stackBytes, so that no change to the text report's wording or layout moves it.
# Usage: scripts/stack_use.sh PEISIM
set -euo pipefail
"$1" boot --format json | python3 -c 'import json, sys; print(json.load(sys.stdin)["stackBytes"])'
