#!/usr/bin/env python3
"""Makes Kolbrin's sample pictures and their description files.

    samplegen.py [--out DIR] [--preview DIR]

Writes the pictures into DIR (samples/ beside the tools by default); with --preview, also
a PNG of every picture as the viewer would decode it. Every run writes the same bytes.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import art_descent  # noqa: E402
import art_dunes  # noqa: E402
import art_lantern  # noqa: E402
import art_logo  # noqa: E402
import art_orbit  # noqa: E402
import art_palette  # noqa: E402
import art_rip  # noqa: E402
import encode  # noqa: E402
import preview  # noqa: E402

LOGO_SAUCE = dict(title="Kolbrin title", author="Kolbrin team", group="Kolbrin",
                  date="20240601")


DATE = dict(month=6, day=1, year=2024)
TEAM = "Kolbrin team"


def pictures():
    """(relative path, bytes) of every sample file."""
    yield "KOLBRIN.ANS", encode.ansi_file(art_logo.draw(), sauce=LOGO_SAUCE)
    yield "DESCENT.ANS", encode.ansi_file(art_descent.draw())
    yield "PALETTE.ANS", encode.ansi_file(art_palette.draw())
    yield "GALLERY/LANTERN.ANS", encode.ansi_file(art_lantern.draw())
    yield "ORBIT.ANM", art_orbit.draw()
    yield "DUNES.BIN", encode.bin_file(art_dunes.draw())
    yield "TITLE.RIP", art_rip.title()
    yield "SHAPES.RIP", art_rip.shapes()
    yield "CURVES.RIP", art_rip.curves()
    # NIGHT.ZMR is made by tools/zmrmake, the GIF pictures by tools/gifmake and SKY.XB and
    # HILLS.TND by tools/formatmake (C++ tools of the build); they are only described here.
    # Each directory's description file is named after it, as the browser writes them.
    yield "SAMPLES.DSC", encode.description_file([
        ("KOLBRIN.ANS", "ANSI", "Title logo with a SAUCE record", TEAM),
        ("DESCENT.ANS", "ANSI", "Sky to seabed: a long scroll", TEAM),
        ("PALETTE.ANS", "ANSI", "Every colour on every background", TEAM),
        ("ORBIT.ANM", "ANIM", "A comet circling the Kolbrin title", TEAM),
        ("NIGHT.ZMR", "ZMR", "Night sea in its own font and colours", TEAM),
        ("DUNES.BIN", "BIN", "Dunes under a sky 160 columns wide", TEAM),
        ("SKY.XB", "XBIN", "XBin 100 wide in its own 8-line font", TEAM),
        ("HILLS.TND", "TND", "TundraDraw hills in 24-bit colour", TEAM),
        ("TITLE.RIP", "RIP", "RIP title screen in five fonts", TEAM),
        ("SHAPES.RIP", "RIP", "Shapes and the twelve fill patterns", TEAM),
        ("CURVES.RIP", "RIP", "Hills and birds of Bezier curves", TEAM),
        ("MOON.GIF", "GIF", "Moon over the hills (288 x 180)", TEAM),
        ("HARBOUR.GIF", "GIF", "Evening harbour (640 x 350)", TEAM),
        ("RINGS.GIF", "GIF", "Colour rings interlaced (640 x 480)", TEAM),
        ("VISTA.GIF", "GIF", "Mountains too big to show (1280x960)", TEAM),
        ("SAMPLES.DSC", "ANSI", "Descriptions of these files", TEAM),
    ], **DATE)
    yield "GALLERY/GALLERY.DSC", encode.description_file([
        ("LANTERN.ANS", "ANSI", "A lantern in the snow (40 columns)", TEAM),
        ("GALLERY.DSC", "ANSI", "Descriptions of these files", TEAM),
    ], **DATE)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "samples"))
    parser.add_argument("--preview")
    args = parser.parse_args()
    font = preview.load_font() if args.preview else None
    for name, data in pictures():
        path = os.path.join(args.out, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        if args.preview and name.endswith(".ANS"):
            png = os.path.join(args.preview, name.replace("/", "_") + ".png")
            os.makedirs(args.preview, exist_ok=True)
            preview.write_png(png, preview.decode(data), font)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
