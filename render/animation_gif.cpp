#include "render/animation_gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>

namespace render {

namespace {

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

std::vector<Shown> Schedule(const std::vector<AnimationFrame>& frames) {
    std::vector<Shown> shown;
    for (size_t i = 0; i < frames.size(); ++i) {
        const int at = Centiseconds(frames[i].time_ns);
        if (!shown.empty() && at - shown.back().start_cs < kGifShortestDelayCs) {
            shown.back().frame = i;
            continue;
        }
        shown.push_back({i, at, 0});
    }
    for (size_t k = 0; k + 1 < shown.size(); ++k) {
        shown[k].delay_cs = shown[k + 1].start_cs - shown[k].start_cs;
    }
    return shown;
}

int Write(GifFileType* gif, const GifByteType* data, int count) {
    std::FILE* file = static_cast<std::FILE*>(gif->UserData);
    return int(std::fwrite(data, 1, size_t(count), file));
}

}  // namespace

bool WriteAnimationGif(const CellPicture& look, const RasterStyle& style,
                       const std::vector<AnimationFrame>& frames, const std::string& path,
                       std::string* error) {
    const size_t cells = size_t(look.columns) * size_t(look.lines);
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
        EGifSetGifVersion(gif, true);
        ok = EGifPutScreenDesc(gif, width, height, 4, 0, map) == GIF_OK;
    }

    CellPicture screen = look;
    screen.cell_colours.clear();
    screen.true_palette.clear();
    std::vector<uint8_t> pixels(size_t(width) * size_t(height)), before;
    for (const Shown& s : Schedule(frames)) {
        if (!ok) break;
        screen.cells = frames[s.frame].cells;
        screen.cells.resize(cells, ScreenCell{0, 0});
        for (int y = 0; y < height; ++y) {
            RasterScanLine(screen, style, y / look.font_height, y % look.font_height,
                           &pixels[size_t(y) * size_t(width)]);
        }
        // The rectangle that changed since the frame before (all of the first).
        int left = 0, top = 0, right = width, bottom = height;
        if (!before.empty()) {
            left = width, top = height, right = 0, bottom = 0;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const size_t at = size_t(y) * size_t(width) + size_t(x);
                    if (pixels[at] == before[at]) continue;
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
            }
            if (right <= left) left = top = 0, right = bottom = 1;  // only time passes
        }
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.DelayTime = s.delay_cs;
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
             EGifPutImageDesc(gif, left, top, right - left, bottom - top, false, nullptr) == GIF_OK;
        for (int y = top; ok && y < bottom; ++y) {
            ok = EGifPutLine(gif, &pixels[size_t(y) * size_t(width) + size_t(left)],
                             right - left) == GIF_OK;
        }
        before = pixels;
    }
    if (gif != nullptr) ok = EGifCloseFile(gif, &code) == GIF_OK && ok;
    GifFreeMapObject(map);
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::remove(path.c_str());
        *error = "cannot write '" + path + "'";
    }
    return ok;
}

}  // namespace render
