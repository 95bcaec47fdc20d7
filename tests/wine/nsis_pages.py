"""The pages of an NSIS installer as its wizard shows them, read from the
installer's own header (not from the script it was made from): the page
kinds in order, and the licence page's text.

The header is the first thing in the installer's data after the program
stub: "first header" (signature 0xDEADBEEF, "NullsoftInst", the header's
size), then, for a solid LZMA installer, one LZMA stream whose start is the
header's size and the header: flags, then the blocks (pages, sections,
entries, strings, ...) each as a 64-bit offset and a 32-bit count, packed.
A page is 16 32-bit values: its dialog, its kind, three callbacks, flags,
five button texts, then five parameters; a licence page's second parameter
is its text in the string table (UTF-16 for a Unicode installer), led by a
character that tells text from RTF.
"""
import lzma
import struct

SIGNATURE = b"\xef\xbe\xad\xdeNullsoftInst"
# The page kinds (wndproc_id) as NSIS numbers them.
KINDS = {0: "license", 1: "components", 2: "directory", 3: "instfiles", 4: "uninstconfirm",
         5: "completed", 6: "custom"}


class Not_Nsis(Exception):
    pass


def _header(path):
    with open(path, "rb") as file:
        data = file.read()
    start = data.find(SIGNATURE)
    if start < 4:
        raise Not_Nsis("no NSIS header")
    start -= 4
    header_size, = struct.unpack_from("<I", data, start + 20)
    stream = data[start + 28:]
    properties, dictionary = stream[0], struct.unpack_from("<I", stream, 1)[0]
    if properties >= 9 * 5 * 5:
        raise Not_Nsis("the installer's data is not one LZMA stream (not /SOLID lzma)")
    decompressor = lzma.LZMADecompressor(format=lzma.FORMAT_RAW, filters=[{
        "id": lzma.FILTER_LZMA1, "dict_size": dictionary, "lc": properties % 9,
        "lp": properties // 9 % 5, "pb": properties // 45}])
    out = decompressor.decompress(stream[5:], max_length=header_size + 4)
    if len(out) < header_size + 4 or struct.unpack_from("<I", out)[0] & 0x7FFFFFFF != header_size:
        raise Not_Nsis("the header's size does not match")
    return out[4:4 + header_size]


def pages(path):
    """[(kind, licence text or None)] in the wizard's order."""
    header = _header(path)
    blocks = [struct.unpack_from("<qi", header, 4 + 12 * i) for i in range(8)]
    (page_offset, page_count), strings = blocks[0], blocks[3][0]

    def string(index):
        at = strings + 2 * index
        end = at
        while header[end:end + 2] != b"\0\0":
            end += 2
        return header[at:end].decode("utf-16-le")

    found = []
    for i in range(page_count):
        values = struct.unpack_from("<16i", header, page_offset + 64 * i)
        kind = KINDS.get(values[1], str(values[1]))
        # The text's first character says text or RTF.
        found.append((kind, string(values[12])[1:] if kind == "license" else None))
    return found
