// The video BIOS (interrupt 10h): mode sets with the standard register tables and palettes,
// the text services, fonts and palette calls.
#include <algorithm>

#include "machine/bios.h"
#include "machine/machine.h"
#include "machine/rom_fonts.h"
#include "machine/vga.h"

namespace pc {

namespace {

// The video BIOS segment holds the ROM fonts where 1130h points programs at them.
constexpr uint16_t kVideoBiosSegment = 0xC000;
// The fonts lie end to end: 256 glyphs of 8 bytes take 800h, so 8x14 starts at 1800h; 256 x 14 is
// E00h, which puts 8x16 at 2600h, and its 1000h bytes end at 3600h. Moving or growing one table
// means moving those behind it.
constexpr uint16_t kFont8x8At = 0x1000;
constexpr uint16_t kFont8x14At = 0x1800;
constexpr uint16_t kFont8x16At = 0x2600;
constexpr uint16_t kNineDotFixupsAt = 0x3600;  // no 9-dot replacements: an empty list
constexpr uint16_t kFunctionalityAt = 0x3610;

// BIOS data area fields that bios.h leaves unnamed.
constexpr uint32_t kVideoControl = 0x487;  // bit 7: memory kept at the last mode set
constexpr uint32_t kVideoSwitches = 0x488;
constexpr uint32_t kVgaFlags = 0x489;
constexpr uint32_t kColourPalette = 0x466;

// The kind decides how memory is addressed: kText uses character and attribute cells, kPlanar
// gives a pixel one bit in each of four planes, and kPacked gives it one byte, the planes taking
// turns by the low two address bits.
enum class Kind { kText, kPlanar, kPacked };

// One row holds what SetMode needs for a mode: the register files ProgramRegisters copies, the
// screen layout WriteBda publishes, and the pixel size PutPixel and GetPixel clip against.
struct ModeTable {
    uint8_t mode;
    Kind kind;
    uint8_t misc;
    std::array<uint8_t, 5> seq;
    std::array<uint8_t, 25> crtc;
    std::array<uint8_t, 9> gc;
    std::array<uint8_t, 21> attr;
    uint16_t columns, rows, char_height, page_size;
    uint16_t width, height;  // in pixels, graphics modes
};

// Entry 6 is 14h, not 06h: through EgaColour it gives red 42, green 21, blue 0, which is brown
// rather than dark yellow. Both the mode 3 table and TextColour use this list.
constexpr std::array<uint8_t, 21> kEgaAttributes = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14,
                                                    0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D,
                                                    0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00};

// The standard register values: one mode to a block, the register files in their index
// order (the CRT controller 00h-18h in two rows; the attribute palette in two rows of eight,
// then registers 10h-14h).
// clang-format off
constexpr ModeTable kModes[] = {
    {0x03, Kind::kText, 0x67,
     /* sequencer */  {0x03, 0x00, 0x03, 0x00, 0x02},
     /* CRTC */       {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
                       0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
     /* graphics */   {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
     /* attribute */  kEgaAttributes,
     /* columns, rows, char height, page size */ 80, 25, 16, 0x1000,
     /* pixels */ 720, 400},
    {0x10, Kind::kPlanar, 0xA3,
     /* sequencer */  {0x03, 0x01, 0x0F, 0x00, 0x06},
     /* CRTC */       {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x40, 0x00, 0x00, 0x00,
                       0x00, 0x00, 0x00, 0x83, 0x85, 0x5D, 0x28, 0x0F, 0x63, 0xBA, 0xE3, 0xFF},
     /* graphics */   {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF},
     /* attribute */  {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                       0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
                       0x01, 0x00, 0x0F, 0x00, 0x00},
     /* columns, rows, char height, page size */ 80, 25, 14, 0x8000,
     /* pixels */ 640, 350},
    {0x12, Kind::kPlanar, 0xE3,
     /* sequencer */  {0x03, 0x01, 0x0F, 0x00, 0x06},
     /* CRTC */       {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0x0B, 0x3E, 0x00, 0x40, 0x00, 0x00, 0x00,
                       0x00, 0x00, 0x00, 0xEA, 0x8C, 0xDF, 0x28, 0x00, 0xE7, 0x04, 0xE3, 0xFF},
     /* graphics */   {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF},
     /* attribute */  {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                       0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
                       0x01, 0x00, 0x0F, 0x00, 0x00},
     /* columns, rows, char height, page size */ 80, 30, 16, 0xA000,
     /* pixels */ 640, 480},
    {0x13, Kind::kPacked, 0x63,
     /* sequencer */  {0x03, 0x01, 0x0F, 0x00, 0x0E},
     /* CRTC */       {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
                       0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
     /* graphics */   {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
     /* attribute */  {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                       0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
                       0x41, 0x00, 0x0F, 0x00, 0x00},
     /* columns, rows, char height, page size */ 40, 25, 8, 0xFA00,
     /* pixels */ 320, 200},
};
// clang-format on

const ModeTable* FindMode(uint8_t mode) {
    // Just the local copy changes, so SetMode still records 2 in the data area when 2 was asked
    // for, and later lookups of that byte land on the mode 3 row again.
    if (mode == 0x02) mode = 0x03;  // 80x25 without colour burst: the same on a VGA
    for (const ModeTable& m : kModes) {
        if (m.mode == mode) return &m;
    }
    // Callers must expect null: the mode byte in the data area can hold a number without a row
    // here.
    return nullptr;
}

// The EGA's 64 colours: bits 0-2 blue, green, red at two thirds, bits 3-5 at one third.
std::array<uint8_t, 3> EgaColour(int index) {
    // The two bits add up to one 6-bit DAC level: neither gives 0, the secondary alone 21, the
    // primary alone 42, both 63, which is full intensity.
    auto level = [&](int primary, int secondary) {
        return uint8_t(((index >> primary) & 1) * 42 + ((index >> secondary) & 1) * 21);
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

// The 16 text colours as the default 256-colour palette starts with them.
std::array<uint8_t, 3> TextColour(int colour) {
    return EgaColour(kEgaAttributes[size_t(colour)]);
}

// Mode 13h's palette: the 16 text colours, 16 greys, then 9 ramps of 24 hues (three
// intensities by three saturations), then 8 blacks.
void LoadPalette256(Vga& vga) {
    static constexpr uint8_t kGreys[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                           28, 32, 36, 40, 45, 50, 56, 63};
    // Each row is one ramp, its five levels ordered from the weakest to the strongest a component
    // takes in it. A first level above 0 makes the ramp paler, a lower last level makes it darker.
    static constexpr uint8_t kRampLevels[9][5] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    size_t n = 0;
    for (int i = 0; i < 16; ++i) vga.dac[n++] = TextColour(i);
    for (uint8_t g : kGreys) vga.dac[n++] = {g, g, g};
    for (const auto& l : kRampLevels) {
        // Round the colour wheel from blue: red up, blue down, green up, red down, blue
        // up, green down, four steps each.
        int rgb[3] = {0, 0, 4};
        // Each move names a component (0 red, 1 green, 2 blue) and the direction its level index
        // takes. The six moves together bring the indexes back to 0, 0, 4.
        static constexpr int kMoves[6][2] = {{0, +1}, {2, -1}, {1, +1}, {0, -1}, {2, +1}, {1, -1}};
        for (const auto& move : kMoves) {
            for (int step = 0; step < 4; ++step) {
                // The colour is stored before the step, so the end of one leg is the first colour
                // of the next and no hue comes twice. The first ramp begins (0,0,63), (16,0,63),
                // (31,0,63), (47,0,63), (63,0,63). After 16 + 16 + 9 x 24 = 248 entries, 8 remain
                // for the blacks.
                vga.dac[n++] = {l[rgb[0]], l[rgb[1]], l[rgb[2]]};
                rgb[move[0]] += move[1];
            }
        }
    }
    while (n < 256) vga.dac[n++] = {0, 0, 0};
}

// The attribute palettes of the 16-colour modes hold values up to 3Fh that index the DAC, so its
// first 64 entries must be the EGA colours in numeric order. The rest are black.
void LoadPalette16(Vga& vga) {
    for (int i = 0; i < 256; ++i)
        vga.dac[size_t(i)] = i < 64 ? EgaColour(i) : std::array<uint8_t, 3>{};
}

// Rounds up to a multiple of 256 bytes: 50 rows of 80 cells are 8000 bytes and become 8192
// (2000h). The cap at FF00h keeps the result within the data area's 16-bit word.
uint16_t RoundPageSize(int bytes) {
    return uint16_t(std::min((bytes + 0xFF) & ~0xFF, 0xFF00));
}

// Holds nothing but references. What must last between calls lives in the BIOS data area and in
// the card's registers and planes, so a fresh object can be made for each interrupt and programs
// that change the data area are obeyed.
class VideoBios {
  public:
    VideoBios(Vga& vga, Machine& machine) : vga_(vga), m_(machine), mem_(machine.mem) {}

    void SetMode(uint8_t mode, bool clear);
    void Dispatch(Registers& r);
    void PowerOn();

  private:
    // The data area's view of the screen.
    uint8_t Mode() const { return mem_[bda::kVideoMode]; }
    // Looked up anew from the data area at each use; null when the mode byte there has no row in
    // kModes.
    const ModeTable* Table() const { return FindMode(Mode()); }
    bool TextMode() const { return Mode() <= 3 || Mode() == 7; }
    // The clamp matters because programs can write this word: a zero would make WriteChars divide
    // by zero when it splits a cell number into row and column.
    int Columns() const { return std::clamp<int>(mem_.Word(bda::kColumns), 1, 255); }
    // The data area stores the last row's number, so 24 means 25 rows.
    int Rows() const { return std::min(mem_[bda::kRowsMinusOne] + 1, 128); }
    // The upper limit of 32 also keeps ReadGlyph within its 32-byte cell buffer.
    int CharHeight() const { return std::clamp<int>(mem_.Word(bda::kCharHeight), 1, 32); }
    int ActivePage() const { return mem_[bda::kActivePage] & 7; }
    // In bytes: with mode 3's page size of 1000h, page 2 starts at 2000h.
    uint32_t PageStart(int page) const { return uint32_t(page) * mem_.Word(bda::kPageSize); }
    int CursorColumn(int page) const { return mem_[bda::kCursorPos + uint32_t(page) * 2]; }
    int CursorRow(int page) const { return mem_[bda::kCursorPos + uint32_t(page) * 2 + 1]; }

    void ProgramRegisters(const ModeTable& t);
    void WriteBda(const ModeTable& t, bool clear);
    void SetCursor(int page, int row, int column);
    void SetCursorShape(uint8_t start, uint8_t end);
    void SetPage(int page);

    // Text cells, straight into planes 0 (characters) and 1 (attributes).
    uint32_t CellOffset(int page, int row, int column) const {
        // A character and its attribute share one even offset in planes 0 and 1. Page 1, row 2,
        // column 3 on 80 columns gives 1000h + (2 x 80 + 3) x 2 = 1146h. The mask wraps the result
        // within 64 KB and keeps it even.
        return (PageStart(page) + uint32_t(row * Columns() + column) * 2) & 0xFFFE;
    }
    // Characters in graphics modes, drawn with the font at interrupt 43h.
    void PutPixel(int x, int y, uint8_t colour);
    uint8_t GetPixel(int x, int y) const;
    void DrawGlyph(int row, int column, uint8_t ch, uint8_t colour);
    uint8_t ReadGlyph(int row, int column) const;

    void WriteChars(int page, uint8_t ch, uint8_t attribute, int count, bool with_attribute);
    void Teletype(uint8_t ch, uint8_t colour);
    void Scroll(int lines, bool up, uint8_t fill, int top, int left, int bottom, int right);
    void CopyCell(int from_row, int to_row, int column);
    void FillCell(int row, int column, uint8_t fill);
    void WriteString(Registers& r);

    void Palette(Registers& r);
    void Fonts(Registers& r);
    void LoadFont(uint32_t source, int count, int first, int block, int height);
    void LoadRomFont(int height, int block) {
        LoadFont(Linear(kVideoBiosSegment, FontAddress(height)), 256, 0, block, height);
    }
    static uint16_t FontAddress(int height) {
        // A height other than 8 or 14 falls through to the 8x16 font.
        return height == 8 ? kFont8x8At : height == 14 ? kFont8x14At : kFont8x16At;
    }
    void SetCharHeight(int height);
    void StateInfo(Registers& r);

    Vga& vga_;
    Machine& m_;
    Memory& mem_;
};

// Lays out the video BIOS segment and brings up a blank 80x25 text screen. It programs the card
// directly instead of calling SetMode, so WriteBda and the vector settings for 43h and 1Fh do not
// run here.
void VideoBios::PowerOn() {
    mem_[Linear(kVideoBiosSegment, 0)] = 0x55;  // an option ROM signature, 32 KB
    mem_[Linear(kVideoBiosSegment, 1)] = 0xAA;
    // The size byte of an option ROM counts 512-byte blocks: 40h is 64 of them.
    mem_[Linear(kVideoBiosSegment, 2)] = 0x40;
    std::copy(kRomFont8x8.begin(), kRomFont8x8.end(), &mem_[Linear(kVideoBiosSegment, kFont8x8At)]);
    std::copy(kRomFont8x14.begin(), kRomFont8x14.end(),
              &mem_[Linear(kVideoBiosSegment, kFont8x14At)]);
    std::copy(kRomFont8x16.begin(), kRomFont8x16.end(),
              &mem_[Linear(kVideoBiosSegment, kFont8x16At)]);
    mem_[Linear(kVideoBiosSegment, kNineDotFixupsAt)] = 0;
    VesaPowerOn(mem_);
    // Static functionality: modes 2, 3, 10h, 12h, 13h; 200/350/400 scan lines; 8 blocks.
    static constexpr uint8_t kFunctionality[16] = {0x0C, 0x00, 0x0D, 0, 0, 0, 0, 0x07,
                                                   0x08, 0x02, 0,    0, 0, 0, 0, 0};
    std::copy(std::begin(kFunctionality), std::end(kFunctionality),
              &mem_[Linear(kVideoBiosSegment, kFunctionalityAt)]);

    // Mode 3 has a row in kModes, so this lookup cannot give null.
    const ModeTable& t = *FindMode(3);
    ProgramRegisters(t);
    // 8000h bytes cover all eight text pages of 1000h each, filled with spaces in grey on black.
    for (size_t o = 0; o < 0x8000; o += 2) {
        vga_.planes[0][o] = ' ';
        vga_.planes[1][o] = 0x07;
    }
    // Each glyph has a 32-byte slot in plane 2 whatever its height, so the 16 bytes below an 8x16
    // glyph are cleared. LoadFont uses the same spacing.
    for (size_t i = 0; i < 256; ++i) {
        std::copy_n(&kRomFont8x16[i * 16], 16, &vga_.planes[2][i * 32]);
        std::fill_n(&vga_.planes[2][i * 32 + 16], 16, 0);
    }
}

// Writes the register arrays directly, not through the ports, so the port state a program may have
// left half way (flip-flop, DAC indexes and components, latches) has to be reset here too. Each
// array is zeroed first so that entries beyond the table's values do not keep old contents.
void VideoBios::ProgramRegisters(const ModeTable& t) {
    vga_.misc_output = t.misc;
    vga_.seq.fill(0);
    std::copy(t.seq.begin(), t.seq.end(), vga_.seq.begin());
    vga_.crtc.fill(0);
    std::copy(t.crtc.begin(), t.crtc.end(), vga_.crtc.begin());
    vga_.gc.fill(0);
    std::copy(t.gc.begin(), t.gc.end(), vga_.gc.begin());
    vga_.attr.fill(0);
    std::copy(t.attr.begin(), t.attr.end(), vga_.attr.begin());
    vga_.attr_index = 0x20;  // the palette back with the display
    // The next write to the attribute port is taken as an index again, not as data.
    vga_.attr_flipflop_data = false;
    vga_.latch.fill(0);
    vga_.dac_mask = 0xFF;
    vga_.dac_write_index = vga_.dac_read_index = 0;
    vga_.dac_write_component = vga_.dac_read_component = 0;
    vga_.dac_reading = false;
    // Mode 13h's pixels index the DAC over its whole range, while the other modes reach it through
    // EGA colour numbers, so each kind needs its own palette.
    if (t.kind == Kind::kPacked) {
        LoadPalette256(vga_);
    } else {
        LoadPalette16(vga_);
    }
}

// Switches the card, then brings the data area, the character generator and the font vectors into
// line with it. The other services read their geometry from the data area, so all of these must
// change together.
void VideoBios::SetMode(uint8_t mode, bool clear) {
    const ModeTable* t = FindMode(mode);
    if (t == nullptr) return;  // a mode this card does not have: nothing changes
    // This comes after the null check, so a refused mode number leaves the svga state untouched as
    // well.
    vga_.svga.Off();
    vga_.ForgetDrawnText();
    ProgramRegisters(*t);
    vga_.bios_mode = mode;
    if (t->kind == Kind::kText) {
        // Without clearing, the cells stay as they are. Plane 2 is not wiped here because
        // LoadRomFont refills the glyphs below.
        if (clear) {
            for (size_t o = 0; o < 0x8000; o += 2) {
                vga_.planes[0][o] = ' ';
                vga_.planes[1][o] = 0x07;
            }
        }
    } else if (clear) {
        // This wipes plane 2 too, and the text fonts with it.
        for (auto& plane : vga_.planes) plane.fill(0);
    }
    // The number asked for is stored, not the row's own, so function 0Fh reports mode 2 as 2.
    mem_[bda::kVideoMode] = mode;
    WriteBda(*t, clear);
    // Done even when memory is kept: graphics modes put pixels in plane 2, and their remains would
    // otherwise show as characters.
    if (t->kind == Kind::kText) LoadRomFont(16, 0);
    // DrawGlyph reads its shapes through interrupt 43h, so the font there must match the mode's
    // character height: 8x14 for mode 10h, 8x16 for 12h, 8x8 for 13h. Text mode leaves it at 8x8.
    const int graphics_font = t->kind == Kind::kText ? 8 : t->char_height;
    m_.SetVector(0x43, uint32_t(kVideoBiosSegment) << 16 | FontAddress(graphics_font));
    // Interrupt 1Fh covers characters 128-255 alone, hence the skip of 128 glyphs of 8 bytes, to
    // offset 1400h.
    m_.SetVector(0x1F, uint32_t(kVideoBiosSegment) << 16 | uint16_t(kFont8x8At + 128 * 8));
}

// Resets the data area to the state the register tables describe. Their cursor and start addresses
// are 0, so the zeroed cursor positions and page 0 agree with the card without a call to SetCursor
// or SetPage.
void VideoBios::WriteBda(const ModeTable& t, bool clear) {
    mem_.SetWord(bda::kColumns, t.columns);
    mem_.SetWord(bda::kPageSize, t.page_size);
    mem_.SetWord(bda::kPageStart, 0);
    for (uint32_t i = 0; i < 16; ++i) mem_[bda::kCursorPos + i] = 0;
    mem_.SetWord(bda::kCursorShape, 0x0607);
    mem_[bda::kActivePage] = 0;
    mem_.SetWord(bda::kCrtcBase, VgaPort::kCrtcIndex);
    // The value includes bit 5, blinking on, which palette function 03h later keeps in step with
    // the attribute controller.
    if (t.kind == Kind::kText) mem_[bda::kModeControl] = 0x29;
    mem_[kColourPalette] = 0x30;
    mem_[bda::kRowsMinusOne] = uint8_t(t.rows - 1);
    mem_.SetWord(bda::kCharHeight, t.char_height);
    // Bit 7 remembers that memory was kept; function 0Fh adds it to the mode number it returns.
    mem_[kVideoControl] = uint8_t(0x60 | (clear ? 0 : 0x80));
    // The same switch value that function 12h returns in CL.
    mem_[kVideoSwitches] = 0x09;
    mem_[kVgaFlags] = 0x11;
}

// Stores the position as given, without a range check; Teletype clamps it when it uses it. Each of
// the eight pages has its own cursor.
void VideoBios::SetCursor(int page, int row, int column) {
    page &= 7;
    mem_[bda::kCursorPos + uint32_t(page) * 2] = uint8_t(column);
    mem_[bda::kCursorPos + uint32_t(page) * 2 + 1] = uint8_t(row);
    // The card has one cursor, so a move on a hidden page stays in the data area until SetPage
    // shows that page.
    if (page != ActivePage()) return;
    // The CRT controller counts character cells, not bytes, so the page's byte offset is halved:
    // page 1 at 1000h begins at cell 800h.
    uint32_t address = PageStart(page) / 2 + uint32_t(row * Columns() + column);
    vga_.crtc[CrtcReg::kCursorLocationHigh] = uint8_t(address >> 8);
    vga_.crtc[CrtcReg::kCursorLocationLow] = uint8_t(address);
}

// Cursor shapes come in the CGA's 8-line terms (06h/07h is the underline); on taller
// characters they are stretched the way VGA BIOSes do, bit 5 of the start hides it.
void VideoBios::SetCursorShape(uint8_t start, uint8_t end) {
    // The shape is kept as the program gave it, before any stretching, so function 03h hands back
    // the same numbers.
    mem_[bda::kCursorShape] = end;
    mem_[bda::kCursorShape + 1] = start;
    // Of bits 5 and 6, bit 5 alone hides the cursor. The data area is already updated by then.
    if ((start & 0x60) == 0x20) {
        vga_.crtc[CrtcReg::kCursorStart] = CrtcReg::kCursorOff;
        return;
    }
    int s = start & 0x1F, e = end & 0x1F;
    const int h = CharHeight();
    // Stretching applies to ordered shapes whose lines both lie in 0-7, on text characters taller
    // than 8 lines. Other values are taken as real scan lines.
    if (TextMode() && h > 8 && s < 8 && e < 8 && s <= e) {
        if (e <= 3) {
            // near the top: kept as it is
        } else if (s + 2 >= e) {  // a thin cursor at the bottom: the underline
            s = h - 3 - (e - s == 2 ? 1 : 0);
            e = h - 2;
        } else if (s <= 2) {  // from the top: a full block
            // For example 0-7 becomes 0-15 on 16-line characters.
            e = h - 1;
        } else {  // from the middle down: a half block
            // For example 4-7 becomes 8-15 on 16-line characters.
            s = h / 2;
            e = h - 1;
        }
    }
    vga_.crtc[CrtcReg::kCursorStart] = uint8_t(s);
    vga_.crtc[CrtcReg::kCursorEnd] = uint8_t(e);
}

void VideoBios::SetPage(int page) {
    const ModeTable* t = Table();
    // The graphics modes have page 0 alone here, text has pages 0-7. Other requests change
    // nothing.
    if (t == nullptr || (t->kind != Kind::kText && page != 0) || page > 7) return;
    mem_[bda::kActivePage] = uint8_t(page);
    uint32_t start = PageStart(page);
    mem_.SetWord(bda::kPageStart, uint16_t(start));
    // The start address counts cells in text mode, so page 1 at byte 1000h is programmed as 800h.
    uint32_t address = t->kind == Kind::kText ? start / 2 : start;
    vga_.crtc[CrtcReg::kStartAddressHigh] = uint8_t(address >> 8);
    vga_.crtc[CrtcReg::kStartAddressLow] = uint8_t(address);
    // Must follow the change of active page above, since SetCursor programs the card for the
    // active page and no other.
    SetCursor(page, CursorRow(page), CursorColumn(page));
}

// Plots a pixel by the current mode's layout and ignores points off the screen, so glyph drawing
// and scrolling need no clipping of their own.
void VideoBios::PutPixel(int x, int y, uint8_t colour) {
    const ModeTable* t = Table();
    if (t == nullptr || x < 0 || y < 0 || x >= t->width || y >= t->height) return;
    if (t->kind == Kind::kPacked) {
        // The low two bits of the linear address pick the plane and the rest the byte in it: x 5,
        // y 1 gives address 325, so plane 1, offset 324. Bit 7 is part of the colour here, not an
        // exclusive-or flag.
        uint32_t a = uint32_t(y * t->width + x);
        vga_.planes[a & 3][a & 0xFFFC] = colour;
        return;
    }
    // Eight pixels share a byte, the leftmost in bit 7: x 10, y 2 on a 640-pixel line is offset 2
    // x 80 + 1 = 161, bit 20h.
    uint32_t offset = uint32_t(y * (t->width / 8) + x / 8);
    uint8_t bit = uint8_t(0x80 >> (x & 7));
    for (int p = 0; p < 4; ++p) {
        uint8_t& byte = vga_.planes[size_t(p)][offset];
        bool on = colour & (1 << p);
        if (colour & 0x80) {  // exclusive-or drawing
            if (on) byte ^= bit;
        } else {
            byte = on ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
        }
    }
}

// The reverse of PutPixel with the same addressing. A point off the screen reads as 0, the
// background.
uint8_t VideoBios::GetPixel(int x, int y) const {
    const ModeTable* t = Table();
    if (t == nullptr || x < 0 || y < 0 || x >= t->width || y >= t->height) return 0;
    if (t->kind == Kind::kPacked) {
        uint32_t a = uint32_t(y * t->width + x);
        return vga_.planes[a & 3][a & 0xFFFC];
    }
    uint32_t offset = uint32_t(y * (t->width / 8) + x / 8);
    uint8_t bit = uint8_t(0x80 >> (x & 7));
    uint8_t colour = 0;
    // Each plane gives one bit of the colour, plane 0 the lowest.
    for (int p = 0; p < 4; ++p) {
        if (vga_.planes[size_t(p)][offset] & bit) colour |= uint8_t(1 << p);
    }
    return colour;
}

// Takes the shape from wherever interrupt 43h points, so a font a program has installed is used
// without being copied.
void VideoBios::DrawGlyph(int row, int column, uint8_t ch, uint8_t colour) {
    const int h = CharHeight();
    uint32_t font = m_.Vector(0x43);
    for (int y = 0; y < h; ++y) {
        // The offset is cut to 16 bits so that it wraps inside the font's segment as real-mode
        // addressing does. With 16-line glyphs, character 65 starts 1040 bytes in.
        uint16_t at = uint16_t(uint16_t(font) + ch * h + y);
        uint8_t dots = m_.Read8(Linear(uint16_t(font >> 16), at));
        for (int x = 0; x < 8; ++x) {
            bool on = dots & (0x80 >> x);
            // With bit 7 set the unlit dots are left alone, so the glyph lies over the picture.
            // Otherwise they are painted 0 and the whole cell is replaced.
            if (colour & 0x80) {
                if (on) PutPixel(column * 8 + x, row * h + y, colour);
            } else {
                PutPixel(column * 8 + x, row * h + y, on ? colour : 0);
            }
        }
    }
}

// The character whose glyph matches the cell's lit pixels, or 0.
uint8_t VideoBios::ReadGlyph(int row, int column) const {
    const int h = CharHeight();
    uint8_t cell[32];
    for (int y = 0; y < h; ++y) {
        uint8_t dots = 0;
        for (int x = 0; x < 8; ++x) {
            // Any colour but 0 counts as lit, so a character is recognised whatever colour it was
            // drawn in.
            if (GetPixel(column * 8 + x, row * h + y) != 0) dots |= uint8_t(0x80 >> x);
        }
        cell[y] = dots;
    }
    uint32_t font = m_.Vector(0x43);
    // Several codes may share one shape, such as a blank; the lowest code wins. Pixels that match
    // no glyph exactly give 0.
    for (int ch = 0; ch < 256; ++ch) {
        bool same = true;
        for (int y = 0; y < h && same; ++y) {
            uint16_t at = uint16_t(uint16_t(font) + ch * h + y);
            same = m_.Read8(Linear(uint16_t(font >> 16), at)) == cell[y];
        }
        if (same) return uint8_t(ch);
    }
    return 0;
}

// Repeats one character from the page's cursor without moving the cursor, as functions 09h and 0Ah
// require; callers that want it moved do so themselves.
void VideoBios::WriteChars(int page, uint8_t ch, uint8_t attribute, int count,
                           bool with_attribute) {
    const int cols = Columns(), rows = Rows();
    int row = CursorRow(page), column = CursorColumn(page);
    // Counting cells from the top of the page lets a long run pass from the end of one row to the
    // start of the next.
    int cell = row * cols + column;
    const int cells = rows * cols;
    // A count reaching beyond the last row is cut off there; nothing scrolls.
    for (int i = 0; i < count && cell < cells; ++i, ++cell) {
        if (TextMode()) {
            uint32_t o = CellOffset(page, 0, 0) + uint32_t(cell) * 2;
            vga_.planes[0][o & 0xFFFE] = ch;
            if (with_attribute) vga_.planes[1][o & 0xFFFE] = attribute;
        } else {
            DrawGlyph(cell / cols, cell % cols, ch, attribute);
        }
    }
}

// Writes to the active page and advances its cursor, wrapping and scrolling as needed. WriteString
// borrows it for control characters by making its own page active for the call.
void VideoBios::Teletype(uint8_t ch, uint8_t colour) {
    const int page = ActivePage();
    const int cols = Columns(), rows = Rows();
    // SetCursor accepts positions off the screen, so they are pulled back to the last row and
    // column before a cell is touched.
    int row = std::min(CursorRow(page), rows - 1), column = std::min(CursorColumn(page), cols - 1);
    switch (ch) {
        case 0x07:  // the bell: no sound on this machine
            return;
        case 0x08:
            // Backspace moves the cursor without erasing, and stops at the left edge instead of
            // going to the row above.
            if (column > 0) --column;
            break;
        case 0x0A:
            // A line feed keeps the column; returning to the left edge takes a separate 0Dh.
            ++row;
            break;
        case 0x0D:
            column = 0;
            break;
        default:
            if (TextMode()) {
                // Just the character is written: in text mode the cell keeps its attribute and the
                // colour argument is ignored.
                vga_.planes[0][CellOffset(page, row, column)] = ch;
            } else {
                DrawGlyph(row, column, ch, colour);
            }
            // The wrap happens as soon as the last column is filled, so a character in the bottom
            // right corner scrolls the screen at once.
            if (++column >= cols) {
                column = 0;
                ++row;
            }
            break;
    }
    if (row >= rows) {
        // The new line takes the attribute under the cursor.
        uint8_t fill = TextMode() ? vga_.planes[1][CellOffset(page, rows - 1, column)] : 0;
        int saved = ActivePage();
        mem_[bda::kActivePage] = uint8_t(page);
        Scroll(1, true, fill, 0, 0, rows - 1, cols - 1);
        mem_[bda::kActivePage] = uint8_t(saved);
        row = rows - 1;
    }
    SetCursor(page, row, column);
}

// Moves one cell between rows of the active page for Scroll; in graphics modes it copies the cell
// pixel by pixel.
void VideoBios::CopyCell(int from_row, int to_row, int column) {
    if (TextMode()) {
        const int page = ActivePage();
        uint32_t from = CellOffset(page, from_row, column), to = CellOffset(page, to_row, column);
        vga_.planes[0][to] = vga_.planes[0][from];
        vga_.planes[1][to] = vga_.planes[1][from];
        return;
    }
    const int h = CharHeight();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < 8; ++x) {
            PutPixel(column * 8 + x, to_row * h + y, GetPixel(column * 8 + x, from_row * h + y));
        }
    }
}

void VideoBios::FillCell(int row, int column, uint8_t fill) {
    if (TextMode()) {
        uint32_t o = CellOffset(ActivePage(), row, column);
        vga_.planes[0][o] = ' ';
        vga_.planes[1][o] = fill;
        return;
    }
    const int h = CharHeight();
    for (int y = 0; y < h; ++y) {
        // Bit 7 is dropped because PutPixel would take it as exclusive-or on planar modes, and the
        // old pixels would show through the fill.
        for (int x = 0; x < 8; ++x) PutPixel(column * 8 + x, row * h + y, uint8_t(fill & 0x7F));
    }
}

// Moves a window of the active page by whole rows and fills the rows uncovered. Corners are
// inclusive.
void VideoBios::Scroll(int lines, bool up, uint8_t fill, int top, int left, int bottom, int right) {
    bottom = std::min(bottom, Rows() - 1);
    right = std::min(right, Columns() - 1);
    // A window that is inverted or starts off the screen is empty.
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    // Zero is the BIOS's way to ask for the whole window to be cleared; a distance beyond the
    // window's height comes to the same.
    if (lines == 0 || lines > height) lines = height;
    for (int i = 0; i < height; ++i) {
        // Rows are visited from the edge the content moves towards, so each source is read before
        // it is overwritten. Scrolling rows 0-24 up by 1 copies 1 to 0, then 2 to 1, and ends by
        // filling row 24; going the other way would spread one row over the window.
        const int row = up ? top + i : bottom - i;
        const int source = up ? row + lines : row - lines;
        const bool moved = up ? source <= bottom : source >= top;
        for (int c = left; c <= right; ++c) {
            if (moved) {
                CopyCell(source, row, c);
            } else {
                FillCell(row, c, fill);
            }
        }
    }
}

// Draws the string at ES:BP on the page in BH, starting at the row and column in DH and DL, by
// moving that page's stored cursor along. The page need not be the one shown.
void VideoBios::WriteString(Registers& r) {
    const int page = r.bh() & 7;
    const bool with_attributes = r.al() & 2;
    const int saved_row = CursorRow(page), saved_column = CursorColumn(page);
    SetCursor(page, r.dh(), r.dl());
    uint8_t attribute = r.bl();
    uint16_t at = r.bp;
    // CX counts characters, not bytes: with attributes interleaved, a count of 3 reads 6 bytes.
    for (int i = 0; i < r.cx; ++i) {
        uint8_t ch = m_.Read8(Linear(r.es, at++));
        if (with_attributes) attribute = m_.Read8(Linear(r.es, at++));
        int row = CursorRow(page), column = CursorColumn(page);
        if (ch == 0x07 || ch == 0x08 || ch == 0x0A || ch == 0x0D) {
            // Teletype and Scroll work on the active page, so the target page is made active for
            // the call and the old number put back after it.
            uint8_t active = mem_[bda::kActivePage];
            mem_[bda::kActivePage] = uint8_t(page);
            Teletype(ch, attribute);
            mem_[bda::kActivePage] = active;
            // Teletype has already moved the cursor, so the advance below must be skipped.
            continue;
        }
        WriteChars(page, ch, attribute, 1, true);
        if (++column >= Columns()) {
            column = 0;
            // Past the last row the page scrolls by one, the new row taking the current
            // character's attribute.
            if (++row >= Rows()) {
                uint8_t active = mem_[bda::kActivePage];
                mem_[bda::kActivePage] = uint8_t(page);
                Scroll(1, true, attribute, 0, 0, Rows() - 1, Columns() - 1);
                mem_[bda::kActivePage] = active;
                row = Rows() - 1;
            }
        }
        SetCursor(page, row, column);
    }
    // Bit 0 of AL asks for the cursor to stay after the string; without it the old position
    // returns.
    if (!(r.al() & 1)) SetCursor(page, saved_row, saved_column);
}

// Works on the attribute registers and DAC entries directly. Sub-functions that return nothing
// leave the caller's registers alone, and unknown ones do so too.
void VideoBios::Palette(Registers& r) {
    auto& attr = vga_.attr;
    uint8_t& mode = attr[AttrReg::kModeControl];
    uint8_t& select = attr[AttrReg::kColourSelect];
    switch (r.al()) {
        case 0x00:
            if (r.bl() < AttrReg::kPaletteCount || r.bl() == AttrReg::kOverscan)
                attr[r.bl()] = r.bh();
            break;
        case 0x01:
            attr[AttrReg::kOverscan] = r.bh();
            break;
        case 0x02:
            // The table is 17 bytes long: the 16 palette registers, then the overscan colour.
            for (int i = 0; i < 17; ++i) {
                uint8_t v = m_.Read8(Linear(r.es, uint16_t(r.dx + i)));
                attr[i < 16 ? size_t(i) : AttrReg::kOverscan] = v;
            }
            break;
        case 0x03:
            if (r.bl() == 0) {
                // Blinking is recorded twice, in the card's register and in the data area's copy
                // of the mode control value; both must change together.
                attr[AttrReg::kModeControl] &= uint8_t(~AttrReg::kModeBlink);
                mem_[bda::kModeControl] &= uint8_t(~0x20);
            } else if (r.bl() == 1) {
                attr[AttrReg::kModeControl] |= AttrReg::kModeBlink;
                mem_[bda::kModeControl] |= 0x20;
            }
            break;
        case 0x07:
            if (r.bl() < AttrReg::kCount) r.set_bh(attr[r.bl()]);
            break;
        case 0x08:
            r.set_bh(attr[AttrReg::kOverscan]);
            break;
        case 0x09:
            for (int i = 0; i < 17; ++i) {
                m_.Write8(Linear(r.es, uint16_t(r.dx + i)),
                          attr[i < 16 ? size_t(i) : AttrReg::kOverscan]);
            }
            break;
        case 0x10:
            vga_.dac[r.bl()] = {uint8_t(r.dh() & 0x3F), uint8_t(r.ch() & 0x3F),
                                uint8_t(r.cl() & 0x3F)};
            break;
        case 0x12:
            // CX entries from BX on, cut off at entry 255: a start of 250 with a count of 10 loads
            // 6. Components are 6 bits wide, so the upper two are masked off.
            for (int i = 0; i < r.cx && r.bx + i < 256; ++i) {
                for (int c = 0; c < 3; ++c) {
                    uint8_t v = m_.Read8(Linear(r.es, uint16_t(r.dx + i * 3 + c)));
                    vga_.dac[size_t(r.bx + i)][size_t(c)] = v & 0x3F;
                }
            }
            break;
        case 0x13:
            if (r.bl() == 0) {
                // Bit 7 of the mode control chooses how the DAC is divided: clear gives 4 blocks
                // of 64 colours, set gives 16 blocks of 16.
                mode = uint8_t((mode & ~AttrReg::kModePaletteBits54) | ((r.bh() & 1) << 7));
            } else if (r.bl() == 1) {
                // With 16 blocks the block number fills the low four bits; with 4 blocks it
                // belongs in bits 2-3, so block 2 is stored as 08h. The paging mode must therefore
                // be chosen before the block.
                select = (mode & AttrReg::kModePaletteBits54) ? uint8_t(r.bh() & 0x0F)
                                                              : uint8_t((r.bh() & 3) << 2);
            }
            break;
        case 0x15: {
            const auto& e = vga_.dac[r.bl()];
            r.set_dh(e[0]);
            r.set_ch(e[1]);
            r.set_cl(e[2]);
            break;
        }
        case 0x17:
            for (int i = 0; i < r.cx && r.bx + i < 256; ++i) {
                for (int c = 0; c < 3; ++c) {
                    m_.Write8(Linear(r.es, uint16_t(r.dx + i * 3 + c)),
                              vga_.dac[size_t(r.bx + i)][size_t(c)]);
                }
            }
            break;
        case 0x18:
            vga_.dac_mask = r.bl();
            break;
        case 0x19:
            r.set_bl(vga_.dac_mask);
            break;
        case 0x1A:
            // Undoes the packing of sub-function 13h, so the block comes back as the number the
            // program gave.
            r.set_bl(uint8_t(mode >> 7));
            r.set_bh((mode & AttrReg::kModePaletteBits54) ? uint8_t(select & 0x0F)
                                                          : uint8_t((select >> 2) & 3));
            break;
        case 0x1B:  // sum to grey shades, weighting red 30%, green 59%, blue 11%
            for (int i = 0; i < r.cx && r.bx + i < 256; ++i) {
                auto& e = vga_.dac[size_t(r.bx + i)];
                // The weights add up to 100, so white stays 63, and the 50 rounds to nearest:
                // brown (42,21,0) gives (1260 + 1239 + 50) / 100 = 25.
                uint8_t g = uint8_t(std::min(63, (e[0] * 30 + e[1] * 59 + e[2] * 11 + 50) / 100));
                e = {g, g, g};
            }
            break;
        default:
            break;
    }
    // Each sub-function ends here, so the palette is handed back to the display even if a program
    // had cleared that bit before calling.
    vga_.attr_index |= AttrReg::kPaletteSource;
}

// Copies glyphs packed `height` bytes apart into the 32-byte slots of plane 2. Row 3 of character
// 65 in an 8x14 font comes from byte 65 x 14 + 3 = 913 and goes to 65 x 32 + 3 = 2083 of the
// block.
void VideoBios::LoadFont(uint32_t source, int count, int first, int block, int height) {
    const uint32_t base = Vga::FontBlockOffset(block & 7);
    const int rows = std::min(height, 32);
    // Characters past 255 are dropped, so a large count cannot run into the next block.
    for (int i = 0; i < count && first + i < 256; ++i) {
        for (int y = 0; y < rows; ++y) {
            uint32_t from = source + uint32_t(i * height + y);
            vga_.planes[2][base + uint32_t(first + i) * 32 + uint32_t(y)] = m_.Read8(from);
        }
    }
}

// After loading a font with recalculation: the character rows that fit the mode's scan
// lines, the CRT controller's character height, cursor and display end to match.
void VideoBios::SetCharHeight(int height) {
    height = std::clamp(height, 1, 32);
    static constexpr int kBySync[4] = {400, 400, 350, 480};
    // The top two bits of the miscellaneous output register are the sync polarities, which tell a
    // VGA monitor the line count: mode 3's 67h gives index 1, hence 400 lines.
    const int lines = kBySync[vga_.misc_output >> 6];
    // Whole rows only: 400 lines hold 50 rows of 8, or 28 rows of 14 with 8 lines left over.
    const int rows = std::max(1, lines / height);
    auto& c = vga_.crtc;
    // The register's upper bits have other uses and are kept. The field holds the height less one.
    c[CrtcReg::kMaxScanLine] =
        uint8_t((c[CrtcReg::kMaxScanLine] & ~CrtcReg::kMaxScanMask) | (height - 1));
    const int cursor_start = std::max(0, height > 8 ? height - 3 : height - 2);
    const int cursor_end = std::max(0, height > 8 ? height - 2 : height - 1);
    c[CrtcReg::kCursorStart] =
        uint8_t((c[CrtcReg::kCursorStart] & ~CrtcReg::kCursorLineMask) | cursor_start);
    c[CrtcReg::kCursorEnd] =
        uint8_t((c[CrtcReg::kCursorEnd] & ~CrtcReg::kCursorLineMask) | cursor_end);
    const int end = rows * height - 1;
    c[CrtcReg::kVerticalDisplayEnd] = uint8_t(end);
    constexpr uint8_t kEndBits = CrtcReg::kOverflowDisplayEnd8 | CrtcReg::kOverflowDisplayEnd9;
    c[CrtcReg::kOverflow] =
        uint8_t((c[CrtcReg::kOverflow] & ~kEndBits) | ((end >> 7) & 0x02) | ((end >> 3) & 0x40));
    // Teletype, Scroll and the cell addressing take their geometry from these fields, so they must
    // follow the registers.
    mem_[bda::kRowsMinusOne] = uint8_t(rows - 1);
    mem_.SetWord(bda::kCharHeight, uint16_t(height));
    mem_.SetWord(bda::kPageSize, RoundPageSize(rows * Columns() * 2));
}

void VideoBios::Fonts(Registers& r) {
    const uint8_t function = r.al();
    switch (function) {
        case 0x00:
        case 0x10:
            // In graphics modes plane 2 holds pixels, and loading glyphs would draw over the
            // picture.
            if (!TextMode()) return;
            LoadFont(Linear(r.es, r.bp), r.cx, r.dx, r.bl(), r.bh());
            // The 1xh forms also refit the screen to the new height; the 0xh forms change the
            // shapes and leave the rows as they are. A height of 0 is not passed on, as it would
            // be clamped to 1-line characters.
            if (function == 0x10 && r.bh() != 0) SetCharHeight(r.bh());
            return;
        case 0x01:
        case 0x02:
        case 0x04:
        case 0x11:
        case 0x12:
        case 0x14: {
            if (!TextMode()) return;
            // The low digit chooses the ROM font: 1 is 8x14, 2 is 8x8 and 4 is 8x16.
            const int height = (function & 0x0F) == 1 ? 14 : (function & 0x0F) == 2 ? 8 : 16;
            LoadRomFont(height, r.bl());
            if (function & 0x10) SetCharHeight(height);
            return;
        }
        case 0x03:
            vga_.seq[SeqReg::kCharMapSelect] = r.bl();
            return;
        case 0x20:
            m_.SetVector(0x1F, uint32_t(r.es) << 16 | r.bp);
            return;
        case 0x21:
        case 0x22:
        case 0x23:
        case 0x24: {
            int height = function == 0x21   ? r.cx
                         : function == 0x22 ? 14
                         : function == 0x23 ? 8
                                            : 16;
            uint32_t font = function == 0x21
                                ? (uint32_t(r.es) << 16 | r.bp)
                                : (uint32_t(kVideoBiosSegment) << 16 | FontAddress(height));
            // Sub-function 21h takes the height from CX, and a zero there would divide by zero in
            // the row count below.
            height = std::clamp(height, 1, 32);
            const ModeTable* t = Table();
            int screen = t != nullptr && t->kind != Kind::kText ? t->height : 400;
            static constexpr int kRowsBySelector[4] = {0, 14, 25, 43};
            // BL of 0 takes the rows from DL, 1-3 stand for 14, 25 and 43, and higher values fit
            // as many as the screen holds. The table's first entry is just a placeholder for index
            // 0.
            int rows = r.bl() == 0   ? r.dl()
                       : r.bl() <= 3 ? kRowsBySelector[r.bl()]
                                     : screen / height;
            if (rows == 0) rows = screen / height;
            // Nothing is copied for graphics modes: the vector and the height are all DrawGlyph
            // needs, so the font must stay in the program's memory while in use.
            m_.SetVector(0x43, font);
            mem_.SetWord(bda::kCharHeight, uint16_t(height));
            mem_[bda::kRowsMinusOne] = uint8_t(std::clamp(rows, 1, 128) - 1);
            return;
        }
        case 0x30: {
            // Starts as the caller's own ES:BP, so an unknown selector in BH leaves the pointer
            // unchanged.
            uint32_t pointer = r.es * 0x10000u | r.bp;
            switch (r.bh()) {
                case 0:
                    pointer = m_.Vector(0x1F);
                    break;
                case 1:
                    pointer = m_.Vector(0x43);
                    break;
                case 2:
                    pointer = uint32_t(kVideoBiosSegment) << 16 | kFont8x14At;
                    break;
                case 3:
                    pointer = uint32_t(kVideoBiosSegment) << 16 | kFont8x8At;
                    break;
                case 4:
                    pointer = uint32_t(kVideoBiosSegment) << 16 | uint16_t(kFont8x8At + 128 * 8);
                    break;
                case 5:
                case 7:
                    pointer = uint32_t(kVideoBiosSegment) << 16 | kNineDotFixupsAt;
                    break;
                case 6:
                    pointer = uint32_t(kVideoBiosSegment) << 16 | kFont8x16At;
                    break;
                default:
                    break;
            }
            r.es = uint16_t(pointer >> 16);
            r.bp = uint16_t(pointer);
            // Height and last row describe the current screen, not the font asked for: asking for
            // the 8x8 font in mode 3 still returns 16 in CX.
            r.cx = uint16_t(CharHeight());
            r.set_dl(uint8_t(Rows() - 1));
            return;
        }
        default:
            return;
    }
}

// Function 1Bh: the functionality and state table, 64 bytes at ES:DI.
void VideoBios::StateInfo(Registers& r) {
    // Starts at zero, so fields not set below read as 0.
    uint8_t info[64] = {};
    // A far pointer to the functionality table PowerOn placed, offset first and low bytes first.
    info[0] = uint8_t(kFunctionalityAt);
    info[1] = uint8_t(kFunctionalityAt >> 8);
    info[2] = uint8_t(kVideoBiosSegment);
    info[3] = uint8_t(kVideoBiosSegment >> 8);
    // The 30 bytes from 0040:0049 on, mode number to colour palette byte, are copied as they
    // stand.
    for (uint32_t i = 0; i < 30; ++i) info[4 + i] = mem_[bda::kVideoMode + i];
    info[0x22] = uint8_t(Rows());
    info[0x23] = uint8_t(CharHeight());
    info[0x25] = 0x08;  // VGA with colour display
    const ModeTable* t = Table();
    const bool packed = t != nullptr && t->kind == Kind::kPacked;
    info[0x27] = packed ? 0x00 : 0x10;  // colours: 16, or 256 (0100h)
    info[0x28] = packed ? 0x01 : 0x00;
    info[0x29] = TextMode() ? 8 : 1;
    const int lines = vga_.DisplayedLines();
    // The scan-line code: 0 for 200, 1 for 350, 2 for 400, 3 for 480.
    info[0x2A] = lines <= 200 ? 0 : lines <= 350 ? 1 : lines <= 400 ? 2 : 3;
    info[0x2D] = (vga_.attr[AttrReg::kModeControl] & AttrReg::kModeBlink) ? 0x20 : 0x00;
    info[0x31] = 0x03;  // 256 KB of video memory
    for (uint32_t i = 0; i < 64; ++i) m_.Write8(Linear(r.es, uint16_t(r.di + i)), info[i]);
    // Function number in AL tells the caller the service exists.
    r.set_al(0x1B);
}

// Chooses the service by AH, with arguments and results in the caller's registers. A service that
// returns nothing leaves them as they were.
void VideoBios::Dispatch(Registers& r) {
    const int page = r.bh() & 7;
    switch (r.ah()) {
        case 0x00:
            // Bit 7 of AL is not part of the mode: 83h sets mode 3 and keeps video memory.
            SetMode(r.al() & 0x7F, !(r.al() & 0x80));
            return;
        case 0x01:
            SetCursorShape(r.ch(), r.cl());
            return;
        case 0x02:
            SetCursor(page, r.dh(), r.dl());
            return;
        case 0x03:
            r.set_dh(uint8_t(CursorRow(page)));
            r.set_dl(uint8_t(CursorColumn(page)));
            r.cx = mem_.Word(bda::kCursorShape);
            return;
        case 0x05:
            SetPage(r.al());
            return;
        case 0x06:
        case 0x07:
            Scroll(r.al(), r.ah() == 0x06, r.bh(), r.ch(), r.cl(), r.dh(), r.dl());
            return;
        case 0x08: {
            if (TextMode()) {
                uint32_t o = CellOffset(page, CursorRow(page), CursorColumn(page));
                r.set_al(vga_.planes[0][o]);
                r.set_ah(vga_.planes[1][o]);
            } else {
                // Graphics modes have one page and no stored characters, so the glyph is
                // recognised from the pixels at page 0's cursor.
                r.set_al(ReadGlyph(CursorRow(0), CursorColumn(0)));
                r.set_ah(0);
            }
            return;
        }
        case 0x09:
        case 0x0A:
            // Function 0Ah leaves text attributes alone. In graphics modes BL is the drawing
            // colour, so both functions use it, and the page is forced to 0.
            WriteChars(TextMode() ? page : 0, r.al(), r.bl(), r.cx, r.ah() == 0x09 || !TextMode());
            return;
        case 0x0E:
            Teletype(r.al(), r.bl());
            return;
        case 0x0F:
            // After a mode set that kept memory, mode 3 reads back as 83h.
            r.set_al(uint8_t(Mode() | (mem_[kVideoControl] & 0x80)));
            r.set_ah(uint8_t(Columns()));
            r.set_bh(uint8_t(ActivePage()));
            return;
        case 0x10:
            Palette(r);
            return;
        case 0x11:
            Fonts(r);
            return;
        case 0x12:
            if (r.bl() == 0x10) {  // EGA information: colour, 256 KB, feature bits, switches
                r.set_bh(0x00);
                r.set_bl(0x03);
                r.set_ch(0x00);
                r.set_cl(0x09);
            }
            return;
        case 0x13:
            WriteString(r);
            return;
        case 0x1A:
            // AL of 1, which would set the display combination, is acknowledged but changes
            // nothing. The 1Ah in AL is how programs recognise a VGA BIOS.
            if (r.al() <= 1) {
                if (r.al() == 0) r.bx = 0x0008;  // VGA with analogue colour display, no second
                r.set_al(0x1A);
            }
            return;
        case 0x1B:
            if (r.bx == 0) StateInfo(r);
            return;
        case 0x4F:
            VesaBios(vga_, m_, r);
            return;
        default:  // not a service of this BIOS: registers come back unchanged
            return;
    }
}

}  // namespace

void Vga::BiosVideo(Registers& regs) {
    NotePictureChange();  // the BIOS writes the card's memory and registers directly
    VideoBios(*this, machine_).Dispatch(regs);
}

// Sets a mode for callers inside the machine, by the same path as function 00h but with the clear
// flag given outright instead of in bit 7.
void Vga::SetMode(uint8_t mode, bool clear) {
    NotePictureChange();
    VideoBios(*this, machine_).SetMode(mode, clear);
}

void Vga::PowerOn() {
    VideoBios(*this, machine_).PowerOn();
}

}  // namespace pc
