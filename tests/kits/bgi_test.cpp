// The drawing library on known pictures: pixel for pixel where the result is defined (lines,
// rectangles, bars, fill patterns, clipping, exclusive or, images, the bitmap font), by
// properties where it is a matter of rasterising (circles, arcs, flood fills).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kits/bgi/graphics.h"
#include "runtime/far.h"
#include "tests/kits/bgi_fixture.h"

namespace bgi_test {
namespace {

using namespace bgi;

// Drives the library through its public calls and reads the result back from the card's planes
// with the fixture's Pixel, Picture and CountNonZero, so a drawing fault cannot be hidden by a
// matching fault in the library's own reading. The fixture starts graphics before each test body.
// Within a body the colour, fill style, write mode and earlier drawings carry over from step to
// step, so the order of the steps is part of what many tests expect. Tests about start-up, work
// memory or buffer size close graphics and start it again themselves.
TEST_F(BgiTest, InitgraphSetsTheEgaModeAndDefaults) {
    EXPECT_EQ(machine.vga().bios_mode, 0x10);
    EXPECT_EQ(getmaxx(), 639);
    EXPECT_EQ(getmaxy(), 349);
    EXPECT_EQ(getcolor(), 15);
    EXPECT_EQ(getx(), 0);
    closegraph();
    EXPECT_EQ(machine.vga().bios_mode, 3);
}

TEST_F(BgiTest, InitgraphWithoutTheRegisteredDriverFailsAndLeavesTheScreen) {
    // The fixture has already registered the driver and entered graphics. Closing returns to text
    // mode, and ResetGraphics then drops the registration, so this initgraph has no linked driver
    // to find.
    closegraph();
    ResetGraphics();
    int driver = EGA, mode = EGAHI;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grFileNotFound);
    EXPECT_EQ(machine.vga().bios_mode, 3);
    line(0, 0, 10, 10);  // nothing happens, nothing breaks
}

TEST_F(BgiTest, LinesArePlottedPixelForPixel) {
    setcolor(14);
    // The line rises 2 rows over 5 columns, 0.4 a column: the rows 0, 0.4, 0.8, 1.2, 1.6 and 2
    // round to 0, 0, 1, 1, 2, 2, which gives three steps of two pixels.
    line(0, 0, 5, 2);
    line(0, 4, 5, 4);
    line(7, 0, 7, 4);
    EXPECT_EQ(Picture(0, 0, 8, 5),
              "EE.....E.\n"
              "..EE...E.\n"
              "....EE.E.\n"
              ".......E.\n"
              "EEEEEE.E.\n"
              ".........\n");
}

TEST_F(BgiTest, LineStylesFollowTheirSixteenBitPatterns) {
    struct Case {
        int style;
        unsigned pattern;
        const char* row;
    };
    // Twenty columns are more than one 16-bit pattern, so each row also shows the repeat: 0x8001
    // lights columns 0 and 15, then 16 as the first bit of the next round. The named styles pass
    // pattern 0 and must still draw their own dashes.
    const Case cases[] = {
        {SOLID_LINE, 0, "FFFFFFFFFFFFFFFFFFFF"},
        {DOTTED_LINE, 0, "FF..FF..FF..FF..FF.."},
        {DASHED_LINE, 0, "FFFFF...FFFFF...FFFF"},
        {USERBIT_LINE, 0x8001, "F..............FF..."},
    };
    int y = 0;
    for (const Case& c : cases) {
        setlinestyle(c.style, c.pattern, NORM_WIDTH);
        line(0, y, 19, y);
        EXPECT_EQ(Picture(0, y, 19, y), std::string(c.row) + "\n") << "style " << c.style;
        // Leaves an empty row between the styles, so each Picture call sees one line only.
        y += 2;
    }
}

TEST_F(BgiTest, ThickLinesAreThreePixelsAcross) {
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    setcolor(2);
    // Thickness is added across the line and not along it: this one covers rows 1 to 3 but still
    // columns 2 to 6, and the vertical one covers columns 9 to 11 but still rows 1 to 3.
    line(2, 2, 6, 2);
    line(10, 1, 10, 3);
    EXPECT_EQ(Picture(1, 0, 11, 4),
              "...........\n"
              ".22222..222\n"
              ".22222..222\n"
              ".22222..222\n"
              "...........\n");
}

TEST_F(BgiTest, RectangleIsItsOutlineAndLinetoMovesTheCurrentPosition) {
    setcolor(9);
    rectangle(1, 1, 5, 3);
    EXPECT_EQ(Picture(0, 0, 6, 4),
              ".......\n"
              ".99999.\n"
              ".9...9.\n"
              ".99999.\n"
              ".......\n");
    moveto(100, 100);
    lineto(110, 100);
    EXPECT_EQ(getx(), 110);
    EXPECT_EQ(Pixel(105, 100), 9);
    line(0, 200, 10, 200);
    EXPECT_EQ(getx(), 110);  // line leaves the current position alone
}

TEST_F(BgiTest, BarFillsWithThePatternAndColourAndDrawsNoOutline) {
    setcolor(15);
    // The drawing colour stays 15 while the fill colour is 4, so any 15 in the picture would
    // betray an outline or the wrong colour.
    setfillstyle(SOLID_FILL, 4);
    bar(1, 1, 3, 2);
    EXPECT_EQ(Picture(0, 0, 4, 3),
              ".....\n"
              ".444.\n"
              ".444.\n"
              ".....\n");
    // The pattern is anchored to the screen: row y uses pattern row y mod 8.
    setfillstyle(LINE_FILL, 3);
    bar(8, 0, 15, 7);
    EXPECT_EQ(Picture(8, 0, 15, 7),
              "33333333\n33333333\n........\n........\n"
              "33333333\n33333333\n........\n........\n");
    // Byte 0 is the top row and byte 7 the bottom one. 0x81 lights the two end columns of row 0
    // and 0xFF the whole of row 7. The casts are there because values above 0x7F would be
    // narrowing in a braced list where char is signed.
    const char user[8] = {char(0x81), 0, 0, 0, 0, 0, 0, char(0xFF)};
    setfillpattern(user, 5);
    bar(16, 0, 23, 7);
    EXPECT_EQ(Picture(16, 0, 23, 1), "5......5\n........\n");
    EXPECT_EQ(Picture(16, 7, 23, 7), "55555555\n");
    // A wide bar over another colour: every plane of every pixel is set or cleared, the
    // partial bytes at its ends included, and nothing beside it changes.
    setfillstyle(SOLID_FILL, 6);
    bar(0, 20, 639, 24);
    // Colours 6 (0110) and 9 (1001) differ in all four planes, so a plane left unwritten shows up.
    // Columns 3 and 300 both fall inside a byte: the bar takes columns 3 to 7 of the first and 296
    // to 300 of the last.
    setfillstyle(SOLID_FILL, 9);
    bar(3, 21, 300, 23);
    for (int x = 0; x < 640; ++x) {
        ASSERT_EQ(Pixel(x, 20), 6) << x;
        ASSERT_EQ(Pixel(x, 22), x >= 3 && x <= 300 ? 9 : 6) << x;
    }
    // The empty pattern paints the background colour.
    setfillstyle(EMPTY_FILL, 7);
    // Columns 1 to 3 of this row still hold colour 4 from the first bar. Two of them turn to 0 and
    // the third stays, and the fill colour 7 appears nowhere.
    bar(1, 1, 2, 1);
    EXPECT_EQ(Picture(0, 1, 4, 1), "...4.\n");
}

TEST_F(BgiTest, EveryStandardFillPatternRepeatsEveryEightPixels) {
    for (int style = EMPTY_FILL; style <= CLOSE_DOT_FILL; ++style) {
        setfillstyle(style, 1);
        // The area is four tiles wide and two high and starts on a tile corner. Every style
        // repaints all of it, so nothing of the previous style is left to compare.
        bar(0, 0, 31, 15);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                ASSERT_EQ(Pixel(x, y), Pixel(x + 8, y + 8)) << "style " << style;
                ASSERT_EQ(Pixel(x, y), Pixel(x + 24, y)) << "style " << style;
            }
        }
    }
    // The loop ended on CLOSE_DOT_FILL over eight tiles. Making one of them solid leaves 64 pixels
    // there and 8 dots in each of the other seven, 120 in all.
    setfillstyle(SOLID_FILL, 1);
    bar(0, 0, 7, 7);
    EXPECT_EQ(CountNonZero(), 8 * 8 + 7 * 8);  // and 8 close dots in each other tile
}

TEST_F(BgiTest, ViewportClipsAndOffsetsEveryDrawing) {
    // Both corners belong to the viewport, so it is 11 x 11 pixels and drawing coordinates 0 to 10
    // map to screen 10 to 20.
    setviewport(10, 10, 20, 20, 1);
    EXPECT_EQ(getx(), 0);
    setcolor(6);
    line(-5, 5, 50, 5);
    setfillstyle(SOLID_FILL, 2);
    bar(8, 8, 100, 100);
    putpixel(0, 0, 7);
    putpixel(-1, 0, 7);
    circle(5, 5, 30);  // wholly outside the viewport: nothing
    EXPECT_EQ(Pixel(10, 15), 6);
    EXPECT_EQ(Pixel(20, 15), 6);
    EXPECT_EQ(Pixel(9, 15), 0);
    EXPECT_EQ(Pixel(21, 15), 0);
    EXPECT_EQ(Pixel(10, 10), 7);
    EXPECT_EQ(Pixel(9, 10), 0);
    EXPECT_EQ(Pixel(18, 18), 2);
    EXPECT_EQ(Pixel(20, 20), 2);
    EXPECT_EQ(Pixel(21, 21), 0);
    // The clipped line leaves columns 10 to 20, 11 pixels; putpixel leaves one at the corner; the
    // bar leaves 18 to 20 each way, 9 pixels. The circle goes round the viewport without touching
    // it, and the pixel at -1 is clipped.
    EXPECT_EQ(CountNonZero(), 11 + 1 + 9);
    clearviewport();
    EXPECT_EQ(CountNonZero(), 0);
    // A viewport outside the screen is refused.
    setviewport(0, 0, 640, 100, 1);
    EXPECT_EQ(graphresult(), grError);
}

TEST_F(BgiTest, ExclusiveOrLinesUndoThemselvesAndMixColours) {
    setfillstyle(SOLID_FILL, 5);
    bar(0, 0, 9, 0);
    setwritemode(XOR_PUT);
    setcolor(3);
    // Over the bar 5 ^ 3 is 6, and over the background 0 ^ 3 is 3. The second pass gives 6 ^ 3 = 5
    // and 3 ^ 3 = 0, which restores both halves.
    line(0, 0, 19, 0);
    EXPECT_EQ(Picture(0, 0, 19, 0), "66666666663333333333\n");
    line(0, 0, 19, 0);
    EXPECT_EQ(Picture(0, 0, 19, 0), "5555555555..........\n");
    rectangle(30, 30, 40, 35);
    rectangle(30, 30, 40, 35);
    EXPECT_EQ(Pixel(30, 30), 0);
    // Only the bar's ten pixels remain, so both rectangles cancelled completely, corners included.
    EXPECT_EQ(CountNonZero(), 10);
    // putpixel is not affected by the write mode
    putpixel(0, 0, 1);
    // The pixel held 5 again, so an exclusive or with 1 would have given 4.
    EXPECT_EQ(Pixel(0, 0), 1);
}

TEST_F(BgiTest, ImagesCopyARectangleAndPutItBackWithEachOperation) {
    // 0xAA lights the even columns and 0x55 the odd ones, so the image has set and clear pixels
    // side by side, starting with a set one at its top left.
    const char chequer[8] = {char(0xAA), 0x55, char(0xAA), 0x55,
                             char(0xAA), 0x55, char(0xAA), 0x55};
    setfillpattern(chequer, 0xC);
    bar(0, 0, 10, 4);
    const unsigned long size = imagesize(0, 0, 10, 4);
    // A 4-byte header, then 5 rows of 4 planes, each plane row taking 2 bytes for 11 pixels: 44
    // bytes.
    EXPECT_EQ(size, 4u + 5u * 4u * 2u);
    std::vector<uint8_t> image(size);
    getimage(0, 0, 10, 4, image.data());
    const std::string original = Picture(0, 0, 10, 4);
    // Column 100 is 4 pixels into a byte while the image was taken from column 0, so the rows must
    // be shifted across byte boundaries on the way.
    putimage(100, 50, image.data(), COPY_PUT);
    EXPECT_EQ(Picture(100, 50, 110, 54), original);
    struct Case {
        int op;
        int under;             // colour under the image before
        int on_set, on_clear;  // results over pattern pixels C and 0
    };
    // Each result combines the image pixel with the colour under it, plane by plane. For a C
    // pixel: A ^ C = 6, 3 | C = F, 6 & C = 4, and NOT_PUT stores the inverse of C, which is 3,
    // whatever lies beneath.
    for (const Case& c :
         {Case{COPY_PUT, 3, 0xC, 0}, Case{XOR_PUT, 0xA, 0x6, 0xA}, Case{OR_PUT, 0x3, 0xF, 0x3},
          Case{AND_PUT, 0x6, 0x4, 0x0}, Case{NOT_PUT, 0x9, 0x3, 0xF}}) {
        setfillstyle(SOLID_FILL, c.under);
        bar(200, 100, 220, 110);
        putimage(200, 100, image.data(), c.op);
        EXPECT_EQ(Pixel(200, 100), c.on_set) << "op " << c.op;
        EXPECT_EQ(Pixel(201, 100), c.on_clear) << "op " << c.op;
        // The image ends at column 210, but its rows are stored as 16 bits. Column 211 shows that
        // the 5 padding bits are not put on the screen.
        EXPECT_EQ(Pixel(211, 100), c.under) << "op " << c.op;  // right of the image
    }
    // Put partly off the screen: clipped, nothing wraps.
    putimage(635, 347, image.data(), COPY_PUT);
    EXPECT_EQ(Pixel(635, 347), 0xC);
    EXPECT_EQ(Pixel(0, 0), 0xC);
}

// Whether (x, y) lies within `tolerance` pixels of the ideal ellipse around (cx, cy).
bool NearEllipse(int x, int y, int cx, int cy, double rx, double ry, double tolerance) {
    double best = 1e9;
    // Measures against 4000 points around the ellipse instead of solving for the nearest one. At
    // radius 100 the points are about 0.16 pixel apart, close enough for a tolerance of one pixel.
    // The sine is subtracted because screen rows grow downwards.
    for (int i = 0; i < 4000; ++i) {
        const double t = i * 2 * M_PI / 4000;
        best = std::min(best, std::hypot(cx + rx * std::cos(t) - x, cy - ry * std::sin(t) - y));
    }
    return best <= tolerance;
}

TEST_F(BgiTest, CirclePixelsLieWithinOnePixelOfTheRadiusWithTheAspectRatio) {
    int xasp, yasp;
    getaspectratio(&xasp, &yasp);
    for (int r : {3, 20, 100}) {
        cleardevice();
        setcolor(10);
        circle(320, 175, r);
        // All three operands are integers, so the fraction is lost before the double is made: at a
        // ratio of 7,750 to 10,000, radius 100 gives 77 and not 77.5.
        const double ry = r * xasp / yasp;  // truncated, as the library does
        int count = 0;
        // The scan reaches two pixels past the radius on each side, so pixels just outside the
        // circle are found and fail the distance check.
        for (int y = 175 - r - 2; y <= 175 + r + 2; ++y) {
            for (int x = 320 - r - 2; x <= 320 + r + 2; ++x) {
                if (Pixel(x, y) == 0) continue;
                ++count;
                ASSERT_TRUE(NearEllipse(x, y, 320, 175, r, ry, 1.0)) << x << "," << y << " r " << r;
            }
        }
        // Closed: the four extremes are there.
        EXPECT_EQ(Pixel(320 + r, 175), 10);
        EXPECT_EQ(Pixel(320 - r, 175), 10);
        EXPECT_EQ(Pixel(320, 175 - int(ry)), 10);
        // A closed outline has at least two pixels in each of the 2r - 1 columns between the
        // extremes and one in each extreme column: 2(2r - 1) + 2 = 4r. Fewer would mean a gap.
        EXPECT_GE(count, 4 * r);
    }
}

TEST_F(BgiTest, EllipseArcStartsAndEndsAtItsAngles) {
    setcolor(12);
    ellipse(300, 150, 0, 90, 60, 30);
    EXPECT_EQ(Pixel(360, 150), 12);  // 0 degrees: three o'clock
    EXPECT_EQ(Pixel(300, 120), 12);  // 90 degrees: twelve o'clock
    for (int y = 110; y <= 190; ++y) {
        for (int x = 230; x <= 370; ++x) {
            if (Pixel(x, y) != 0) {
                // A quarter from 0 to 90 degrees lies to the right of and above the centre, so any
                // pixel left of 300 or below 150 belongs to another quarter.
                ASSERT_GE(x, 300) << x << "," << y;
                ASSERT_LE(y, 150) << x << "," << y;
            }
        }
    }
    // Across three o'clock: 300 to 45 degrees counter-clockwise.
    cleardevice();
    arc(300, 150, 300, 45, 40);
    EXPECT_EQ(Pixel(340, 150), 12);
    for (int y = 100; y <= 200; ++y) {
        for (int x = 250; x <= 350; ++x) {
            if (Pixel(x, y) != 0) {
                // The arc's leftmost point is its start: cos 300 is 0.5, so it lies at 300 + 20 =
                // 320. The limit of 315 allows for rounding and still catches an arc drawn the
                // long way round.
                ASSERT_GT(x, 300 + 15) << x << "," << y;
            }
        }
    }
}

TEST_F(BgiTest, PiesliceAndSectorFillTheirWedgeAndFillellipseItsInside) {
    setcolor(15);
    setfillstyle(SOLID_FILL, 2);
    pieslice(100, 100, 0, 90, 40);
    EXPECT_EQ(Pixel(110, 95), 2);    // inside the quarter
    EXPECT_EQ(Pixel(90, 95), 0);     // left of it
    EXPECT_EQ(Pixel(110, 105), 0);   // below it
    EXPECT_EQ(Pixel(120, 100), 15);  // the lower radius
    // From 90 to 270 degrees counter-clockwise is the left half, so a point 20 to the left is
    // filled and one 20 to the right is untouched.
    sector(300, 100, 90, 270, 50, 20);
    EXPECT_EQ(Pixel(280, 100), 2);
    EXPECT_EQ(Pixel(320, 100), 0);
    fillellipse(500, 100, 30, 10);
    EXPECT_EQ(Pixel(500, 100), 2);
    EXPECT_EQ(Pixel(525, 100), 2);
    EXPECT_EQ(Pixel(530, 100), 15);
    EXPECT_EQ(Pixel(532, 100), 0);
    EXPECT_EQ(Pixel(500, 90), 15);
}

TEST_F(BgiTest, FillpolyFillsTheInsideAndOutlinesIt) {
    setcolor(1);
    setfillstyle(SOLID_FILL, 6);
    const int triangle[] = {10, 10, 30, 10, 20, 20};
    fillpoly(3, triangle);
    EXPECT_EQ(Pixel(20, 10), 1);
    // At row 14 the sides have closed in to columns 14 and 26, so 20 is inside. At row 18 they are
    // at 18 and 22, which leaves column 12 outside though it is within the triangle's bounding
    // box.
    EXPECT_EQ(Pixel(20, 14), 6);
    EXPECT_EQ(Pixel(20, 20), 1);
    EXPECT_EQ(Pixel(12, 18), 0);
    drawpoly(3, triangle);  // open: no closing edge from the last point
    EXPECT_EQ(Pixel(20, 10), 1);
}

TEST_F(BgiTest, FloodFillStopsAtTheBorderAndFillsEveryReachablePixel) {
    // A comb: a frame with teeth that leave narrow channels, and a closed box inside that
    // the fill must not enter.
    auto draw = [&] {
        cleardevice();
        setcolor(4);
        rectangle(100, 100, 500, 300);
        // These teeth hang from the top and stop at 290; the next ones stand on the bottom and
        // stop at 110. The channels between them are two pixels wide and join alternately below
        // and above, so the fill has to turn at each tooth to reach the far side.
        for (int x = 110; x < 400; x += 6) line(x, 101, x, 290);
        for (int x = 113; x < 400; x += 6) line(x, 110, x, 299);
        rectangle(450, 200, 453, 203);
        putpixel(150, 50, 9);  // outside: stays
    };
    // The buffer size is set before the restart because initgraph is what requests the work
    // memory. The same picture has to come out with 16 bytes as with 4096.
    for (unsigned buffer : {4096u, 16u}) {
        setgraphbufsize(buffer);
        closegraph();
        Start();
        draw();
        setfillstyle(SOLID_FILL, 11);
        floodfill(105, 105, 4);
        for (int y = 100; y <= 300; ++y) {
            for (int x = 100; x <= 500; ++x) {
                const int c = Pixel(x, y);
                // The box's outline runs from 450 to 453 and 200 to 203, which leaves a 2 x 2
                // inside that must keep colour 0.
                const bool in_box = x >= 451 && x <= 452 && y >= 201 && y <= 202;
                if (c == 4) continue;
                ASSERT_EQ(c, in_box ? 0 : 11) << x << "," << y << " buffer " << buffer << "\n"
                                              << Picture(x - 8, y - 3, x + 8, y + 12);
            }
        }
        EXPECT_EQ(Pixel(150, 50), 9);
        EXPECT_EQ(Pixel(99, 200), 0);
    }
    // A seed on the border colour fills nothing.
    draw();
    // The comb is redrawn first, so the 0 at (105, 105) shows that this call filled nothing.
    floodfill(100, 100, 4);
    EXPECT_EQ(Pixel(105, 105), 0);
}

TEST_F(BgiTest, FloodFillWithAPatternEnds) {
    setcolor(4);
    rectangle(0, 0, 50, 50);
    // The hatch leaves background pixels inside the filled area. A fill that knew its finished
    // pixels by colour alone could take those for unvisited ones and never stop.
    setfillstyle(XHATCH_FILL, 2);
    floodfill(10, 10, 4);
    EXPECT_EQ(Pixel(8, 8), 2);  // XHATCH row 0 bit 0
    EXPECT_EQ(Pixel(9, 8), 0);
    EXPECT_EQ(Pixel(60, 10), 0);
}

TEST_F(BgiTest, BitmapTextUsesTheRomFontAndAdvancesTheCurrentPosition) {
    setcolor(15);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    outtextxy(0, 0, "\xC4");
    // This character is a horizontal bar across the full cell. The first lit pixel must start a
    // run of eight, and since Picture ends each row with a line break, such a run is a complete
    // row. The next check rules out both searches finding nothing.
    EXPECT_EQ(Picture(0, 0, 7, 7).find("FFFFFFFF"), Picture(0, 0, 7, 7).find('F'));
    EXPECT_NE(Picture(0, 0, 7, 7).find("FFFFFFFF"), std::string::npos);  // drawn whole
    const rt::far_ptr<uint8_t> rom(0xC000, 0x1000);
    cleardevice();
    outtextxy(8, 0, "A");
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            // The font holds 8 bytes a character, one per row from the top, with the leftmost
            // pixel in the high bit.
            const bool on = (rom['A' * 8 + row] & (0x80 >> column)) != 0;
            ASSERT_EQ(Pixel(8 + column, row), on ? 15 : 0) << row << "," << column;
        }
    }
    moveto(10, 20);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
    outtext("AB");
    // Two characters of 8 pixels at size 2 advance 32, from 10 to 42.
    EXPECT_EQ(getx(), 10 + 2 * 16);
    EXPECT_EQ(gety(), 20);
    settextstyle(DEFAULT_FONT, VERT_DIR, 1);
    outtext("AB");
    EXPECT_EQ(getx(), 42);  // vertical text leaves the position
}

TEST_F(BgiTest, StrokedFontsDrawInsideTheirTextBoxInBothDirections) {
    for (int font = TRIPLEX_FONT; font <= BOLD_FONT; ++font) {
        for (int size : {1, 4, 10}) {
            cleardevice();
            settextstyle(font, HORIZ_DIR, size);
            const int w = textwidth("Hi"), h = textheight("Hi");
            ASSERT_GT(w, 0);
            outtextxy(50, 50, "Hi");
            int count = 0;
            for (int y = 0; y < 350; ++y) {
                for (int x = 0; x < 640; ++x) {
                    if (Pixel(x, y) == 0) continue;
                    ++count;
                    ASSERT_GE(x, 50 - 2) << font << "/" << size;
                    ASSERT_LE(x, 50 + w + 2) << font << "/" << size;
                    ASSERT_GE(y, 50 - h) << font << "/" << size;
                    ASSERT_LE(y, 50 + 2 * h) << font << "/" << size;
                }
            }
            EXPECT_GT(count, 0) << font << "/" << size;
            // Vertical: the same text runs up the screen from the start point.
            cleardevice();
            // The width measured for horizontal text is now the limit upwards: from row 300 the
            // text may climb w pixels, with the same slack of 2.
            settextstyle(font, VERT_DIR, size);
            outtextxy(300, 300, "Hi");
            for (int y = 0; y < 350; ++y) {
                for (int x = 0; x < 640; ++x) {
                    if (Pixel(x, y) == 0) continue;
                    ASSERT_LE(y, 300 + 2) << font << "/" << size;
                    ASSERT_GE(y, 300 - w - 2) << font << "/" << size;
                }
            }
        }
    }
    // Larger sizes are taller.
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 2);
    const int small = textheight("H");
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 8);
    // More than double is expected because the size factors are 2/3 and 4: triplex goes from 18 to
    // 70 pixels.
    EXPECT_GT(textheight("H"), 2 * small);
}

TEST_F(BgiTest, PaletteCallsProgramTheAttributeController) {
    setpalette(1, 0x3F);
    EXPECT_EQ(machine.vga().attr[1], 0x3F);
    palettetype all{};
    all.size = 16;
    // Entry 5 is -1, which means leave that register alone; the others run from 63 down to 48, so
    // a shifted or reversed copy would show at either end.
    for (int i = 0; i < 16; ++i) all.colors[i] = int8_t(i == 5 ? -1 : 63 - i);
    const uint8_t before5 = machine.vga().attr[5];
    setallpalette(&all);
    EXPECT_EQ(machine.vga().attr[0], 63);
    EXPECT_EQ(machine.vga().attr[15], 48);
    EXPECT_EQ(machine.vga().attr[5], before5);
}

unsigned RequestedSize = 0, ReleasedSize = 0;
uint8_t HookBlock[8192];
uint8_t* TestGet(unsigned size) {
    RequestedSize = size;
    return size <= sizeof HookBlock ? HookBlock : nullptr;
}
void TestFree(uint8_t* block, unsigned size) {
    if (block == HookBlock) ReleasedSize = size;
}

TEST_F(BgiTest, WorkMemoryComesFromTheHooksAndGoesBackAtClosegraph) {
    // The fixture has already started graphics with the earlier hooks, so it must close before the
    // new ones are installed; Start then makes initgraph ask them for memory.
    closegraph();
    graphgetmem = TestGet;
    graphfreemem = TestFree;
    Start();
    EXPECT_EQ(RequestedSize, 4096u);
    setcolor(4);
    rectangle(0, 0, 20, 20);
    floodfill(5, 5, 4);
    // No fill style was set since the restart, so this is the default fill, solid in 15.
    EXPECT_EQ(Pixel(5, 5), 15);
    closegraph();
    EXPECT_EQ(ReleasedSize, 4096u);
    // With no memory, flood fills do nothing and say so.
    graphgetmem = [](unsigned) -> uint8_t* { return nullptr; };
    // Start itself asserts grOk, so initgraph has to succeed without work memory; the error comes
    // only when a fill needs it.
    Start();
    rectangle(0, 0, 20, 20);
    // The border here is 15, the colour in force after the restart, where the first rectangle used
    // 4.
    floodfill(5, 5, 15);
    EXPECT_EQ(graphresult(), grNoFloodMem);
    EXPECT_EQ(Pixel(5, 5), 0);
}

}  // namespace
}  // namespace bgi_test

namespace bgi_test {
namespace {

using namespace bgi;

TEST_F(BgiTest, EveryKindOfDrawingMarksThePictureChanged) {
    // Plots and spans (write mode 3), image rows (write mode 0), exclusive-or lines and
    // palette calls: after each the card must not offer the last frame as unchanged.
    std::vector<uint8_t> image(size_t(imagesize(0, 0, 15, 3)));
    const std::vector<std::function<void()>> drawings = {
        [] { putpixel(5, 5, 3); },
        [] { line(0, 10, 100, 60); },
        [] {
            setfillstyle(HATCH_FILL, 2);
            bar(10, 10, 50, 50);
        },
        [&] {
            // Nothing has been drawn in this corner yet, so the image is blank and is put on blank
            // screen. The card must still report a change, which means that writes count even when
            // no pixel ends up different.
            getimage(0, 0, 15, 3, image.data());
            putimage(300, 200, image.data(), COPY_PUT);
        },
        [] {
            setwritemode(XOR_PUT);
            line(0, 100, 639, 100);
            // The drawings share one machine and run in order, so the write mode is put back
            // before the later ones.
            setwritemode(COPY_PUT);
        },
        [] { setpalette(2, 0x3C); },
        [] { circle(320, 175, 50); },
        [] {
            settextstyle(GOTHIC_FONT, HORIZ_DIR, 3);
            outtextxy(10, 200, "Kolbrin");
        },
    };
    int n = 0;
    for (const auto& draw : drawings) {
        pc::Frame frame;
        pc::PictureStamp stamp;
        machine.vga().ScanOut(frame, &stamp);
        // A fresh stamp is taken before each drawing and must first read as unchanged; otherwise
        // the check after the drawing would pass without proving anything.
        EXPECT_TRUE(machine.vga().PictureUnchanged(stamp));
        draw();
        EXPECT_FALSE(machine.vga().PictureUnchanged(stamp)) << "drawing " << n;
        ++n;
    }
}

}  // namespace
}  // namespace bgi_test
