#!/usr/bin/env python3
"""The report pages as a browser shows them: headless chromium loads the default boot's page and a
comparison page from files, with no network, and this checks what it made of them.

Checked, for each page, in the DOM chromium dumps after loading it:
- every section id the page must have is there, with its entry in the contents;
- no element fetches anything: every src is a data: URI, every href an anchor of the page itself;
and on the boot page: the cache-map <svg> with one <rect> per range, each carrying its memory-type
class and its addresses, and the logo <img> whose src is a base64 PNG (its signature is checked).
Chromium's log (--enable-logging=stderr) must hold no console message: a script error, or a
message about anything the page asked for, would be printed there as INFO:CONSOLE.
The boot page's screenshot (1280x4000) must be a PNG that chromium wrote.

Usage: report_page_test.py PEISIM WORKDIR. Exit 77 (CTest's skip code here) without chromium.
"""
import base64
import html.parser
import os
import shutil
import subprocess
import sys
import tempfile

BOOT_SECTIONS = ["glance", "security", "cache-map", "policy", "gpio", "lpc", "root-ports", "hda", "logo",
                 "flash-protection", "extraction", "crash-log", "microcode", "ec-service", "pci-interrupts",
                 "subsystem-ids", "hobs", "ppis", "notifications", "pcd-writes", "msr-writes", "debug-output"]
# Setup[0x2E] changes policy fields and adds a PCD write.
DIFF_ARGUMENTS = ["--set", "Setup[0x2E]=2"]
DIFF_SECTIONS = ["summary", "policy", "pcd-writes"]
TIMEOUT = 60


class Dom(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.ids, self.hrefs, self.sources, self.rects, self.svgs = set(), [], [], [], 0

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "id" in a:
            self.ids.add(a["id"])
        if "href" in a:
            self.hrefs.append(a["href"])
        if "src" in a:
            self.sources.append((tag, a["src"]))
        if tag == "svg":
            self.svgs += 1
        if tag == "rect":
            self.rects.append(a)


def chromium(binary, profile, *arguments):
    # A profile of its own for each run: tests run in parallel, and chromium refuses a profile in use.
    command = [binary, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars", "--no-first-run",
               "--disable-extensions", "--disable-background-networking", "--disable-sync",
               f"--user-data-dir={profile}", "--enable-logging=stderr", "--v=0", *arguments]
    return subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def main():
    peisim, workdir = sys.argv[1], sys.argv[2]
    binary = shutil.which("chromium") or shutil.which("chromium-browser")
    if binary is None:
        print("SKIP: chromium is not installed (scripts/setup.sh installs it); the page was not loaded in a browser")
        return 77
    os.makedirs(workdir, exist_ok=True)
    boot_page = os.path.join(workdir, "boot.html")
    diff_page = os.path.join(workdir, "diff.html")
    screenshot = os.path.join(workdir, "boot.png")
    if os.path.exists(screenshot):
        os.remove(screenshot)
    subprocess.run([peisim, "boot", "--format", "html", "--output", boot_page], check=True, timeout=TIMEOUT)
    subprocess.run([peisim, "diff", *DIFF_ARGUMENTS, "--format", "html", "--output", diff_page], check=True,
                   timeout=TIMEOUT)

    failures = []
    with tempfile.TemporaryDirectory() as profiles:
        runs = {
            "boot": chromium(binary, os.path.join(profiles, "boot"), "--dump-dom", "file://" + boot_page),
            "diff": chromium(binary, os.path.join(profiles, "diff"), "--dump-dom", "file://" + diff_page),
            "shot": chromium(binary, os.path.join(profiles, "shot"), f"--screenshot={screenshot}",
                             "--window-size=1280,4000", "file://" + boot_page),
        }
        results = {name: run.communicate(timeout=TIMEOUT) for name, run in runs.items()}

    for name, (out, err) in results.items():
        if runs[name].returncode != 0:
            failures.append(f"{name}: chromium exited with {runs[name].returncode}")
        console = [line for line in err.splitlines() if ":CONSOLE" in line or "Uncaught" in line]
        failures += [f"{name}: console: {line}" for line in console]

    def check_page(name, wanted):
        dom = Dom()
        dom.feed(results[name][0])
        for section in wanted:
            if section not in dom.ids:
                failures.append(f"{name}: no element with id '{section}'")
            if "#" + section not in dom.hrefs:
                failures.append(f"{name}: the contents do not link '{section}'")
        failures.extend(f"{name}: <{tag}> fetches {src[:40]}" for tag, src in dom.sources if not src.startswith("data:"))
        failures.extend(f"{name}: a link leaves the page: {href}" for href in dom.hrefs if not href.startswith("#"))
        return dom

    boot = check_page("boot", BOOT_SECTIONS)
    check_page("diff", DIFF_SECTIONS)

    if boot.svgs < 1:
        failures.append("boot: no <svg> for the cache map")
    ranges = [r for r in boot.rects if "data-base" in r]
    if len(ranges) < 2:
        failures.append(f"boot: the cache map has {len(ranges)} ranges")
    for r in ranges:
        if not r.get("class", "").startswith("mt-") or "data-end" not in r or "data-type" not in r:
            failures.append(f"boot: a range without its type class or addresses: {r}")
    logos = [src for tag, src in boot.sources if tag == "img"]
    prefix = "data:image/png;base64,"
    if len(logos) != 1 or not logos[0].startswith(prefix):
        failures.append(f"boot: logo <img> sources: {[s[:40] for s in logos]}")
    elif not base64.b64decode(logos[0][len(prefix):]).startswith(b"\x89PNG\r\n\x1a\n"):
        failures.append("boot: the logo's data URI holds no PNG")

    if not os.path.exists(screenshot):
        failures.append("shot: chromium wrote no screenshot")
    else:
        with open(screenshot, "rb") as f:
            if not f.read(8).startswith(b"\x89PNG"):
                failures.append("shot: the screenshot is not a PNG")

    for failure in failures:
        print(failure)
    if not failures:
        print(f"both pages load cleanly; {len(ranges)} cache-map ranges; screenshot in {screenshot}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
