// The renderer's machine: one virtual PC with Kolbrin's memory set-up, on which the
// program's own decoders and line store turn art files into cells, as the viewer's would.
#pragma once
#include <memory>
#include <string>

#include "render/cell_picture.h"

namespace pc {
class Machine;
}

namespace render {

struct DecodeSettings {
    int lines = 25;       // the text mode's rows: 25 (8x16 font) or 50 (8x8 font)
    bool sauce = true;    // SAUCEDetect: types and BIN widths from SAUCE records
    int bin_columns = 0;  // the row width of a BIN file without SAUCE; 0: the viewer's
};

class RenderSession {
  public:
    explicit RenderSession(const DecodeSettings& settings);
    ~RenderSession();
    RenderSession(const RenderSession&) = delete;
    RenderSession& operator=(const RenderSession&) = delete;

    // Decodes one host file by its type (ANSI, BIN, ZMR, ANIM). False with *error for a
    // file that cannot be read or is of a type without cells.
    bool Decode(const std::string& host_path, CellPicture* picture, std::string* error);

  private:
    DecodeSettings settings_;
    std::unique_ptr<pc::Machine> machine_;
};

}  // namespace render
