#!/usr/bin/env python3
"""What Windows shows of a program's own resources, read with wrestool:

    resources.py versioninfo FILE   the version resource, one NAME=VALUE a line
    resources.py manifest FILE      the application manifest's settings

The version resource gives its fixed part as Fixed_FileVersion and
Fixed_ProductVersion (four numbers) and every string of its string table.
The manifest gives the program's assemblyVersion, requestedExecutionLevel,
supportedOS (the Windows versions by name, in the manifest's order),
dpiAware, dpiAwareness and longPathAware. A resource that is missing prints nothing and exits 1.
"""
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree


def resource(path, kind):
    result = subprocess.run(["wrestool", "-x", "--raw", f"--type={kind}", path], capture_output=True)
    return result.stdout if result.returncode == 0 else b""


def read_block(data, offset):
    """One node of the version resource: (key, value bytes, type, children, end)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    position = offset + 6
    key_end = position
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[position:key_end].decode("utf-16-le")
    position = (key_end + 2 + 3) & ~3
    # Text values count characters, binary ones bytes.
    size = value_length * 2 if kind == 1 else value_length
    value = data[position:position + size]
    position = (position + size + 3) & ~3
    children = []
    while position < end:
        child = read_block(data, position)
        children.append(child)
        position = (child[4] + 3) & ~3
    return key, value, kind, children, end


def version_info(path):
    data = resource(path, 16)
    if not data:
        return {}
    key, value, _, children, _ = read_block(data, 0)
    if key != "VS_VERSION_INFO":
        return {}
    found = {}
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", value)
    if signature == 0xFEEF04BD:
        for name, (ms, ls) in (("FileVersion", (file_ms, file_ls)), ("ProductVersion", (product_ms, product_ls))):
            found["Fixed_" + name] = f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    for child in children:
        if child[0] == "StringFileInfo":
            for table in child[3]:
                found["Language"] = table[0]
                for string in table[3]:
                    found[string[0]] = string[1].decode("utf-16-le").rstrip("\0")
    return found


WINDOWS_VERSIONS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "10 and 11",
}


def manifest(path):
    data = resource(path, 24)
    if not data:
        return {}
    root = ElementTree.fromstring(data)
    found = {}
    versions = []
    for element in root.iter():
        name = element.tag.split("}")[-1]
        if name == "assemblyIdentity" and element in list(root):
            found["assemblyVersion"] = element.get("version", "")
        elif name == "requestedExecutionLevel":
            found[name] = element.get("level", "")
        elif name == "supportedOS":
            versions.append(WINDOWS_VERSIONS.get(element.get("Id", "").lower(), element.get("Id", "")))
        elif name in ("dpiAware", "dpiAwareness", "longPathAware"):
            found[name] = (element.text or "").strip()
    found["supportedOS"] = ", ".join(versions)
    return found


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("versioninfo", "manifest"):
        print(__doc__, file=sys.stderr)
        return 2
    found = (version_info if sys.argv[1] == "versioninfo" else manifest)(sys.argv[2])
    for name, value in found.items():
        print(f"{name}={value}")
    return 0 if found else 1


if __name__ == "__main__":
    sys.exit(main())
