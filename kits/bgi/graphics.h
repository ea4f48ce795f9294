// Our BGI-compatible drawing library: the EGA/VGA driver's 640 x 350, 16-colour mode (EGA,
// EGAHI), drawn through the card's registers and the memory at A000h. Coordinates are
// relative to the viewport; angles are degrees counter-clockwise from three o'clock; circles
// and arcs take the radius as the horizontal one and shorten the vertical by the aspect
// ratio. docs/bgi.md gives each operation in one line.
#pragma once
#include <cstdint>

namespace bgi {

// Drivers and modes.
constexpr int DETECT = 0, EGA = 3, EGAHI = 1;
// graphresult codes.
constexpr int grOk = 0, grNoInitGraph = -1, grNotDetected = -2, grFileNotFound = -3,
              grInvalidDriver = -4, grNoLoadMem = -5, grNoScanMem = -6, grNoFloodMem = -7,
              grInvalidMode = -10, grError = -11;
// Line styles and widths.
constexpr int SOLID_LINE = 0, DOTTED_LINE = 1, CENTER_LINE = 2, DASHED_LINE = 3, USERBIT_LINE = 4;
constexpr int NORM_WIDTH = 1, THICK_WIDTH = 3;
// Fill patterns.
constexpr int EMPTY_FILL = 0, SOLID_FILL = 1, LINE_FILL = 2, LTSLASH_FILL = 3, SLASH_FILL = 4,
              BKSLASH_FILL = 5, LTBKSLASH_FILL = 6, HATCH_FILL = 7, XHATCH_FILL = 8,
              INTERLEAVE_FILL = 9, WIDE_DOT_FILL = 10, CLOSE_DOT_FILL = 11, USER_FILL = 12;
// Write modes (lines, rectangles, polygons) and putimage operations.
constexpr int COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4;
// Fonts and directions.
constexpr int DEFAULT_FONT = 0, TRIPLEX_FONT = 1, SMALL_FONT = 2, SANS_SERIF_FONT = 3,
              GOTHIC_FONT = 4, SCRIPT_FONT = 5, SIMPLEX_FONT = 6, TRIPLEX_SCR_FONT = 7,
              COMPLEX_FONT = 8, EUROPEAN_FONT = 9, BOLD_FONT = 10;
constexpr int HORIZ_DIR = 0, VERT_DIR = 1;

constexpr int MAXCOLORS = 15;
struct palettetype {
    uint8_t size;
    int8_t colors[MAXCOLORS + 1];  // 0-63; -1 leaves an entry as it is
};

// The EGA/VGA driver linked into the program. initgraph finds no driver until it has been
// registered (a program without it would look for a driver file, and there is none).
extern const uint8_t EGAVGA_driver_far[];
int registerfarbgidriver(const void* driver);  // the driver number, or grInvalidDriver

// Work memory: one buffer of the graphics buffer size (4,096 bytes unless setgraphbufsize
// says otherwise) requested at initgraph and released at closegraph, for the flood fill's
// seeds and the polygon fill's crossings. A program may replace both hooks; the defaults use
// the far heap. A null answer leaves floodfill and the polygon fills without memory.
using GetMemHook = uint8_t* (*)(unsigned size);
using FreeMemHook = void (*)(uint8_t* block, unsigned size);
extern GetMemHook graphgetmem;
extern FreeMemHook graphfreemem;
unsigned setgraphbufsize(unsigned size);  // the old size; takes effect at the next initgraph

void initgraph(int* driver, int* mode, const char* path);
void closegraph();  // back to the text mode that was there before
int graphresult();  // the last error, then grOk
int getmaxx();
int getmaxy();
int getmaxcolor();
void getaspectratio(int* xasp, int* yasp);

void setviewport(int left, int top, int right, int bottom, int clip);
void clearviewport();
void cleardevice();
void moveto(int x, int y);
void moverel(int dx, int dy);
int getx();
int gety();

void setcolor(int colour);
int getcolor();
void setpalette(int index, int colour);
void setallpalette(const palettetype* palette);
void getpalette(palettetype* palette);
void setwritemode(int mode);
void setlinestyle(int style, unsigned pattern, int thickness);
void setfillstyle(int pattern, int colour);
void setfillpattern(const char* pattern, int colour);

void putpixel(int x, int y, int colour);
unsigned getpixel(int x, int y);
void line(int x0, int y0, int x1, int y1);
void lineto(int x, int y);
void linerel(int dx, int dy);
void rectangle(int left, int top, int right, int bottom);
void bar(int left, int top, int right, int bottom);
void drawpoly(int points, const int* xy);
void fillpoly(int points, const int* xy);
void floodfill(int x, int y, int border);

void circle(int x, int y, int radius);
void arc(int x, int y, int start, int end, int radius);
void pieslice(int x, int y, int start, int end, int radius);
void ellipse(int x, int y, int start, int end, int xradius, int yradius);
void fillellipse(int x, int y, int xradius, int yradius);
void sector(int x, int y, int start, int end, int xradius, int yradius);

// Images: two words (width - 1, height - 1), then each row as four planes of (width + 7) / 8
// bytes, the leftmost pixel in bit 7. imagesize gives the bytes one takes.
unsigned long imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* image);
void putimage(int left, int top, const void* image, int op);

// Stroked fonts are scaled from their design size by a factor for each size: 3/5, 2/3, 3/4,
// 1, 4/3, 5/3, 2, 5/2, 3 and 4 for sizes 1-10; size USER_CHAR_SIZE takes the factors of
// setusercharsize (1:1 until it is called).
constexpr int USER_CHAR_SIZE = 0;
void settextstyle(int font, int direction, int size);
void setusercharsize(int multx, int divx, int multy, int divy);
void outtext(const char* text);
void outtextxy(int x, int y, const char* text);
int textwidth(const char* text);
int textheight(const char* text);

// Forgets every setting and the registration without touching the machine (a new run in the
// same process).
void ResetGraphics();

}  // namespace bgi
