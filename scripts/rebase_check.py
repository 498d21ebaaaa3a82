#!/usr/bin/env python3
"""Proves that the PE32 image's base relocations are complete: the image, rebased by its own
relocation table, must hold exactly the bytes that the linker lays out when it links the same
objects at another base. A missed absolute address (or one relocated twice) shows up as a
difference at that address.

Usage: rebase_check.py MODULE.EFI REBASED.ELF DELTA
"""
import struct
import sys

sys.path.insert(0, __import__("os").path.dirname(__file__))
from pe32_image import Elf  # noqa: E402


def fail(message):
    print(f"rebase-check: {message}", file=sys.stderr)
    sys.exit(1)


def main():
    image = bytearray(open(sys.argv[1], "rb").read())
    elf = Elf(open(sys.argv[2], "rb").read())
    delta = int(sys.argv[3], 0)
    (pe,) = struct.unpack_from("<I", image, 0x3C)
    sections = struct.unpack_from("<H", image, pe + 6)[0]
    optional = pe + 24
    reloc_rva, reloc_size = struct.unpack_from("<II", image, optional + 96 + 5 * 8)
    position, end, count = reloc_rva, reloc_rva + reloc_size, 0
    while position < end:
        page, size = struct.unpack_from("<II", image, position)
        if size < 8 or position + size > end:
            fail(f"relocation block at 0x{position:x} has size {size}")
        for (entry,) in struct.iter_unpack("<H", image[position + 8:position + size]):
            kind, offset = entry >> 12, entry & 0xFFF
            if kind == 0:
                continue
            if kind != 3:
                fail(f"relocation type {kind} in block 0x{page:x}")
            (value,) = struct.unpack_from("<I", image, page + offset)
            struct.pack_into("<I", image, page + offset, (value + delta) & 0xFFFFFFFF)
            count += 1
        position += size
    table = pe + 24 + struct.unpack_from("<H", image, pe + 20)[0]
    compared = 0
    for i in range(sections):
        name, virtual_size, address = struct.unpack_from("<8sII", image, table + 40 * i)
        name = name.rstrip(b"\0").decode()
        if name == ".reloc":
            continue
        linked = elf.section(name)
        if linked is None or linked["addr"] != address + delta or linked["size"] != virtual_size:
            fail(f"section {name} is not laid out alike at both bases")
        expected = elf.contents(linked)
        rebased = bytes(image[address:address + virtual_size])
        if rebased != expected:
            first = next(i for i in range(virtual_size) if rebased[i] != expected[i])
            fail(f"{name}+0x{first:x} (address 0x{address + first:x}) differs after rebasing: "
                 "an absolute address without a relocation")
        compared += virtual_size
    print(f"rebase-check: {count} relocations rebase {compared} bytes exactly")


if __name__ == "__main__":
    main()
