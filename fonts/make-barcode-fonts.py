#!/usr/bin/python3
"""Builds the barcode fonts "ZTK PDF417 N2", "N3", "N4" and "N6" as TrueType files.

A barcode string draws one PDF417 symbol: each text line stands for four module rows and each
character for one module column of them, its hexadecimal value holding the four modules with the
top row in the most significant bit. So every glyph '0' to '9' and 'A' to 'F' is one module wide
and four module rows high. The em has 2048 units; a module is 492/N units wide and N modules
(492 units) high in variant N, so N2 draws rows twice as high as they are wide and N6 six times.
The line is exactly the four rows high (ascent 1968, no descent, no gap), so the lines of a
barcode string set one under the other abut and the symbol has no seams.

Usage: make-barcode-fonts.py OUTPUT_FOLDER
"""
import os
import sys

try:
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen
except ImportError:
    sys.exit("make-barcode-fonts.py: the Python module fontTools is missing "
             "(install the Debian package python3-fonttools)")

UNITS_PER_EM = 2048
ROW_HEIGHT = 492
ROWS_PER_GLYPH = 4
LINE_HEIGHT = ROW_HEIGHT * ROWS_PER_GLYPH
VARIANTS = (2, 3, 4, 6)
DIGITS = "0123456789ABCDEF"
GLYPH_NAMES = {
    "0": "zero", "1": "one", "2": "two", "3": "three", "4": "four", "5": "five", "6": "six",
    "7": "seven", "8": "eight", "9": "nine", "A": "A", "B": "B", "C": "C", "D": "D", "E": "E",
    "F": "F",
}
# A fixed date (2009-01-01) keeps the built files the same from one build to the next.
FIXED_TIMESTAMP = 3313612800


def dark_runs(value):
    """The runs of dark rows of a digit as (first row, last row), row 0 on top."""
    rows = [(value >> (ROWS_PER_GLYPH - 1 - row)) & 1 for row in range(ROWS_PER_GLYPH)]
    runs = []
    row = 0
    while row < ROWS_PER_GLYPH:
        if rows[row]:
            first = row
            while row + 1 < ROWS_PER_GLYPH and rows[row + 1]:
                row += 1
            runs.append((first, row))
        row += 1
    return runs


def digit_glyph(value, module_width):
    """One rectangle per run of dark rows, so that adjacent dark modules share no edge a
    renderer could show as a seam. Outer contours run clockwise, as TrueType fills them."""
    pen = TTGlyphPen(None)
    for first, last in dark_runs(value):
        top = LINE_HEIGHT - first * ROW_HEIGHT
        bottom = LINE_HEIGHT - (last + 1) * ROW_HEIGHT
        pen.moveTo((0, bottom))
        pen.lineTo((0, top))
        pen.lineTo((module_width, top))
        pen.lineTo((module_width, bottom))
        pen.closePath()
    return pen.glyph()


def build_font(variant):
    module_width = ROW_HEIGHT // variant
    family = "ZTK PDF417 N%d" % variant
    glyph_order = [".notdef", "space"] + [GLYPH_NAMES[digit] for digit in DIGITS]
    glyphs = {".notdef": digit_glyph(0, module_width), "space": digit_glyph(0, module_width)}
    cmap = {ord(" "): "space"}
    for value, digit in enumerate(DIGITS):
        glyphs[GLYPH_NAMES[digit]] = digit_glyph(value, module_width)
        cmap[ord(digit)] = GLYPH_NAMES[digit]

    builder = FontBuilder(UNITS_PER_EM, isTTF=True)
    builder.font.recalcTimestamp = False
    builder.setupGlyphOrder(glyph_order)
    builder.setupCharacterMap(cmap)
    builder.setupGlyf(glyphs)
    builder.setupHorizontalMetrics({name: (module_width, 0) for name in glyph_order})
    builder.setupHorizontalHeader(ascent=LINE_HEIGHT, descent=0, lineGap=0)
    builder.setupHead(unitsPerEm=UNITS_PER_EM, created=FIXED_TIMESTAMP, modified=FIXED_TIMESTAMP)
    builder.setupNameTable({
        "copyright": "Copyright (C) 2009 Zentrik Software. All rights reserved.",
        "familyName": family,
        "styleName": "Regular",
        "uniqueFontIdentifier": "Zentrik: %s" % family,
        "fullName": family,
        "version": "Version 4.1",
        "psName": "ZTKPDF417-N%d" % variant,
    })
    builder.setupOS2(
        version=4,
        xAvgCharWidth=module_width,
        usWeightClass=400,
        usWidthClass=5,
        fsType=0,  # installable: documents may embed the font
        sTypoAscender=LINE_HEIGHT,
        sTypoDescender=0,
        sTypoLineGap=0,
        usWinAscent=LINE_HEIGHT,
        usWinDescent=0,
        fsSelection=0x40 | 0x80,  # regular; the typographic metrics above are the line's
        ulUnicodeRange1=1,  # Basic Latin
        ulCodePageRange1=1,  # Latin 1
        achVendID="ZTK ",
        sxHeight=LINE_HEIGHT,
        sCapHeight=LINE_HEIGHT,
        usDefaultChar=0,
        usBreakChar=32,
        usMaxContext=0,
    )
    builder.setupPost(isFixedPitch=1, underlinePosition=0, underlineThickness=0)
    builder.setupMaxp()
    return family, builder.font


def main(arguments):
    if len(arguments) != 2:
        sys.exit(__doc__.strip())
    folder = arguments[1]
    os.makedirs(folder, exist_ok=True)
    for variant in VARIANTS:
        family, font = build_font(variant)
        path = os.path.join(folder, family.replace(" ", "") + ".ttf")
        font.save(path)


if __name__ == "__main__":
    main(sys.argv)
