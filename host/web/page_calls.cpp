/*
 * Each host::page function except ToRgba, which converts pixels in C++, forwards to an EM_JS
 * function whose body is JavaScript run in the page. Most of those bodies call Module.kolbrinPage,
 * which must therefore exist before they are used. The two waits suspend the C++ stack through
 * Asyncify until the page calls wake.
 */
#include "host/web/page_calls.h"

#include <emscripten.h>

// clang-format off
EM_JS(double, page_now, (), { return performance.now(); });
EM_JS(void, page_wait_frame, (), {
    Asyncify.handleSleep(function(wake) { requestAnimationFrame(function() { wake(); }); });
});
EM_JS(int, page_paced, (), { return Module.kolbrinPage.paced ? 1 : 0; });
// A zero timeout lets queued events run without waiting for an animation frame, which browsers
// hold back for hidden pages.
EM_JS(void, page_yield, (), {
    Asyncify.handleSleep(function(wake) { setTimeout(wake, 0); });
});
// subarray is a view of the program's memory, not a copy, so it holds these pixels only until the
// caller reuses its buffer.
EM_JS(void, page_draw, (const uint8_t* rgba, int width, int height), {
    Module.kolbrinPage.draw(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
// slice copies the pixels, so the page can keep them after the caller's buffer changes.
EM_JS(void, page_keep_snapshot, (const char* name, const uint8_t* rgba, int width, int height), {
    Module.kolbrinPage.keepSnapshot(UTF8ToString(name),
                                    HEAPU8.slice(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, page_console, (int stream, const char* utf8, int length), {
    Module.kolbrinPage.console(stream, UTF8ToString(utf8, length));
});
// HEAP32 counts in 4-byte units, so byte address 4096 is index 1024. The "| 0" turns a missing
// value into 0.
EM_JS(int, page_next_input, (int* out), {
    var event = Module.kolbrinPage.nextInput();
    if (!event) return 0;
    HEAP32[out >> 2] = event[0];
    HEAP32[(out >> 2) + 1] = event[1] | 0;
    HEAP32[(out >> 2) + 2] = event[2] | 0;
    return 1;
});
EM_JS(void, page_progress, (double frames, double late), {
    Module.kolbrinPage.progress(frames, late);
});
EM_JS(void, page_know_key, (int number, const char* name), {
    Module.kolbrinPage.knowKey(number, UTF8ToString(name));
});
EM_JS(void, page_ended, (int status), { Module.kolbrinPage.ended(status); });
// clang-format on

namespace host::page {

double Now() {
    return page_now();
}
void WaitForAnimationFrame() {
    page_wait_frame();
}
bool Paced() {
    return page_paced() != 0;
}
void Yield() {
    page_yield();
}
void Draw(const uint8_t* rgba, int width, int height) {
    page_draw(rgba, width, height);
}
void KeepSnapshot(const char* name, const uint8_t* rgba, int width, int height) {
    page_keep_snapshot(name, rgba, width, height);
}
void Console(int stream, const char* utf8, int length) {
    page_console(stream, utf8, length);
}
bool NextInput(int* kind, int* a, int* b) {
    int event[3] = {};
    // With no event waiting, the caller's variables stay untouched.
    if (!page_next_input(event)) return false;
    *kind = event[0];
    *a = event[1];
    *b = event[2];
    return true;
}
void Progress(uint64_t frames, uint64_t late) {
    // Doubles hold whole counts exactly up to 2^53.
    page_progress(double(frames), double(late));
}
void KnowKey(int number, const char* name) {
    page_know_key(number, name);
}
void Ended(int status) {
    page_ended(status);
}

// rgba needs count * 4 bytes. Pixel 0x00123456 becomes 12 34 56 FF, the last byte making it
// opaque.
void ToRgba(const uint32_t* pixels, size_t count, uint8_t* rgba) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        rgba[i * 4] = uint8_t(p >> 16);
        rgba[i * 4 + 1] = uint8_t(p >> 8);
        rgba[i * 4 + 2] = uint8_t(p);
        rgba[i * 4 + 3] = 0xFF;
    }
}

}  // namespace host::page
