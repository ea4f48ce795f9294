/*
 * Wraps a PNG, as base64, in the escape sequences of two terminal picture protocols; kitty data is
 * cut into chunks, iTerm2 data goes in one piece.
 */
#include "host/tty_pictures.h"

#include <glib.h>

#include <cstring>
#include <vector>

namespace host {

namespace {

std::string Base64(const std::string& bytes) {
    gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string out(text);
    g_free(text);
    return out;
}

}  // namespace

std::string KittyPicture(const std::string& png, int columns, int rows) {
    constexpr size_t kChunk = 4096;
    const std::string data = Base64(png);
    std::string out;
    // The test at == 0 sends one chunk even for an empty PNG. Of 5,000 base64 bytes, 4,096 go with
    // m=1 and 904 with m=0; only the first chunk carries the size and format.
    for (size_t at = 0; at < data.size() || at == 0; at += kChunk) {
        const bool more = at + kChunk < data.size();
        out += "\x1b_G";
        if (at == 0) {
            out += "a=T,f=100,q=2,C=1,c=" + std::to_string(columns) + ",r=" + std::to_string(rows) +
                   ",";
        }
        out += more ? "m=1;" : "m=0;";
        out.append(data, at, kChunk);
        out += "\x1b\\";
    }
    return out;
}

std::string ItermPicture(const std::string& png, int columns, int rows) {
    // size counts the PNG's bytes before base64.
    return "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) +
           ";width=" + std::to_string(columns) + ";height=" + std::to_string(rows) +
           ";preserveAspectRatio=0:" + Base64(png) + "\a";
}

}  // namespace host
