#!/usr/bin/env python3
"""What a Windows loader reads first from a program: the fields of its PE
header, read from the bytes themselves (tools word them differently from
version to version).

    pe_header.py FILE                     prints the fields, one name=value a line
    pe_header.py --require-windows FILE   exits 0 only for a Windows program

The fields: format (PE32 or PE32+), machine (x86-64, i386, arm64 or the
number), subsystem (gui, console or the number), kind (executable or dll)
and dll_characteristics (the optional header's flags by name, comma
separated, unnamed ones as numbers).
"""
import struct
import sys

MACHINES = {0x8664: "x86-64", 0x14C: "i386", 0xAA64: "arm64"}
FORMATS = {0x10B: "PE32", 0x20B: "PE32+"}
SUBSYSTEMS = {2: "gui", 3: "console"}
IMAGE_FILE_EXECUTABLE_IMAGE = 0x0002
IMAGE_FILE_DLL = 0x2000
DLL_CHARACTERISTICS = {
    0x0020: "high-entropy-va",
    0x0040: "dynamic-base",
    0x0080: "force-integrity",
    0x0100: "nx-compat",
    0x0200: "no-isolation",
    0x0400: "no-seh",
    0x0800: "no-bind",
    0x1000: "appcontainer",
    0x2000: "wdm-driver",
    0x4000: "guard-cf",
    0x8000: "terminal-server-aware",
}


class Not_Windows(Exception):
    pass


def read_optional_header(path):
    """The COFF header's machine and characteristics, and the first 72
    bytes of the optional header."""
    try:
        with open(path, "rb") as file:
            dos = file.read(64)
            if len(dos) < 64 or dos[:2] != b"MZ":
                raise Not_Windows("no MZ header: not a Windows program")
            (offset,) = struct.unpack_from("<I", dos, 0x3C)
            file.seek(offset)
            # Signature, the COFF header (20 bytes), then the optional
            # header up to its DLL characteristics: the subsystem sits 68
            # bytes into it and the flags 70, in both formats.
            head = file.read(4 + 20 + 72)
    except OSError as error:
        raise Not_Windows(error.strerror or str(error))
    if len(head) < 4 + 20 + 72 or head[:4] != b"PE\0\0":
        raise Not_Windows("an MZ header without a PE header: a DOS program, not a Windows one")
    machine, _, _, _, _, optional_size, characteristics = struct.unpack_from("<HHIIIHH", head, 4)
    if optional_size < 72:
        raise Not_Windows("a PE object file without an optional header, not a program")
    return machine, characteristics, head[24:]


def read_header(path):
    machine, characteristics, optional = read_optional_header(path)
    (magic,) = struct.unpack_from("<H", optional, 0)
    (subsystem,) = struct.unpack_from("<H", optional, 68)
    if magic not in FORMATS:
        raise Not_Windows(f"unknown optional header magic {magic:#x}")
    if not characteristics & IMAGE_FILE_EXECUTABLE_IMAGE:
        raise Not_Windows("the PE image is not marked executable")
    return {
        "format": FORMATS[magic],
        "machine": MACHINES.get(machine, f"{machine:#06x}"),
        "subsystem": SUBSYSTEMS.get(subsystem, str(subsystem)),
        "kind": "dll" if characteristics & IMAGE_FILE_DLL else "executable",
    }


def dll_characteristics(path):
    """The optional header's DLL characteristics, by name."""
    _, _, optional = read_optional_header(path)
    (flags,) = struct.unpack_from("<H", optional, 70)
    return [DLL_CHARACTERISTICS.get(bit, f"{bit:#06x}") for bit in (1 << n for n in range(16)) if flags & bit]


USAGE = "usage: tests/wine/pe_header.py [--require-windows] FILE"


def main(arguments):
    if arguments[:1] in (["-h"], ["--help"]):
        print(USAGE)
        print(__doc__.strip())
        return 0
    require = arguments[:1] == ["--require-windows"]
    if require:
        arguments = arguments[1:]
    if len(arguments) != 1 or arguments[0].startswith("-"):
        print(USAGE, file=sys.stderr)
        return 2
    try:
        fields = read_header(arguments[0])
        fields["dll_characteristics"] = ",".join(dll_characteristics(arguments[0]))
    except Not_Windows as reason:
        print(f"{arguments[0]}: {reason}", file=sys.stderr)
        return 1
    if require:
        if fields["kind"] != "executable":
            print(f"{arguments[0]}: a DLL, not a program", file=sys.stderr)
            return 1
        return 0
    for name, value in fields.items():
        print(f"{name}={value}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
