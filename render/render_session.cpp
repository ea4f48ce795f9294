#include "render/render_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "browser/config.h"
#include "browser/filelist.h"
#include "browser/sauce.h"
#include "decode/anim.h"
#include "decode/ansi.h"
#include "decode/bin.h"
#include "decode/zmr.h"
#include "machine/dos.h"
#include "machine/drives.h"
#include "machine/machine.h"
#include "machine/vga.h"
#include "runtime/stdlib.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "store/memory.h"
#include "store/reader.h"
#include "textview/textscreen.h"

namespace render {

namespace {

constexpr uint32_t kTextMemory = 0xB8000;
constexpr int kAnimColumns = 80, kAnimRows = 25;
// Cells the ANSI cursor may leave above drawn ones: rows past the reported length are
// looked at until this many blank ones follow the last drawn.
constexpr int kBlankRowsToEnd = 50;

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

}  // namespace

RenderSession::RenderSession(const DecodeSettings& settings) : settings_(settings) {
    machine_ = std::make_unique<pc::Machine>(pc::Profile{});
    pc::SetCurrent(machine_.get());
    I_ResetModules();
    SAUCEDetect = settings.sauce ? 1 : 0;
    // Kolbrin learns these types from description files or its configuration; files given
    // by name to the renderer have their types by extension.
    for (const ExtensionEntry& entry :
         {ExtensionEntry{"ANM", FT_ANIM}, ExtensionEntry{"ZMR", FT_ZMR}}) {
        if (ExtensionCount < kExtensionTableSize) ExtensionTable[ExtensionCount++] = entry;
    }
    I_InitMem();
    RD_Quiet = 1;  // no "Percent Read" box: nobody watches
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
    size_t cut = dos->rfind('\\');
    std::string name = dos->substr(cut + 1);
    uint8_t type = DIR_TypeOfFile(name.c_str());
    if (DIR_ReadSauce(dos->c_str()) != 0) type = DIR_TypeFromSauce();

    TXT_SetTextMode(int16_t(settings_.lines == 50 ? 50 : 25));
    switch (type) {
        case FT_ANSI:
            ANSI_LoadPicture(dos->c_str());  // -1 is also a picture ending on its first row
            break;
        case FT_BIN: {
            if (BIN_Load(dos->c_str()) < 0) {
                *error = "cannot be read";
                return false;
            }
            const bool sauce_width = SAUCEDetect != 0 && DIR_ReadSauce(dos->c_str()) != 0;
            TakeLook(machine_->vga(), picture);
            TakeStore(picture);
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
            ANIM_Play(dos->c_str());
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
        default:
            *error = "is not a picture of text cells (ANSI, BIN, ZMR or ANIM)";
            return false;
    }
    TakeLook(machine_->vga(), picture);
    TakeStore(picture);
    return true;
}

}  // namespace render
