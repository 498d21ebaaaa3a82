#!/usr/bin/env python3
"""Writes the module's firmware file (FFS) around its PE32 image, for a firmware build to place
in a volume: a PEIM file under the module's file GUID holding the PE32 section, the PEI
dependency expression and the user-interface name, laid out as the default board's volume lays
out the same file (sections on 4-byte boundaries, both checksums, state of a finished file on
flash that erases to ones). The board's volume carries the same bytes; a test holds them equal.

Usage: ffs_file.py MODULE.EFI MODULE.FFS
"""
import struct
import sys
import uuid

MODULE_FILE_GUID = "B7D3A1E4-5C62-4F08-9E1A-3D7C5B2F8A61"
MODULE_NAME = "PlatformInitPei"
EFI_FV_FILETYPE_PEIM = 0x06
EFI_SECTION_PE32, EFI_SECTION_USER_INTERFACE, EFI_SECTION_PEI_DEPEX = 0x10, 0x15, 0x1B
FFS_ATTRIB_CHECKSUM = 0x40
WRITTEN_STATE = 0x07  # header constructed, header valid, data valid
DEPEX_PUSH, DEPEX_AND, DEPEX_END = 0x02, 0x03, 0x08

# The entry reads Setup at once (EFI_PEI_READ_ONLY_VARIABLE2_PPI) and sets a PCD from it
# (PCD_PPI); without either the board's early set-up would run on defaults and lose its write.
DEPENDENCIES = ["2AB86EF5-ECB5-4134-B556-3854CA1FE1B4", "06E81C58-4AD7-44BC-8390-F10265F72480"]


def guid(text):
    return uuid.UUID(text).bytes_le


def dependency_expression():
    code = bytearray()
    for i, name in enumerate(DEPENDENCIES):
        code += bytes([DEPEX_PUSH]) + guid(name)
        if i > 0:
            code.append(DEPEX_AND)
    return bytes(code + bytes([DEPEX_END]))


def section(kind, data):
    size = 4 + len(data)
    if size >= 0xFFFFFF:
        sys.exit("ffs-file: section too large for a 24-bit size")
    return struct.pack("<I", size | kind << 24) + data


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: ffs_file.py MODULE.EFI MODULE.FFS")
    image = open(sys.argv[1], "rb").read()
    sections = [
        section(EFI_SECTION_PE32, image),
        section(EFI_SECTION_PEI_DEPEX, dependency_expression()),
        section(EFI_SECTION_USER_INTERFACE, (MODULE_NAME + "\0").encode("utf-16-le")),
    ]
    body = bytearray()
    for s in sections:
        body += bytes(-len(body) % 4)
        body += s
    size = 24 + len(body)
    header = bytearray(guid(MODULE_FILE_GUID) + bytes([0, 0, EFI_FV_FILETYPE_PEIM, FFS_ATTRIB_CHECKSUM])
                       + size.to_bytes(3, "little") + bytes([0]))
    header[16] = -sum(header) & 0xFF
    header[17] = -sum(body) & 0xFF
    header[23] = ~WRITTEN_STATE & 0xFF
    open(sys.argv[2], "wb").write(header + body)


if __name__ == "__main__":
    main()
