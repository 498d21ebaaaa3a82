#!/usr/bin/env python3
"""The image offset of every function of a linked module image, read from its ELF file's symbols,
and written as a table beside the image (module.functions), so that a tool that takes the image
file itself can name a code address by the module function it lies in, as the reports do.

The table is text, sorted by name as nm sorts it: a comment line, then one function a line, its
offset as 0x and eight hex digits, a space, and its name without the parameter list:
    0x00009350 EcCommandService
scripts/bytes_source.py carries the same rows into the host build for the image it embeds.

Usage: function_table.py ELF TABLE
"""
import subprocess
import sys


def function_offsets(elf):
    """Name (as the source spells it, without return type and parameter list) to address; the
    image is linked at base 0, so the address is the offset in the image. c++filt drops the
    parameters itself, so that a name that begins with a parenthesis, "(anonymous namespace)::",
    keeps its own. A global function wins over a local one of that name."""
    listing = subprocess.run(["nm", "--defined-only", elf], check=True, capture_output=True, text=True).stdout
    functions = [parts for parts in (line.split(" ", 2) for line in listing.splitlines())
                 if len(parts) == 3 and parts[1] in ("T", "t")]
    names = subprocess.run(["c++filt", "--no-params"], input="\n".join(parts[2] for parts in functions),
                           check=True, capture_output=True, text=True).stdout.splitlines()
    offsets = {}
    for (address, kind, _), name in zip(functions, names):
        if name not in offsets or kind == "T":
            offsets[name] = int(address, 16)
    return sorted(offsets.items())


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: function_table.py ELF TABLE")
    rows = [f"0x{offset:08X} {name}\n" for name, offset in function_offsets(sys.argv[1])]
    header = f"# Functions of {sys.argv[1].rsplit('/', 1)[-1]} by name: image offset, name\n"
    with open(sys.argv[2], "w") as table:
        table.write(header + "".join(rows))


if __name__ == "__main__":
    main()
