#!/usr/bin/env python3
"""Writes the module's PE32 image from the statically linked ELF image.

The ELF link (scripts/module_image.ld) lays the sections out at their final addresses, counted
from an image base of 0, and keeps the relocations it applied (ld -q). This turns that into a
PE32 image of an EFI boot-service driver: the same bytes at file offsets equal to their addresses
(file and section alignment are equal, so the image runs in place from flash), and a base
relocation for every absolute 32-bit address in it, so that the firmware build tool can rebase the
image to its flash address. Position-independent references (PC-relative, or relative to the
linker's GOT address) need none. Any other relocation, and any writable or initialiser byte,
stops the conversion: the image would not run from flash.

Usage: pe32_image.py MODULE.ELF MODULE.EFI ENTRY-SYMBOL
"""
import struct
import sys

ALIGNMENT = 0x20
HEADERS_SIZE = 0x200
SUBSYSTEM_EFI_BOOT_SERVICE_DRIVER = 11
MACHINE_I386 = 0x14C
IMAGE_REL_BASED_HIGHLOW = 3

R_386_32, R_386_PC32, R_386_PLT32, R_386_GOTOFF, R_386_GOTPC = 1, 2, 4, 9, 10
POSITION_INDEPENDENT = {R_386_PC32, R_386_PLT32, R_386_GOTOFF, R_386_GOTPC}
SHT_SYMTAB, SHT_REL, SHT_NOBITS = 2, 9, 8
SHF_ALLOC = 2
SHN_ABS = 0xFFF1

# Output sections of the image, with their PE characteristics.
IMAGE_SECTIONS = [
    (".text", 0x60000020),   # code, execute, read
    (".rdata", 0x40000040),  # initialised data, read
]
MUST_BE_EMPTY = (".data", ".bss", ".init_array")


def fail(message):
    print(f"pe32-image: {message}", file=sys.stderr)
    sys.exit(1)


class Elf:
    def __init__(self, data):
        if data[:4] != b"\x7fELF" or data[4] != 1 or data[5] != 1:
            fail("not a 32-bit little-endian ELF file")
        (self.machine,) = struct.unpack_from("<H", data, 18)
        self.entry, _, shoff = struct.unpack_from("<III", data, 24)
        shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 46)
        self.data = data
        self.sections = []
        for i in range(shnum):
            fields = struct.unpack_from("<IIIIIIIIII", data, shoff + i * shentsize)
            self.sections.append(dict(zip(
                ("name", "type", "flags", "addr", "offset", "size", "link", "info", "align", "entsize"),
                fields)))
        names = self.sections[shstrndx]
        for s in self.sections:
            s["name"] = self.string(names["offset"] + s["name"])

    def string(self, offset):
        return self.data[offset:self.data.index(b"\0", offset)].decode()

    def section(self, name):
        return next((s for s in self.sections if s["name"] == name), None)

    def contents(self, s):
        return self.data[s["offset"]:s["offset"] + s["size"]]

    def symbols(self):
        table = next(s for s in self.sections if s["type"] == SHT_SYMTAB)
        strings = self.sections[table["link"]]
        for i in range(table["size"] // 16):
            name, value, size, info, other, shndx = struct.unpack_from(
                "<IIIBBH", self.data, table["offset"] + i * 16)
            yield self.string(strings["offset"] + name), value, shndx


def absolute_fixups(elf):
    """Addresses of the 32-bit fields that hold an absolute address inside the image."""
    symbols = list(elf.symbols())
    fixups = []
    for rel in (s for s in elf.sections if s["type"] == SHT_REL):
        target = elf.sections[rel["info"]]
        if not target["flags"] & SHF_ALLOC:
            continue
        for i in range(rel["size"] // 8):
            offset, info = struct.unpack_from("<II", elf.data, rel["offset"] + i * 8)
            kind, index = info & 0xFF, info >> 8
            name, _, shndx = symbols[index]
            if kind in POSITION_INDEPENDENT:
                continue
            if kind != R_386_32:
                fail(f"relocation type {kind} at 0x{offset:x} ({name or 'section'}) needs a loader")
            if shndx == SHN_ABS:
                continue
            fixups.append(offset)
    return sorted(set(fixups))


def relocation_blocks(fixups):
    blocks = bytearray()
    pages = {}
    for address in fixups:
        pages.setdefault(address & ~0xFFF, []).append(address & 0xFFF)
    for page, offsets in sorted(pages.items()):
        entries = [(IMAGE_REL_BASED_HIGHLOW << 12) | o for o in offsets]
        if len(entries) % 2:
            entries.append(0)  # padding entry: each block ends on a 32-bit boundary
        blocks += struct.pack("<II", page, 8 + 2 * len(entries))
        blocks += struct.pack(f"<{len(entries)}H", *entries)
    return bytes(blocks)


def align(value):
    return (value + ALIGNMENT - 1) & ~(ALIGNMENT - 1)


def main():
    if len(sys.argv) != 4:
        fail("usage: pe32_image.py MODULE.ELF MODULE.EFI ENTRY-SYMBOL")
    elf = Elf(open(sys.argv[1], "rb").read())
    if elf.machine != 3:
        fail("not an IA-32 ELF image")
    for name in MUST_BE_EMPTY:
        s = elf.section(name)
        if s is not None and s["size"]:
            fail(f"section {name} holds {s['size']} bytes; the image runs from flash")
    for s in elf.sections:
        if s["flags"] & SHF_ALLOC and s["size"] and s["name"] not in dict(IMAGE_SECTIONS):
            if s["name"] not in MUST_BE_EMPTY:
                fail(f"section {s['name']} has no place in the image")
    entry = next((v for n, v, _ in elf.symbols() if n == sys.argv[3]), None)
    if entry is None:
        fail(f"entry symbol {sys.argv[3]} not found")

    sections = []
    for name, characteristics in IMAGE_SECTIONS:
        s = elf.section(name)
        if s is None or s["size"] == 0:
            continue
        # The linker's flags are not looked at: .rdata is marked writable for the library's
        # relocated pointer tables, which are constant once the image sits at its address.
        if s["type"] == SHT_NOBITS:
            fail(f"section {name} holds no bytes in the file")
        if s["addr"] % ALIGNMENT or s["addr"] < HEADERS_SIZE:
            fail(f"section {name} at 0x{s['addr']:x} is not laid out for the image")
        sections.append((name, characteristics, s["addr"], elf.contents(s)))
    end = align(max(addr + len(body) for _, _, addr, body in sections))
    relocations = relocation_blocks(absolute_fixups(elf))
    sections.append((".reloc", 0x42000040, end, relocations))  # data, discardable, read
    image_size = align(end + len(relocations))

    code = [s for s in sections if s[0] == ".text"]
    data = [s for s in sections if s[0] != ".text"]
    size_of_code = sum(align(len(s[3])) for s in code)
    size_of_data = sum(align(len(s[3])) for s in data)

    coff = struct.pack("<HHIIIHH", MACHINE_I386, len(sections), 0, 0, 0, 224,
                       0x0102)  # executable image, 32-bit machine; relocations kept
    optional = struct.pack(
        "<HBBIIIIIIIIIHHHHHHIIIIHHIIIIII",
        0x10B, 2, 40, size_of_code, size_of_data, 0, entry,
        code[0][2] if code else 0, data[0][2] if data else 0,
        0,  # image base: the build tool rebases the image to its flash address
        ALIGNMENT, ALIGNMENT, 0, 0, 0, 0, 0, 0, 0,
        image_size, HEADERS_SIZE, 0, SUBSYSTEM_EFI_BOOT_SERVICE_DRIVER, 0,
        0, 0, 0, 0, 0, 16)
    directories = [(0, 0)] * 16
    directories[5] = (end, len(relocations))  # base relocation table
    optional += b"".join(struct.pack("<II", *d) for d in directories)
    headers = bytearray(64)
    headers[0:2] = b"MZ"
    struct.pack_into("<I", headers, 0x3C, 64)
    headers += b"PE\0\0" + coff + optional
    for name, characteristics, addr, body in sections:
        headers += struct.pack("<8sIIIIIIHHI", name.encode(), len(body), addr, align(len(body)),
                               addr, 0, 0, 0, 0, characteristics)
    if len(headers) > HEADERS_SIZE:
        fail("headers do not fit before the first section")

    image = bytearray(image_size)
    image[:len(headers)] = headers
    for _, _, addr, body in sections:
        image[addr:addr + len(body)] = body
    open(sys.argv[2], "wb").write(image)


if __name__ == "__main__":
    main()
