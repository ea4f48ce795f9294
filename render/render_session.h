// The renderer's machine: one virtual PC with Kolbrin's memory set-up, on which the
// program's own decoders and line store turn art files into cells, as the viewer's would.
#pragma once
#include <memory>
#include <string>

#include "machine/frame.h"
#include "machine/host_link.h"
#include "render/animation_gif.h"
#include "render/cell_picture.h"

namespace pc {
class Machine;
}

namespace render {

struct DecodeSettings {
    int lines = 25;       // the text mode's rows: 25 (8x16 font) or 50 (8x8 font)
    bool sauce = true;    // SAUCEDetect: types and BIN widths from SAUCE records
    int bin_columns = 0;  // the row width of a BIN file without SAUCE; 0: the viewer's
    int16_t reading = 0;  // --ansi: kAnsiReadingDos or kAnsiReadingModern
};

class RenderSession {
  public:
    explicit RenderSession(const DecodeSettings& settings);
    ~RenderSession();
    RenderSession(const RenderSession&) = delete;
    RenderSession& operator=(const RenderSession&) = delete;

    // Decodes one host file by its type: ANSI, BIN, ZMR and ANIM into cells, GIF and RIP
    // into the pixels their views draw. False with *error for a file that cannot be read or
    // is of a type without a picture.
    bool Decode(const std::string& host_path, CellPicture* picture, std::string* error);

    // While set, an ANIM file decoded gives its screens as it plays, one each time a frame
    // of the virtual PC shows a changed screen, and the screen it ends on; null: none.
    void RecordAnimation(std::vector<AnimationFrame>* frames) { capture_.Record(frames); }

    // Watches a view that draws a picture and then waits for a key: once the screen has
    // stayed the same for a few frames it is taken, and Esc ends the view.
    class ViewCapture : public pc::HostLink {
      public:
        bool RealTime() const override { return false; }
        void OnFrame(pc::Machine& machine) override;
        void Pump(pc::Machine&) override {}
        void SleepUntil(pc::Machine&, int64_t) override {}
        void Console(int, std::string_view) override {}
        void Arm();
        void Disarm() { armed_ = false; }
        bool taken() const { return taken_; }
        void Record(std::vector<AnimationFrame>* frames) { recording_ = frames; }
        bool recording() const { return recording_ != nullptr; }
        // Starts the screens' clock; Snap notes the screen if it changed.
        void StartRecording(pc::Machine& machine);
        void Snap(pc::Machine& machine);
        const pc::Frame& frame() const { return frame_; }

      private:
        bool armed_ = false, taken_ = false;
        int still_frames_ = 0;
        uint64_t frames_ = 0;
        pc::Frame frame_, scan_;
        std::vector<AnimationFrame>* recording_ = nullptr;
        int64_t recording_start_ns_ = 0;
    };

  private:
    void StartPicture();
    bool DecodeView(uint8_t type, const std::string& dos_path, CellPicture* picture,
                    std::string* error);
    // A GIF bigger than every mode, reduced to fit 1024x768 as the viewer shows it.
    bool ReducedPicture(const std::string& dos_path, CellPicture* picture, std::string* error);

    DecodeSettings settings_;
    ViewCapture capture_;
    std::unique_ptr<pc::Machine> machine_;
};

}  // namespace render
