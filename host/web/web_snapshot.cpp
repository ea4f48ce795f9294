// Snapshots in the page: a script's `snapshot NAME` keeps the frame in
// window.kolbrin.snapshots under NAME, as {width, height, rgba}; no file is written.
#include <vector>

#include "host/snapshot.h"
#include "host/web/page_calls.h"
#include "machine/machine.h"
#include "machine/vga.h"

namespace host {

bool WriteSnapshot(pc::Machine& machine, const std::string& png_path, std::string* error) {
    pc::Frame frame;
    machine.vga().ScanOut(frame);
    if (frame.width <= 0 || frame.height <= 0) {
        *error = "cannot keep '" + png_path + "': the frame is empty";
        return false;
    }
    std::vector<uint8_t> rgba(frame.pixels.size() * 4);
    page::ToRgba(frame.pixels.data(), frame.pixels.size(), rgba.data());
    page::KeepSnapshot(png_path.c_str(), rgba.data(), frame.width, frame.height);
    return true;
}

}  // namespace host
