/*
 * Writes an animation of character cells as a GIF through giflib. Schedule turns frame times into
 * shown frames with delays; WriteAnimationGif then draws each one's changed cells into a canvas of
 * palette indices and sends that rectangle. The canvas and the last shown cells carry over from
 * frame to frame, so the order matters. A failure once the file is open still runs through the
 * closing steps, then removes the file.
 */
#include "render/animation_gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>

namespace render {

namespace {

// Rounds to the nearest hundredth of a second for times from zero up: 14 ms gives 1, 15 ms gives
// 2.
int Centiseconds(int64_t ns) {
    return int((ns + 5'000'000) / 10'000'000);
}

// The frames that are shown, each with its delay: a screen replaced within the shortest
// delay of the shown frame before gives that frame its picture, keeping its start.
struct Shown {
    size_t frame;
    int start_cs;
    int delay_cs;
};

// Expects frames in time order. Delays are differences of rounded starts, so rounding errors do
// not add up: frames at 0, 33, 67 and 100 ms, if none merge, start at 0, 3, 7 and 10 and last 3, 4
// and 3.
std::vector<Shown> Schedule(const std::vector<AnimationFrame>& frames) {
    std::vector<Shown> shown;
    for (size_t i = 0; i < frames.size(); ++i) {
        const int at = Centiseconds(frames[i].time_ns);
        // Measured from the kept start, not from the latest replacement, so a long burst of quick
        // frames still yields new pictures.
        if (!shown.empty() && at - shown.back().start_cs < kGifShortestDelayCs) {
            shown.back().frame = i;
            continue;
        }
        shown.push_back({i, at, 0});
    }
    // The last frame has no successor and keeps delay 0. Writing k + 1 < size() also avoids
    // unsigned wraparound on an empty list.
    for (size_t k = 0; k + 1 < shown.size(); ++k) {
        shown[k].delay_cs = shown[k + 1].start_cs - shown[k].start_cs;
    }
    return shown;
}

// giflib's output callback; a count short of the request makes the giflib call fail.
int Write(GifFileType* gif, const GifByteType* data, int count) {
    std::FILE* file = static_cast<std::FILE*>(gif->UserData);
    return int(std::fwrite(data, 1, size_t(count), file));
}

}  // namespace

bool WriteAnimationGif(const CellPicture& look, const RasterStyle& style,
                       const std::vector<AnimationFrame>& frames, const std::string& path,
                       std::string* error) {
    const size_t cells = size_t(look.columns) * size_t(look.lines);
    // Checked before fopen, so unusable input does not truncate an existing file.
    if (frames.empty() || cells == 0 || look.font_height <= 0 ||
        look.font.size() < size_t(256) * size_t(look.font_height)) {
        *error = "cannot write '" + path + "': the animation is empty";
        return false;
    }
    const int width = look.columns * CellWidth(look, style);
    const int height = look.lines * look.font_height;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        *error = "cannot write '" + path + "'";
        return false;
    }
    int code = 0;
    GifFileType* gif = EGifOpen(file, Write, &code);
    bool ok = gif != nullptr;
    GifColorType colours[16];
    for (int i = 0; i < 16; ++i) {
        colours[i] = {look.palette[size_t(i)][0], look.palette[size_t(i)][1],
                      look.palette[size_t(i)][2]};
    }
    ColorMapObject* map = GifMakeMapObject(16, colours);
    if (ok) {
        // Graphics control extensions belong to GIF89a, and the version goes out with the screen
        // descriptor, so it is set first.
        EGifSetGifVersion(gif, true);
        ok = EGifPutScreenDesc(gif, width, height, 4, 0, map) == GIF_OK;
    }

    // Each frame draws only the cells that changed since the one before (all of the first):
    // their bounding box of cells, drawn as a picture of its own, which gives the same dots.
    const int cell_width = CellWidth(look, style);
    CellPicture part = look;
    part.cell_colours.clear();
    part.true_palette.clear();
    std::vector<ScreenCell> shown_cells;
    std::vector<uint8_t> canvas(size_t(width) * size_t(height), 0), row;
    for (const Shown& s : Schedule(frames)) {
        if (!ok) break;
        std::vector<ScreenCell> now = frames[s.frame].cells;
        // Pads or cuts the frame to the full grid, keeping the indexing below in bounds.
        now.resize(cells, ScreenCell{0, 0});
        int c0 = 0, r0 = 0, c1 = look.columns, r1 = look.lines;
        if (!shown_cells.empty()) {
            // Starts as an inside-out box with exclusive ends; changes at columns 3 and 7 of row 2
            // make it columns 3 to 8, rows 2 to 3.
            c0 = look.columns, r0 = look.lines, c1 = 0, r1 = 0;
            for (int r = 0; r < look.lines; ++r) {
                for (int c = 0; c < look.columns; ++c) {
                    const size_t at = size_t(r) * size_t(look.columns) + size_t(c);
                    if (now[at].character == shown_cells[at].character &&
                        now[at].attribute == shown_cells[at].attribute) {
                        continue;
                    }
                    c0 = std::min(c0, c);
                    c1 = std::max(c1, c + 1);
                    r0 = std::min(r0, r);
                    r1 = std::max(r1, r + 1);
                }
            }
        }
        // An unchanged frame still needs an image to carry its delay.
        int left = 0, top = 0, w = 1, h = 1;  // nothing changed: one dot, as it was
        if (c1 > c0) {
            part.columns = c1 - c0;
            part.lines = r1 - r0;
            part.cells.resize(size_t(part.columns) * size_t(part.lines));
            for (int r = r0; r < r1; ++r) {
                std::copy_n(&now[size_t(r) * size_t(look.columns) + size_t(c0)], part.columns,
                            &part.cells[size_t(r - r0) * size_t(part.columns)]);
            }
            left = c0 * cell_width;
            top = r0 * look.font_height;
            w = part.columns * cell_width;
            h = part.lines * look.font_height;
            row.resize(size_t(w));
            for (int y = 0; y < h; ++y) {
                RasterScanLine(part, style, y / look.font_height, y % look.font_height, row.data());
                std::copy(row.begin(), row.end(),
                          canvas.begin() +
                              std::ptrdiff_t(size_t(top + y) * size_t(width) + size_t(left)));
            }
        }
        shown_cells = std::move(now);
        GraphicsControlBlock control{};
        // Leaves the earlier picture standing, since later rectangles cover only what changed.
        control.DisposalMode = DISPOSE_DO_NOT;
        control.DelayTime = s.delay_cs;
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
             EGifPutImageDesc(gif, left, top, w, h, false, nullptr) == GIF_OK;
        for (int y = top; ok && y < top + h; ++y) {
            ok = EGifPutLine(gif, &canvas[size_t(y) * size_t(width) + size_t(left)], w) == GIF_OK;
        }
    }
    // The close call comes before && ok so that it runs after a failure too.
    if (gif != nullptr) ok = EGifCloseFile(gif, &code) == GIF_OK && ok;
    GifFreeMapObject(map);
    // Buffered write errors may surface only here, so the result counts towards success.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::remove(path.c_str());
        *error = "cannot write '" + path + "'";
    }
    return ok;
}

}  // namespace render
