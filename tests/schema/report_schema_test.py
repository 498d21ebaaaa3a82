"""The JSON reports against their schemas, with Debian's python3-jsonschema, and the header every
report begins with against what this test finds apart from peisim: the build ID by readelf, the
digests by hashlib.

Arguments: peisim, the source tree, the project's version, the linked module.efi (or "none" for a build
that carries the stand-in), a scratch folder.
"""
import copy
import hashlib
import json
import pathlib
import re
import shutil
import subprocess
import sys

import jsonschema

peisim, source, version, module_image, scratch = sys.argv[1:6]
source = pathlib.Path(source)
scratch = pathlib.Path(scratch)
shutil.rmtree(scratch, ignore_errors=True)
scratch.mkdir(parents=True)
failures = []


def run(*args):
    done = subprocess.run([peisim, *args], cwd=source, capture_output=True, check=False)
    if done.returncode != 0:
        failures.append(f"peisim {' '.join(args)} exited {done.returncode}: {done.stderr.decode()[:400]}")
    return done.stdout


def validator(name):
    schema = json.loads((source / "docs" / f"{name}.schema.json").read_text())
    jsonschema.Draft202012Validator.check_schema(schema)
    return jsonschema.Draft202012Validator(schema)


def check(what, v, document):
    for error in v.iter_errors(document):
        failures.append(f"{what}: {'/'.join(map(str, error.absolute_path))}: {error.message[:300]}")


boot_schema = validator("boot-report")
diff_schema = validator("diff-report")

# Every board the project carries, each JSON report valid.
scenarios = sorted(str(p.relative_to(source)) for p in (source / "scenarios").glob("*.toml"))
boots = {"default board": ["boot", "--format", "json", "--trace"]}
for scenario in scenarios:
    boots[scenario] = ["boot", "--scenario", scenario, "--format", "json"]
if module_image != "none":
    # The image's own code, and its entry in the header.
    boots["default board by the module image"] = ["boot", "--image", module_image, "--format", "json"]
reports = {what: json.loads(run(*args)) for what, args in boots.items()}
for what, report in reports.items():
    check(what, boot_schema, report)

diffs = {
    "diff of --set changes": ["diff", "--set", "Setup[0x2E]=2", "--set", "pcd:205=1", "--format", "json"],
    "diff of a scenario on a base": ["diff", "--base", scenarios[0], "--scenario", scenarios[-1], "--format", "json"],
    "diff that changes nothing": ["diff", "--format", "json"],
    "diff of the extraction, EC service and crash-log sections": [
        "diff", "--set", "file-lzma:logo=corrupt", "--set", "ec-calls=none", "--set", "hashed-table:0x10=AA",
        "--set", "Setup[0x6FA]=1", "--format", "json"],
    # The EC service block's other fields leaf by leaf, and the block's function gone.
    "diff of values without words of their own": ["diff", "--set", "missing:Setup", "--format", "json"],
}
if module_image != "none":
    diffs["diff of the host build and the module image"] = ["diff", "--other-image", module_image, "--format", "json"]
for what, args in diffs.items():
    check(what, diff_schema, json.loads(run(*args)))

# The schema catches a renamed or retyped key: each case spoils one key of the default report.
def rename(report):
    report["timeMicroseconds"] = report.pop("timeUs")
def integer_index(report):
    report["msrWrites"][0]["index"] = int(report["msrWrites"][0]["index"], 16)
def short_hex(report):
    report["msrWrites"][0]["value"] = "0x" + report["msrWrites"][0]["value"][2:].lstrip("0")
def lower_case(report):
    report["cacheMap"][1]["base"] = report["cacheMap"][1]["base"].lower()
def absent_key(report):
    del report["hobs"][0]["name"]
def hex_size(report):
    report["logo"]["logoSize"] = hex(report["logo"]["logoSize"])
for spoil in (rename, integer_index, short_hex, lower_case, absent_key, hex_size):
    spoilt = copy.deepcopy(reports["default board"])
    spoil(spoilt)
    if boot_schema.is_valid(spoilt):
        failures.append(f"the boot schema accepts a report spoilt by {spoil.__name__}")

# The header: the same inputs in the JSON and the text report, found here apart from peisim.
notes = subprocess.run(["readelf", "-n", peisim], capture_output=True, text=True, check=True).stdout
build = re.search(r"Build ID: ([0-9a-f]+)", notes)
image = hashlib.sha256(pathlib.Path(module_image).read_bytes()).hexdigest() if module_image != "none" else None
variables = scratch / "vars"
run("variables", "export", str(variables))
scenario = scenarios[1]
scenario_digest = hashlib.sha256((source / scenario).read_bytes()).hexdigest()
sets = ["Setup[0x2E]=2", "pcd:205=1", "Setup[0x2E]=1"]
board = ["--scenario", scenario, "--variables", str(variables)] + [a for s in sets for a in ("--set", s)]
inputs = json.loads(run("boot", *board, "--format", "json"))["inputs"]
expected = {
    "version": version,
    "build": build.group(1) if build else None,
    "scenarios": [{"path": scenario, "sha256": scenario_digest}],
    "variables": str(variables),
    "sets": sets,
}
for key, value in expected.items():
    if inputs[key] != value:
        failures.append(f"JSON inputs {key}: {inputs[key]!r}, expected {value!r}")
if image and inputs["moduleImage"] != {"sha256": image, "standIn": False}:
    failures.append(f"JSON inputs moduleImage: {inputs['moduleImage']}, expected the digest {image} of {module_image}")
if not image and not inputs["moduleImage"]["standIn"]:
    failures.append("a build without the linked image does not say it carries a stand-in")

text = run("boot", *board).decode()
header = text[: text.index("\n\n")]
lines = [
    f"  peisim        {version}, build {expected['build'] or '(no build ID)'}",
    f"  module image  sha256 {inputs['moduleImage']['sha256']}",
    f"  board         scenario {scenario} sha256 {scenario_digest}",
    f"  --variables   {variables}",
    f"  --set         {sets[0]}",
] + [f"                {s}" for s in sets[1:]]
if header.splitlines()[1:] != lines:
    failures.append(f"text header:\n{header}\nexpected:\n" + "\n".join(lines))

diff = json.loads(run("diff", "--base", scenarios[0], "--scenario", scenario, "--set", sets[0], "--format", "json"))
base_digest = hashlib.sha256((source / scenarios[0]).read_bytes()).hexdigest()
if diff["inputs"]["before"]["scenarios"] != [{"path": scenarios[0], "sha256": base_digest}] or diff["inputs"]["before"]["sets"]:
    failures.append(f"diff base side: {diff['inputs']['before']}")
if diff["inputs"]["after"]["scenarios"] != [{"path": scenarios[0], "sha256": base_digest},
                                            {"path": scenario, "sha256": scenario_digest}] or diff["inputs"]["after"]["sets"] != sets[:1]:
    failures.append(f"diff other side: {diff['inputs']['after']}")

# Nothing of the process: separate processes give the same header, and, with the program at one
# load address (setarch -R: a host address of the program's own code still shows in some HOB data),
# the same bytes in every form.
def header(form, report):
    if form == "json":
        return json.dumps(json.loads(report)["inputs"]).encode()
    if form == "html":
        return report[report.index(b'id="inputs"'):report.index(b"</table>", report.index(b'id="inputs"'))]
    return report[: report.index(b"\n\n")]
for form in ("text", "json", "html"):
    first, second = (run("boot", *board, "--format", form) for _ in range(2))
    if header(form, first) != header(form, second):
        failures.append(f"two boots of the same inputs differ in the header of their {form} reports")
    fixed = [subprocess.run(["setarch", "-R", peisim, "boot", *board, "--format", form], cwd=source,
                            capture_output=True, check=True).stdout for _ in range(2)]
    if fixed[0] != fixed[1]:
        failures.append(f"two boots of the same inputs at one load address differ in their {form} reports")
    if str(scratch.resolve()).encode() in first.replace(str(variables).encode(), b""):
        failures.append(f"the {form} report names a path the user did not give")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
