// Terminal input before libtermkey sees it: key reports of the kitty keyboard protocol that
// carry an event type (press, repeat, release: "CSI 97;1:3u") are taken out here, as
// libtermkey does not read sub-parameters. Bytes that are no UTF-8 character (C1 bytes
// 80h-9Fh, stray continuation bytes, broken characters) are dropped, as libtermkey would
// make keys of them; everything else passes on unchanged.
#pragma once
#include <termkey.h>

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct KittyKey {
    TermKeyKey key{};  // as libtermkey would have given the key
    bool release = false;
};

// A run of bytes for libtermkey, or one kitty key report, in the order they came.
// A terminal's answer in a control string (APC "ESC _ ... ESC \\", DCS "ESC P ...", OSC
// "ESC ] ...", ended by ESC \\ or BEL) comes whole as a reply: its introducer and content
// ("_Gi=31;OK"), never keys.
struct InputPiece {
    std::string bytes;
    bool is_key = false;
    KittyKey key;
    bool is_reply = false;
};

class TtyInputSplitter {
  public:
    // Takes bytes read from the terminal and appends to *pieces what can be told apart so
    // far. An unfinished sequence at the end is kept for the next call.
    void Feed(const std::string& bytes, std::vector<InputPiece>* pieces);
    // Gives back what is kept (an unfinished sequence that will not be finished).
    std::string Flush();
    bool holding() const { return !pending_.empty(); }

  private:
    std::string pending_;
};

// One report's parameters and final byte ("97;1:3", 'u'); false when it is no key.
bool ParseKittyKey(const std::string& parameters, char final_byte, KittyKey* out);

}  // namespace host
