#include "render/render_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "browser/config.h"
#include "browser/filelist.h"
#include "browser/sauce.h"
#include "decode/anim.h"
#include "decode/ansi.h"
#include "decode/bin.h"
#include "decode/canvas.h"
#include "decode/scene.h"
#include "decode/zmr.h"
#include "graphics/gif.h"
#include "graphics/rip.h"
#include "kits/svga/picture.h"
#include "kits/svga/svgakit.h"
#include "machine/dos.h"
#include "machine/drives.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/vga.h"
#include "runtime/io.h"
#include "runtime/stdlib.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "store/look.h"
#include "store/memory.h"
#include "store/reader.h"
#include "textview/input.h"
#include "textview/textscreen.h"

namespace render {

namespace {

constexpr uint32_t kTextMemory = 0xB8000;
constexpr int kAnimColumns = 80, kAnimRows = 25;
// Cells the ANSI cursor may leave above drawn ones: rows past the reported length are
// looked at until this many blank ones follow the last drawn.
constexpr int kBlankRowsToEnd = 50;
// A view's picture is taken once the screen has stood still this many frames, or after two
// minutes of the machine's time whatever it shows.
constexpr int kStillFrames = 5;
constexpr uint64_t kMaxViewFrames = 70 * 120;
// An animation's screens kept at most: ten minutes of frames; later ones change the last.
constexpr size_t kMaxAnimationFrames = 70 * 600;

// The modern reading's look from a SAUCE record of a character or binary-text file: the
// font its font name asks for (8x16 or 8x8, the only ones the card has; 0 for any other
// name), the letter-spacing flag's cell width and the iCE flag.
struct SauceLook {
    int lines = 0;  // 25 (8x16) or 50 (8x8); 0: the renderer's own
    int cell_width = 0;
    bool bright_backgrounds = false;
};

SauceLook LookFromSauce(const SauceBlock& record) {
    constexpr uint8_t kCharacter = 1, kBinaryText = 5;
    SauceLook look;
    if (record.DataType != kCharacter && record.DataType != kBinaryText) return look;
    look.bright_backgrounds = (record.TFlags & 0x01) != 0;
    const int spacing = (record.TFlags >> 1) & 0x03;
    look.cell_width = spacing == 1 ? 8 : spacing == 2 ? 9 : 0;
    std::string font(record.TInfoS, strnlen(record.TInfoS, sizeof record.TInfoS));
    while (!font.empty() && font.back() == ' ') font.pop_back();
    // The card's ROM fonts are code page 437's: a name with another code page is not ours.
    if (font.size() > 4 && font.compare(font.size() - 4, 4, " 437") == 0) {
        font.resize(font.size() - 4);
    }
    if (font == "IBM VGA") look.lines = 25;
    if (font == "IBM VGA50" || font == "IBM EGA43") look.lines = 50;
    return look;
}

bool BlankLine(const ScreenCell* cells, int columns) {
    for (int i = 0; i < columns; ++i) {
        if (cells[i].character != 0 || cells[i].attribute != 0) return false;
    }
    return true;
}

// The font and the 16 colours the card shows text with now.
void TakeLook(pc::Vga& vga, CellPicture* picture) {
    picture->font_height = (vga.crtc[9] & 0x1F) + 1;
    const uint8_t map = vga.seq[3];
    const uint32_t block = pc::Vga::FontBlockOffset(((map >> 2) & 4) | (map & 3));
    picture->font.resize(size_t(256) * size_t(picture->font_height));
    for (int g = 0; g < 256; ++g) {
        for (int s = 0; s < picture->font_height; ++s) {
            picture->font[size_t(g * picture->font_height + s)] =
                vga.planes[2][(block + uint32_t(g) * 32 + uint32_t(s)) & 0xFFFF];
        }
    }
    const uint8_t mode_control = vga.attr[0x10];
    for (int i = 0; i < 16; ++i) {
        uint8_t p = vga.attr[size_t(i & vga.attr[0x12] & 0x0F)];
        uint8_t index = (mode_control & 0x80) ? uint8_t((p & 0x0F) | ((vga.attr[0x14] & 0x03) << 4))
                                              : uint8_t(p & 0x3F);
        index |= uint8_t((vga.attr[0x14] & 0x0C) << 4);
        const auto& entry = vga.dac[size_t(index & vga.dac_mask)];
        for (int k = 0; k < 3; ++k) {
            uint8_t v = entry[size_t(k)] & 0x3F;
            picture->palette[size_t(i)][size_t(k)] = uint8_t((v << 2) | (v >> 4));
        }
    }
    picture->eight_dots_only = (vga.seq[1] & 0x01) != 0;
}

// The store's picture: PictureColumns cells of each line up to the last drawn one.
void TakeStore(CellPicture* picture) {
    const int columns = std::max<int>(PictureColumns, 0);
    const int32_t limit = LineLimit;
    int32_t lines = std::clamp<int32_t>(PictureLength + 1, 0, limit);
    for (int32_t n = lines, blank = 0; n < limit && blank < kBlankRowsToEnd; ++n) {
        const ScreenCell* cells = LS_Line(n);
        if (cells == nullptr) break;
        if (BlankLine(cells, columns)) {
            ++blank;
        } else {
            blank = 0;
            lines = n + 1;
        }
    }
    lines = std::max<int32_t>(lines, 1);
    picture->columns = columns;
    picture->lines = int(lines);
    picture->cells.assign(size_t(columns) * size_t(lines), ScreenCell{0, 0});
    for (int32_t n = 0; n < lines; ++n) {
        const ScreenCell* cells = LS_Line(n);
        if (cells != nullptr) {
            std::memcpy(&picture->cells[size_t(n) * size_t(columns)], cells,
                        size_t(columns) * sizeof(ScreenCell));
        }
    }
}

// A BIN file without a SAUCE width is one long run of cells: laid out again in rows of
// `columns`, trailing blank rows dropped.
void Rewrap(CellPicture* picture, int columns) {
    std::vector<ScreenCell> cells = std::move(picture->cells);
    size_t used = cells.size();
    while (used > 0 && cells[used - 1].character == 0 && cells[used - 1].attribute == 0) --used;
    size_t lines = std::max<size_t>(1, (used + size_t(columns) - 1) / size_t(columns));
    cells.resize(lines * size_t(columns), ScreenCell{0, 0});
    picture->cells = std::move(cells);
    picture->columns = columns;
    picture->lines = int(lines);
}

// The picture's own look over the card's: its font at its own height, its colours, its
// background rule, and the exact colours of a 24-bit picture.
void TakeOwnLook(CellPicture* picture) {
    const int height = LOOK_FontHeight();
    if (height > 0) {
        picture->font_height = height;
        picture->font.assign(size_t(LOOK_GlyphCount()) * size_t(height), 0);
        for (int g = 0; g < LOOK_GlyphCount(); ++g) {
            std::memcpy(&picture->font[size_t(g) * size_t(height)], LOOK_Glyph(g), size_t(height));
        }
        picture->eight_dots_only = true;
    }
    const uint8_t* colours = LOOK_TextColours();
    for (int i = 0; i < 16; ++i) {
        for (int k = 0; k < 3; ++k) {
            const uint8_t v = colours[i * 3 + k];
            picture->palette[size_t(i)][size_t(k)] = uint8_t((v << 2) | (v >> 4));
        }
    }
    // The modern reading may have set it already from the SAUCE iCE flag.
    picture->bright_backgrounds = picture->bright_backgrounds || LOOK_BrightBackgrounds();
    if (!LOOK_HasColours()) return;
    // Cells the picture never gave exact colours keep their text colours, as entries too.
    const size_t count = size_t(picture->columns) * size_t(picture->lines);
    picture->cell_colours.assign(count, {0, 0});
    for (size_t i = 0; i < count; ++i) {
        const int32_t x = int32_t(i % size_t(picture->columns)),
                      y = int32_t(i / size_t(picture->columns));
        uint8_t fg = 0, bg = 0;
        if (!LOOK_CellColours(x, y, &fg, &bg)) {
            const uint8_t at = picture->cells[i].attribute;
            const auto& f = picture->palette[at & 0x0F];
            const auto& b = picture->palette[picture->bright_backgrounds ? at >> 4 : (at >> 4) & 7];
            LOOK_SetColours(x, y, uint32_t(f[0] << 16 | f[1] << 8 | f[2]),
                            uint32_t(b[0] << 16 | b[1] << 8 | b[2]));
            LOOK_CellColours(x, y, &fg, &bg);
        }
        picture->cell_colours[i] = {fg, bg};
    }
    picture->true_palette.resize(size_t(LOOK_TrueColourCount()));
    for (int e = 0; e < LOOK_TrueColourCount(); ++e) {
        const uint32_t rgb = LOOK_TrueColour(e);
        picture->true_palette[size_t(e)] = {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)};
    }
}

}  // namespace

RenderSession::RenderSession(const DecodeSettings& settings) : settings_(settings) {
    // The renderer's machine starts no programs: it needs no DOS names for the host's shell
    // and search path, which take listing the directories they lie in.
    pc::Profile profile;
    profile.host_search_path = false;
    machine_ = std::make_unique<pc::Machine>(profile, &capture_);
    pc::SetCurrent(machine_.get());
    I_ResetModules();
    SAUCEDetect = settings.sauce ? 1 : 0;
    AnsiReading = settings.reading;
    // Kolbrin learns these types from description files or its configuration; files given
    // by name to the renderer have their types by extension.
    for (const ExtensionEntry& entry :
         {ExtensionEntry{"ANM", FT_ANIM}, ExtensionEntry{"ZMR", FT_ZMR},
          ExtensionEntry{"RIP", FT_RIP}}) {
        if (ExtensionCount < kExtensionTableSize) ExtensionTable[ExtensionCount++] = entry;
    }
    I_InitMem();
    RD_Quiet = 1;  // no "Percent Read" box: nobody watches
}

void RenderSession::ViewCapture::Arm() {
    armed_ = true;
    taken_ = false;
    still_frames_ = 0;
    frames_ = 0;
    frame_ = pc::Frame{};
}

void RenderSession::ViewCapture::StartRecording(pc::Machine& machine) {
    if (recording_ == nullptr) return;
    recording_->clear();
    recording_start_ns_ = machine.Now();
}

void RenderSession::ViewCapture::Snap(pc::Machine& machine) {
    if (recording_ == nullptr) return;
    // The text the card shows, read from its planes (characters in plane 0, attributes in
    // plane 1): reading through the bus would charge the machine's clock.
    const pc::Vga& vga = machine.vga();
    std::vector<ScreenCell> cells(size_t(kAnimColumns) * kAnimRows);
    for (size_t i = 0; i < cells.size(); ++i) {
        cells[i] = {vga.planes[0][2 * i], vga.planes[1][2 * i]};
    }
    if (!recording_->empty() && recording_->size() < kMaxAnimationFrames) {
        const std::vector<ScreenCell>& last = recording_->back().cells;
        if (std::memcmp(last.data(), cells.data(), cells.size() * sizeof(ScreenCell)) == 0) return;
    } else if (recording_->size() >= kMaxAnimationFrames) {
        recording_->back().cells = std::move(cells);  // the end still shows
        return;
    }
    recording_->push_back({machine.Now() - recording_start_ns_, std::move(cells)});
}

void RenderSession::ViewCapture::OnFrame(pc::Machine& machine) {
    if (recording_ != nullptr && machine.vga().InTextMode()) Snap(machine);
    if (!armed_) return;
    ++frames_;
    bool done = frames_ >= kMaxViewFrames;
    if (!machine.vga().InTextMode()) {
        machine.vga().ScanOut(scan_);
        if (scan_.width == frame_.width && scan_.height == frame_.height &&
            scan_.pixels == frame_.pixels) {
            done = done || ++still_frames_ >= kStillFrames;
        } else {
            still_frames_ = 0;
            std::swap(frame_, scan_);
        }
    }
    if (!done) return;
    taken_ = frame_.width > 0;
    armed_ = false;
    machine.keyboard().Press(pc::Key::Esc);
}

bool RenderSession::DecodeView(uint8_t type, const std::string& dos_path, CellPicture* picture,
                               std::string* error) {
    machine_->keyboard().ReleaseAll();
    IN_FlushKeys();
    // The picture's place on the screen: a GIF is centred in the smallest mode that holds it.
    int x = 0, y = 0, w = 0, h = 0;
    if (type == FT_GIF) {
        int16_t gif_w = 0, gif_h = 0, colours = 0;
        uint8_t palette[768];
        GifPlacement place{};
        svgakit::Detect();
        if (svgakit::GifInfo(dos_path.c_str(), &gif_w, &gif_h, &colours, palette) == 0) {
            *error = "is not a GIF picture that Kolbrin can show";
            return false;
        }
        // Bigger than the largest mode: written as the viewer shows it, reduced to fit.
        if (!GIF_ChooseMode(uint16_t(gif_w), uint16_t(gif_h), &place)) {
            return ReducedPicture(dos_path, picture, error);
        }
        x = place.x;
        y = place.y;
        w = gif_w;
        h = gif_h;
    }
    capture_.Arm();
    if (type == FT_GIF) {
        GIF_View(dos_path.c_str());
    } else {
        RIP_View(dos_path.c_str());
    }
    capture_.Disarm();
    machine_->keyboard().ReleaseAll();
    IN_FlushKeys();
    if (!capture_.taken()) {
        *error = "shows no picture";
        return false;
    }
    const pc::Frame& frame = capture_.frame();
    if (type != FT_GIF) {
        w = frame.width;
        h = frame.height;
    }
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > frame.width || y + h > frame.height) {
        *error = "shows no picture";
        return false;
    }
    // The colours shown, as a palette: a 16- or 256-colour mode has no more.
    std::unordered_map<uint32_t, uint8_t> index_of;
    picture->pixel_palette.clear();
    picture->pixels.resize(size_t(w) * size_t(h));
    for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
            const uint32_t rgb = frame.At(x + column, y + row);
            auto found = index_of.find(rgb);
            uint8_t index;
            if (found != index_of.end()) {
                index = found->second;
            } else if (picture->pixel_palette.size() < 256) {
                index = uint8_t(picture->pixel_palette.size());
                index_of.emplace(rgb, index);
                picture->pixel_palette.push_back(
                    {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
            } else {
                index = 0;  // cannot happen in the card's modes
            }
            picture->pixels[size_t(row) * size_t(w) + size_t(column)] = index;
        }
    }
    picture->pixel_width = w;
    picture->pixel_height = h;
    picture->columns = picture->lines = 0;
    picture->cells.clear();
    return true;
}

bool RenderSession::ReducedPicture(const std::string& dos_path, CellPicture* picture,
                                   std::string* error) {
    svgakit::IndexedPicture shown;
    std::string why;
    if (!svgakit::LoadPicture(dos_path.c_str(), 1024, 768, &shown, &why)) {
        *error = "is not a GIF picture that Kolbrin can show (" + why + ")";
        return false;
    }
    picture->pixel_palette.clear();
    for (int i = 0; i < 256; ++i) {
        picture->pixel_palette.push_back(
            {shown.palette[3 * i], shown.palette[3 * i + 1], shown.palette[3 * i + 2]});
    }
    picture->pixels = shown.pixels;
    picture->pixel_width = shown.width;
    picture->pixel_height = shown.height;
    picture->columns = picture->lines = 0;
    picture->cells.clear();
    return true;
}

// What a fresh run would have before its first picture: the decoders do not all clear what
// the last picture left (a BIN is loaded over the store's old lines), so each file starts
// from a cleared store, reader, scroll position, SAUCE record and keyboard.
void RenderSession::StartPicture() {
    machine_->keyboard().ReleaseAll();
    IN_FlushKeys();
    LS_Clear();
    RD_AtEnd = 0;
    TXT_FineScroll(0);
    DIR_ResetSauce();
    PictureLength = 0;
    ANIM_Reset();
    LOOK_Reset();
}

RenderSession::~RenderSession() {
    RD_Release();
    I_DeInit();
    I_ResetModules();
    pc::SetCurrent(nullptr);
}

bool RenderSession::Decode(const std::string& host_path, CellPicture* picture, std::string* error) {
    struct stat st {};
    if (::stat(host_path.c_str(), &st) != 0) {
        *error = "no such file or directory";
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        *error = "is a directory (-r renders what it holds)";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = "not a file";
        return false;
    }
    if (::access(host_path.c_str(), R_OK) != 0) {
        *error = "cannot be read";
        return false;
    }
    std::error_code ec;
    std::string absolute = std::filesystem::absolute(host_path, ec).string();
    std::optional<std::string> dos = machine_->dos().drives().DosPathOf(absolute);
    if (!dos) {
        *error = "cannot be reached as a DOS file";
        return false;
    }
    machine_->dos().console_output.clear();
    *picture = CellPicture{};
    StartPicture();
    size_t cut = dos->rfind('\\');
    std::string name = dos->substr(cut + 1);
    uint8_t type = DIR_TypeOfFile(name.c_str());
    int lines = settings_.lines;
    if (DIR_ReadSauce(dos->c_str()) != 0) {
        type = DIR_TypeFromSauce();
        const SauceBlock& r = SauceRecord;
        picture->sauce_title.assign(r.Title, sizeof r.Title);
        picture->sauce_author.assign(r.Author, sizeof r.Author);
        picture->sauce_group.assign(r.Group, sizeof r.Group);
        picture->sauce_date.assign(r.Date, sizeof r.Date);
        if (settings_.reading == kAnsiReadingModern && (type == FT_ANSI || type == FT_BIN)) {
            const SauceLook look = LookFromSauce(SauceRecord);
            if (look.lines != 0) lines = look.lines;
            picture->sauce_cell_width = look.cell_width;
            if (look.bright_backgrounds) picture->bright_backgrounds = true;
        }
    }

    TXT_SetTextMode(int16_t(lines == 50 ? 50 : 25));
    switch (type) {
        case FT_ANSI:
            ANSI_LoadPicture(dos->c_str());  // -1 is also a picture ending on its first row
            break;
        case FT_BIN: {
            // A BIN file shorter than three rows, an empty one too, is a blank picture as
            // other short files are: its negative length is no failure, only an open is.
            const int handle = rt::open(dos->c_str(), rt::kOpenRead | rt::kOpenBinary);
            if (handle < 0) {
                *error = "cannot be read";
                return false;
            }
            rt::close(handle);
            BIN_Load(dos->c_str());
            const bool sauce_width = SAUCEDetect != 0 && DIR_ReadSauce(dos->c_str()) != 0;
            TakeLook(machine_->vga(), picture);
            TakeStore(picture);
            if (PictureCut && PictureColumns > 0) {
                const long bytes = DIR_PictureBytes(dos->c_str());
                const long row = 2L * PictureColumns;
                picture->cut_after = PictureCutAt;
                picture->file_lines =
                    int32_t(std::max<long>(PictureCutAt, (bytes + row - 1) / row));
            }
            if (!sauce_width && settings_.bin_columns > 0) Rewrap(picture, settings_.bin_columns);
            return true;
        }
        case FT_ZMR:
            if (ZMR_Load(dos->c_str()) < 0) {
                *error = "cannot be read";
                return false;
            }
            break;
        case FT_ANIM: {
            ANIM_Reset();
            if (capture_.recording()) {
                // Played as the viewer plays it, asking the keyboard after every byte: the
                // screens keep the viewer's pace.
                capture_.StartRecording(*machine_);
                ANIM_Play(dos->c_str());
                capture_.Snap(*machine_);  // the screen it ends on
            } else {
                ANIM_PlayToEnd(dos->c_str());
            }
            TakeLook(machine_->vga(), picture);
            picture->columns = kAnimColumns;
            picture->lines = kAnimRows;
            picture->cells.resize(size_t(kAnimColumns) * kAnimRows);
            for (size_t i = 0; i < picture->cells.size(); ++i) {
                picture->cells[i] = {machine_->Read8(kTextMemory + uint32_t(2 * i)),
                                     machine_->Read8(kTextMemory + uint32_t(2 * i + 1))};
            }
            return true;
        }
        case FT_GIF:
        case FT_RIP:
            return DecodeView(type, *dos, picture, error);
        case FT_XBIN:
        case FT_ADF:
        case FT_IDF:
        case FT_PCBOARD:
        case FT_AVATAR:
        case FT_TUNDRA:
            if (SCENE_Load(type, dos->c_str()) < 0 && PictureLength < 0 &&
                DIR_PictureBytes(dos->c_str()) < 0) {
                *error = "cannot be read";
                return false;
            }
            TakeLook(machine_->vga(), picture);
            TakeStore(picture);
            TakeOwnLook(picture);
            if (PictureCut) {
                picture->cut_after = PictureCutAt;
                // An XBin's header gives its length; the other decoders stop at the store's
                // end, so their length is not known.
                if (type == FT_XBIN) picture->file_lines = std::max(PictureCutAt, CV_RowsWanted());
            }
            return true;
        default:
            *error =
                "is not a picture (ANSI, BIN, ZMR, ANIM, GIF, RIP, XBin, ADF, IDF, PCBoard, "
                "Avatar or TundraDraw)";
            return false;
    }
    TakeLook(machine_->vga(), picture);
    TakeStore(picture);
    // UTF-8 ANSI with 24-bit colours keeps them beside its cells.
    if (LOOK_HasColours()) TakeOwnLook(picture);
    if (PictureCut && type == FT_ANSI) {
        picture->cut_after = PictureCutAt;
        picture->file_lines = std::max(PictureCutAt, ANSI_CountLines(dos->c_str()));
    }
    return true;
}

}  // namespace render
