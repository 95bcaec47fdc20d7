#!/usr/bin/env python3
"""What Windows shows of a program's own resources, read with wrestool:

    resources.py versioninfo FILE     the version resource, one NAME=VALUE a line
    resources.py manifest FILE        the application manifest's settings
    resources.py manifest-tree FILE   every element of the manifest, one a line

The version resource gives its fixed part as Fixed_FileVersion and
Fixed_ProductVersion (four numbers), Fixed_StrucVersion, Fixed_FileFlagsMask,
Fixed_FileFlags, Fixed_FileOS, Fixed_FileType, Fixed_FileSubtype and
Fixed_FileDate (hexadecimal), and every string of its string table.
The manifest gives the program's assemblyName, assemblyVersion,
assemblyType, processorArchitecture, requestedExecutionLevel, uiAccess,
supportedOS (the Windows versions by name, in the manifest's order),
dpiAware, dpiAwareness and longPathAware. The manifest's tree gives each
element as its path of names, its namespace where it differs from its
parent's, its attributes in order of name and its text:
    assembly/application/windowsSettings/dpiAware ns=http://... text=true/pm
A resource that is missing prints nothing and exits 1.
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
    # VS_FIXEDFILEINFO: thirteen numbers, the first its signature.
    fixed = struct.unpack_from("<13I", value) if len(value) >= 52 else (0,) * 13
    (signature, structure, file_ms, file_ls, product_ms, product_ls, flags_mask, flags, system, kind, subtype,
     date_ms, date_ls) = fixed
    if signature == 0xFEEF04BD:
        for name, (ms, ls) in (("FileVersion", (file_ms, file_ls)), ("ProductVersion", (product_ms, product_ls))):
            found["Fixed_" + name] = f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
        for name, number in (("StrucVersion", structure), ("FileFlagsMask", flags_mask), ("FileFlags", flags),
                             ("FileOS", system), ("FileType", kind), ("FileSubtype", subtype),
                             ("FileDate", date_ms << 32 | date_ls)):
            found["Fixed_" + name] = f"{number:#x}"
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
            found["assemblyName"] = element.get("name", "")
            found["assemblyVersion"] = element.get("version", "")
            found["assemblyType"] = element.get("type", "")
            found["processorArchitecture"] = element.get("processorArchitecture", "")
        elif name == "requestedExecutionLevel":
            found[name] = element.get("level", "")
            found["uiAccess"] = element.get("uiAccess", "")
        elif name == "supportedOS":
            versions.append(WINDOWS_VERSIONS.get(element.get("Id", "").lower(), element.get("Id", "")))
        elif name in ("dpiAware", "dpiAwareness", "longPathAware"):
            found[name] = (element.text or "").strip()
    found["supportedOS"] = ", ".join(versions)
    return found


def split_tag(tag):
    namespace, _, name = tag[1:].partition("}") if tag.startswith("{") else ("", "", tag)
    return namespace, name


def manifest_tree(path):
    """Each element of the manifest as a line; comments and the spaces
    between elements, which Windows ignores, are left out."""
    data = resource(path, 24)
    if not data:
        return []
    lines = []

    def walk(element, parent_path, parent_namespace):
        namespace, name = split_tag(element.tag)
        element_path = f"{parent_path}/{name}" if parent_path else name
        words = [element_path]
        if namespace != parent_namespace:
            words.append(f"ns={namespace}")
        for attribute, value in sorted(element.attrib.items()):
            words.append(f"{attribute}={value}")
        text = (element.text or "").strip()
        if text:
            words.append(f"text={text}")
        lines.append(" ".join(words))
        for child in element:
            walk(child, element_path, namespace)

    walk(ElementTree.fromstring(data), "", None)
    return lines


def main():
    commands = {"versioninfo": version_info, "manifest": manifest, "manifest-tree": manifest_tree}
    usage = "usage: tests/wine/resources.py versioninfo|manifest|manifest-tree FILE"
    if sys.argv[1:2] in (["-h"], ["--help"]):
        print(usage)
        print(__doc__)
        return 0
    if len(sys.argv) != 3 or sys.argv[1] not in commands:
        print(usage, file=sys.stderr)
        return 2
    found = commands[sys.argv[1]](sys.argv[2])
    if isinstance(found, dict):
        found = [f"{name}={value}" for name, value in found.items()]
    for line in found:
        print(line)
    return 0 if found else 1


if __name__ == "__main__":
    sys.exit(main())
