#!/usr/bin/python3
"""Sets a text in a font with FreeType (through PIL), as a text program would, and writes the
picture as a grey PNG: the lines one under the other, each advanced by the font's own line
height (ascent plus descent), black on white, with a margin of white pixels on every side.

Usage: set-barcode-string.py FONT_FILE PIXELS_PER_EM MARGIN TEXT_FILE PNG_FILE
"""
import sys

from PIL import Image, ImageDraw, ImageFont


def main(arguments):
    if len(arguments) != 6:
        sys.exit(__doc__.strip())
    font_file, pixels_per_em, margin, text_file, png_file = arguments[1:]
    margin = int(margin)
    font = ImageFont.truetype(font_file, int(pixels_per_em), layout_engine=ImageFont.Layout.BASIC)
    with open(text_file, encoding="ascii") as text:
        lines = text.read().split("\n")
    ascent, descent = font.getmetrics()
    line_height = ascent + descent
    width = max(int(round(font.getlength(line))) for line in lines) + 2 * margin
    height = line_height * len(lines) + 2 * margin
    picture = Image.new("L", (width, height), 255)
    draw = ImageDraw.Draw(picture)
    for index, line in enumerate(lines):
        draw.text((margin, margin + index * line_height), line, font=font, fill=0, anchor="la")
    picture.save(png_file)


if __name__ == "__main__":
    main(sys.argv)
