#!/usr/bin/env python3
"""Lists the module functions that a gcovr JSON report counts as never called, one per line:
file:line name. Used by scripts/coverage.sh on the counts of the scenario boots alone."""
import json
import subprocess
import sys


def demangle(names):
    if not names:
        return []
    result = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True, check=True)
    return result.stdout.splitlines()


def main(path):
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    unreached = []
    for entry in report.get("files", []):
        for function in entry.get("functions", []):
            if function.get("execution_count", 0) == 0:
                unreached.append((entry["file"], function.get("lineno", 0), function["name"]))
    unreached.sort()
    names = demangle([name for _, _, name in unreached])
    for (file, line, _), name in zip(unreached, names):
        print(f"{file}:{line} {name}")


if __name__ == "__main__":
    main(sys.argv[1])
