"""What a Windows shortcut (.lnk, the Shell Link binary format) starts: its
target's path, its arguments and its working folder, read from the file.

The file is a 76-byte header (its size, the class, the flags saying which
parts follow), then the parts the flags name, in order: the target's
item list (skipped here), the link info (the target's local path), then
counted strings: name, relative path, working folder, arguments, icon.
"""
import struct

HAS_ITEM_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION, IS_UNICODE = 0x10, 0x20, 0x40, 0x80


class Not_A_Link(Exception):
    pass


def read(path):
    """{"target", "arguments", "working_dir"}: "" for a part it lacks."""
    with open(path, "rb") as file:
        data = file.read()
    if len(data) < 76 or struct.unpack_from("<I", data)[0] != 0x4C:
        raise Not_A_Link(f"{path} is not a shortcut")
    flags, = struct.unpack_from("<I", data, 20)
    at = 76
    if flags & HAS_ITEM_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = ""
    if flags & HAS_LINK_INFO:
        size, header_size, _, _, local_path = struct.unpack_from("<IIIII", data, at)
        if header_size >= 0x24:
            unicode_path, = struct.unpack_from("<I", data, at + 28)
            end = data.index(b"\0\0", at + unicode_path)
            end += (end - at - unicode_path) % 2
            target = data[at + unicode_path:end].decode("utf-16-le")
        elif local_path:
            # In the system's ANSI code page; Western Windows' here.
            target = data[at + local_path:data.index(b"\0", at + local_path)].decode("cp1252", "replace")
        at += size
    strings = {}
    for flag, name in ((HAS_NAME, "name"), (HAS_RELATIVE_PATH, "relative_path"),
                       (HAS_WORKING_DIR, "working_dir"), (HAS_ARGUMENTS, "arguments"),
                       (HAS_ICON_LOCATION, "icon")):
        if flags & flag:
            count, = struct.unpack_from("<H", data, at)
            width = 2 if flags & IS_UNICODE else 1
            text = data[at + 2:at + 2 + count * width]
            strings[name] = text.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")
            at += 2 + count * width
    return {"target": target, "arguments": strings.get("arguments", ""),
            "working_dir": strings.get("working_dir", "")}
