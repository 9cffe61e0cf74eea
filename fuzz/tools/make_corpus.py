#!/usr/bin/python3
"""Writes the committed seed corpora of the fuzz targets (fuzz/corpus/NAME/) and the regression
inputs (fuzz/corpus/NAME/regressions/), in each target's input format (see the target's source).

Run it from anywhere after changing an input format; the files are small and committed. The
version blocks are taken from a built library (the first argument: a bin folder, default
build/bin); without one those seeds are left as they are."""

import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "..", "corpus")
SOURCE = os.path.join(HERE, "..", "..")


def write(target, name, data, regression=False):
    folder = os.path.join(CORPUS, target, "regressions" if regression else "")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def i32(value):
    return struct.pack("<i", value)


def u32(value):
    return struct.pack("<I", value)


def f64(value):
    return struct.pack("<d", value)


def text(value):
    return value.encode("latin-1") + b"\0"


def encode_fields(rows=0, cols=0, level=9, aspect=0.0, y_height=3.1, full=True):
    return bytes([1 if full else 0]) + i32(rows) + i32(cols) + i32(level) + f64(aspect) + f64(y_height)


DATA = {
    "plain": "Zentrik PDF417 Control",
    "escapes": "~d065~d066 ~~ ~@~Z text ~7000026 caf\xe9",
    "numeric": "1234567890123456789012345678901234567890",
    "bytes": "".join(chr(c) for c in range(1, 256)),
    "macro": "segment data~2[0][F17][3][fn:report.pdf|sc:3|ts:1234567890|sd:Zentrik|ad:Desk|fs:4096|cs:77]",
    "macro_last": "last~2[2][F17][3][filename:a|segmentcount:3|timestamp:1|sender:s|addressee:a|filesize:1|checksum:2]",
}


def encoder_api():
    write("encoder_api", "plain", encode_fields() + text("\n") + text(DATA["plain"]))
    write("encoder_api", "escapes_crlf", encode_fields(level=4) + text("\r\n") + text(DATA["escapes"]))
    write("encoder_api", "numeric_compact", encode_fields(rows=10, cols=3, level=2, full=False) + text("|") +
          text(DATA["numeric"]))
    write("encoder_api", "bytes_null_separator", bytes([3]) + encode_fields()[1:] + text("") + text(DATA["bytes"]))
    write("encoder_api", "macro_short_buffer", bytes([5]) + encode_fields(aspect=2.5)[1:] + text("\n") +
          text(DATA["macro"]))
    write("encoder_api", "macro_last", encode_fields(cols=30, y_height=1.0) + text("") + text(DATA["macro_last"]))


IMAGE_PNG, IMAGE_BMP, IMAGE_SVG, IMAGE_EMF, IMAGE_EPS, IMAGE_UNKNOWN, IMAGE_CLIPBOARD, IMAGE_HANDLE = range(8)


def image(kind, size, resolution, data="A", fore=0, back=0xFFFFFF, **encode):
    return encode_fields(**encode) + bytes([kind]) + i32(size) + i32(resolution) + i32(fore) + i32(back) + text(data)


def image_exports():
    write("image_exports", "png", image(IMAGE_PNG, 2, 0, DATA["plain"]))
    write("image_exports", "bmp", image(IMAGE_BMP, 3, 0, DATA["escapes"], fore=0x102030, back=0xF0E0D0))
    write("image_exports", "svg", image(IMAGE_SVG, 20, 600, DATA["numeric"]))
    write("image_exports", "emf", image(IMAGE_EMF, 33, 300, DATA["macro"]))
    write("image_exports", "eps", image(IMAGE_EPS, 20, 300, DATA["plain"], full=False))
    write("image_exports", "unknown_vector", image(IMAGE_UNKNOWN, 20, 600, "x"))
    write("image_exports", "clipboard", image(IMAGE_CLIPBOARD, 50, 300, DATA["plain"]))
    write("image_exports", "metafile_handle", image(IMAGE_HANDLE, 100, 72, DATA["plain"]))
    # A module height ratio of 1e10 snaps a module height near INT_MAX past it (the handle, the
    # clipboard and the EMF file share the path).
    write("image_exports", "metafile_ratio_1e10", image(IMAGE_HANDLE, 100, 182, "A", y_height=1e10),
          regression=True)
    write("image_exports", "clipboard_module_near_int_max", image(IMAGE_CLIPBOARD, 2147483125, 255, "A"),
          regression=True)
    write("image_exports", "emf_file_ratio_1e10", image(IMAGE_EMF, 100, 182, "A", y_height=1e10), regression=True)
    # The EPS bounding box of a module width near INT_MAX, and of an infinite module height.
    write("image_exports", "eps_module_width_int_max", image(IMAGE_EPS, 2147483647, -2, "A", y_height=1e300),
          regression=True)
    write("image_exports", "eps_infinite_height", image(IMAGE_EPS, 100, 300, "A", y_height=1e300),
          regression=True)
    write("image_exports", "eps_module_width_1_1e9", image(IMAGE_EPS, 1100000000, 600, "A"), regression=True)


def stream_variant(vt, payload):
    return struct.pack("<H", vt) + payload


def stream_text(value):
    encoded = value.encode("utf-16-le") + b"\0\0"
    return stream_variant(8, u32(len(encoded)) + encoded)


def control_stream_bytes(cx=5080, cy=5080, back=0xFFFFFF, fore=0, data="Zentrik PDF417 Control", aspect=0.0,
                         cols=0, compact=False, module_width="20 mils", rows=0, level=9, dpi=600, y_height=3.1):
    return (u32(0x800) + u32(cx) + u32(cy) + stream_variant(19, u32(back)) + stream_variant(19, u32(fore)) +
            stream_text(data) + stream_variant(5, f64(aspect)) + stream_variant(3, i32(cols)) +
            stream_variant(11, struct.pack("<H", 0xFFFF if compact else 0)) + stream_text(module_width) +
            stream_variant(3, i32(rows)) + stream_variant(3, i32(level)) + stream_variant(3, i32(dpi)) +
            stream_variant(5, f64(y_height)))


def control_stream():
    default = control_stream_bytes()
    for request in range(8):
        write("control_stream", "default_request_%d" % request, bytes([request]) + default)
    write("control_stream", "module_50hm_ratio_2_3_at_2400", bytes([7]) +
          control_stream_bytes(module_width="50 hm", y_height=2.3, dpi=2400))
    write("control_stream", "module_150cm", bytes([3]) + control_stream_bytes(module_width="150 cm"))
    write("control_stream", "macro_compact_colours", bytes([0x2D]) +
          control_stream_bytes(data=DATA["macro"], compact=True, back=0x80000005, fore=0x000000FF, cols=4))
    write("control_stream", "exports", bytes([5 | (1 << 3) | (2 << 5)]) + default)
    write("control_stream", "truncated_text", bytes([0]) + default[:40])
    # Extents near INT_MIN from a stream that ends early (or not), then the data object's picture.
    write("control_stream", "extent_cx_int_min_then_picture", bytes([0]) + u32(0) + u32(0x80000000),
          regression=True)
    write("control_stream", "extent_cy_int_min_plus_one_then_picture", bytes([0]) + u32(0) + u32(0) +
          u32(0x80000001), regression=True)
    write("control_stream", "extent_cy_int_min_then_picture", bytes([0]) + u32(0) + u32(0) + u32(0x80000000),
          regression=True)


OP_INVOKE, OP_DRAW, OP_GETDATA, OP_PICTURE, OP_EXTENT, OP_COPY, OP_EXPORT, OP_NAMES = range(8)
MEMBER = {name: index for index, name in enumerate(
    ["BackColor", "ForeColor", "Text", "AspectRatio", "Cols", "CompactPDF", "ModuleWidth", "Picture", "Rows",
     "SecurityLevel", "TargetDPI", "YHeight", "GetActualAttributes", "CopyToClipboard", "ExportImageRaster",
     "ExportImageVector", "Value", "Unknown"])}
ARG = {name: index for index, name in enumerate(
    ["EMPTY", "NULL", "I2", "I4", "R4", "R8", "CY", "DATE", "BSTR", "DISPATCH", "ERROR", "BOOL", "UNKNOWN", "I1",
     "UI1", "UI2", "UI4", "I8", "UI8", "INT", "UINT", "VARIANT"])}
METHOD, GET, PUT = 1, 2, 4
NAMED = 0x10


def argument(kind, value=0, by_reference=False):
    head = bytes([ARG[kind] | (0x80 if by_reference else 0)])
    if kind == "BSTR":
        return head + text(value)
    if kind in ("DISPATCH", "UNKNOWN"):
        return head + bytes([value])
    if kind in ("R8", "DATE"):
        return head + f64(value)
    if kind == "R4":
        return head + struct.pack("<f", value) + bytes(4)
    return head + struct.pack("<q", value)


def invoke(member, flags, *arguments):
    return bytes([OP_INVOKE, MEMBER[member], flags, len(arguments)]) + b"".join(arguments)


def put(member, value):
    return invoke(member, PUT | NAMED, value)


def draw(target, left, top, right, bottom):
    return bytes([OP_DRAW, target]) + i32(left) + i32(top) + i32(right) + i32(bottom)


def control_dispatch():
    write("control_dispatch", "put_text_draw_getdata",
          put("Text", argument("BSTR", "Hello, hosts")) + draw(0, 0, 0, 64, 48) +
          bytes([OP_GETDATA]) + struct.pack("<HI", 3, 32) + bytes([OP_PICTURE, OP_COPY]))
    write("control_dispatch", "module_50hm_ratio_2_3_picture",
          put("ModuleWidth", argument("BSTR", "50 hm")) + put("YHeight", argument("R8", 2.3)) +
          put("TargetDPI", argument("I4", 2400)) + bytes([OP_PICTURE]) + draw(1, 0, 0, 5080, 5080))
    write("control_dispatch", "actual_attributes_by_reference",
          invoke("GetActualAttributes", METHOD, argument("R8", 0.0, True), argument("I4", 0, True),
                 argument("I4", 0, True), argument("I4", 0, True)))
    write("control_dispatch", "getters_and_coercions",
          invoke("Rows", GET) + invoke("ModuleWidth", GET) + invoke("Picture", GET) +
          put("Rows", argument("BSTR", "12")) + put("Cols", argument("R4", 3.5)) +
          put("SecurityLevel", argument("VARIANT", 3)) + put("CompactPDF", argument("BOOL", 1)) +
          put("ForeColor", argument("UI4", 0x80000012)) + put("AspectRatio", argument("DISPATCH", 1)) +
          invoke("Text", PUT, argument("BSTR", "~2[0][F][2][fn:a]")) + invoke("CopyToClipboard", METHOD))
    write("control_dispatch", "extent_and_exports",
          bytes([OP_EXTENT, 0]) + i32(10000) + i32(2000) + bytes([OP_EXTENT, 0x80]) + i32(300) + i32(300) +
          bytes([OP_EXPORT, 1, 2, 0, OP_EXPORT, 3, 1, 1, OP_EXPORT, 2, 0xFF, 7]) + draw(2, -100, 50, 100, -50))
    write("control_dispatch", "names", bytes([OP_NAMES]) + text("ModuleWidth") + bytes([OP_NAMES]) + text("nosuch"))
    # Drawing bounds near INT_MAX: the painter's centring (left + right) / 2.
    write("control_dispatch", "draw_bounds_181_to_int_max", draw(1, 181, 0, 2147483647, 100), regression=True)
    # An extent of INT_MIN set through IOleObject, then the data object's picture.
    write("control_dispatch", "set_extent_int_min_then_picture",
          bytes([OP_EXTENT, 0]) + i32(-2147483648) + i32(100) + bytes([OP_GETDATA]) + struct.pack("<HI", 3, 32),
          regression=True)
    # The same through quick activation's content extent.
    write("control_dispatch", "content_extent_int_min_then_picture",
          bytes([OP_EXTENT, 0x80]) + i32(100) + i32(-2147483648) + bytes([OP_GETDATA]) + struct.pack("<HI", 3, 32),
          regression=True)


def length_text():
    for index, (target, value) in enumerate([
            (1, "20 mils"), (0, "50 hm"), (1, "150 cm"), (2, "1.5 in"), (3, "12 pt"), (4, "3 mm"),
            (5, " -2.5e3 Inch "), (1, "1e39 cm"), (6, ".5"), (0xFF, "abc"), (1, "20 high metric"),
            (1, "7 milimeter"), (1, "2 centimeter"), (1, "4 points")]):
        write("length_text", "text_%02d" % index, bytes([target]) + text(value))


SETTINGS = """[main]
"SecurityLevel"=dword:00000009
"CompactPDF417"=dword:00000000
"Rows"=dword:00000000
"Cols"=dword:00000258
"AspectRatio"=dword:00000000
"FontName"="ZTK PDF417 N3"
"FontSize"=dword:00000008
[options]
"YHeight"=dword:00000136
"YHeightValueFromFont"=dword:00000001
"XDim"="20 mils"
"XDimValueFromFontSize"=dword:00000001
"Resolution"=dword:00000258
"ForeColor"=dword:00000000
"BackColor"=dword:00ffffff
"PixelsPerModule"=dword:00000002
"""


def settings_file():
    write("settings_file", "defaults", SETTINGS.encode())
    write("settings_file", "crlf", SETTINGS.replace("\n", "\r\n").encode())
    write("settings_file", "odd_values", b'[main]\n"FontName"="\xe9\xe8 very long name"\n"Rows"="12"\n'
          b'[options]\n"XDim"=dword:ffffffff\n"YHeight"=hex:01,02\n[other\\sub]\n"x"=""\n')
    write("settings_file", "empty", b"")


def version_blocks(bin_folder):
    for library in ("libquarrycore4_x64.so", "quarrydesk"):
        path = os.path.join(bin_folder, library)
        if not os.path.exists(path):
            continue
        with tempfile.TemporaryDirectory() as folder:
            block = os.path.join(folder, "block")
            subprocess.run(["objcopy", "-O", "binary", "--only-section=.quarry_version", path, block], check=True)
            with open(block, "rb") as data:
                content = data.read()
            root = struct.unpack("<H", content[:2])[0]
            write("version_block", "block_" + library.split(".")[0], content[:root])


def registry_escape(value):
    out = ""
    for byte in value.encode("utf-8"):
        out += "%%%02X" % byte if byte <= 0x20 or byte == 0x25 or byte >= 0x7F else chr(byte)
    return out


def registry_string(value):
    return (value.encode("utf-16-le") + b"\0\0").hex().upper()


def registry_store():
    clsid = "HKEY_CLASSES_ROOT\\CLSID\\{89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD0}"
    lines = ["QUARRYREG1", "K HKEY_CLASSES_ROOT", "K HKEY_CLASSES_ROOT\\CLSID", "K " + clsid,
             "V @ 1 " + registry_string("Zentrik PDF417Control"),
             "K " + clsid + "\\InprocServer32", "V @ 1 " + registry_string("/opt/lib/libQuarryWidget.so"),
             "V =ThreadingModel 1 " + registry_string("Apartment"),
             "K " + clsid + "\\" + registry_escape("Misc Status") + "\\1", "V @ 4 31000200",
             "K HKEY_CURRENT_USER\\Software\\" + registry_escape("Zentrik \u00e9"),
             "V =" + registry_escape("a b") + " 3 00FF10", "V =empty 7 ",
             "K HKEY_LOCAL_MACHINE\\x%5Cy", ""]
    write("registry_store", "control_registered", "\n".join(lines).encode())
    write("registry_store", "damaged", b"QUARRYREG1\nK HKEY_CLASSES_ROOT\\%zz\nV @ 1 ABC\nV =n 99999999999 00\n"
          b"K \\\\\nV\nK HKEY_CURRENT_USER\\\nK HKEY_CLASSES_ROOT\\a\\b\\c\\d\nV @ 1 4100\n")
    write("registry_store", "wrong_magic", b"QUARRYREG2\nK HKEY_CLASSES_ROOT\n")


def rgs_script():
    for name in ("QuarryWidget.rgs", "PDF417Control.rgs"):
        with open(os.path.join(SOURCE, "control", "res", name), "rb") as script:
            write("rgs_script", name.replace(".rgs", ""), script.read())
    write("rgs_script", "values_and_flags",
          b"HKCU\n{\n  NoRemove Software\n  {\n    ForceRemove 'Zen''trik' = s 'x'\n    {\n"
          b"      val Count = d 0x10\n      val Blob = b 00FF\n      val Path = e '%%MODULE%%'\n"
          b"      Delete Old\n      'Sub Key' = d 42\n    }\n  }\n}\nHKLM { Plain = s '%MODULE%' }\n")
    write("rgs_script", "errors", b"HKCR\n{\n  Key = s 'unterminated\n}\n")


REPORT_SET_FULL, REPORT_SET_COMPACT, REPORT_GET = 0, 1, 2


def report_set(kind, data, *numbers, null_text=False):
    head = bytes([kind | ((1 + len(numbers)) << 2) | (0x20 if null_text else 0)])
    body = b"" if null_text else text(data)
    return head + body + b"".join(f64(n) for n in numbers)


def report_get(times):
    return bytes([REPORT_GET | ((times - 1) << 2)])


def report_functions():
    write("report_functions", "set_full_then_gets",
          report_set(REPORT_SET_FULL, DATA["plain"], 0, 0, 900, 0, 310) + report_get(4))
    write("report_functions", "set_compact_long", report_set(REPORT_SET_COMPACT, DATA["numeric"] * 6, 1000, 300,
                                                             200, 50, 100) + report_get(16))
    write("report_functions", "get_out_of_sequence", report_get(2))
    write("report_functions", "set_null_text", report_set(REPORT_SET_FULL, "", 0, null_text=True) + report_get(1))
    write("report_functions", "set_text_only_macro", report_set(REPORT_SET_FULL, DATA["macro"]) + report_get(3) +
          report_set(REPORT_SET_FULL, "x", 9e300, -9e300, float("nan"), float("inf"), -1) + report_get(2))


def main():
    bin_folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "build", "bin")
    encoder_api()
    image_exports()
    control_stream()
    control_dispatch()
    length_text()
    settings_file()
    version_blocks(bin_folder)
    registry_store()
    rgs_script()
    report_functions()


if __name__ == "__main__":
    main()
