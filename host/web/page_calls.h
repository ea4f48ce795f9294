// What the web back-end asks of the page (host/web/page/kolbrin.js), and what it tells it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace host::page {

// The page's clock, in milliseconds.
double Now();
// Yields to the page until its next animation frame.
void WaitForAnimationFrame();
// Whether the machine keeps to the page's clock (else it runs as fast as it can).
bool Paced();
// Yields to the page at once, so it can draw and take events.
void Yield();
// Draws RGBA pixels (width * height * 4 bytes) into the canvas, resizing it to the frame.
void Draw(const uint8_t* rgba, int width, int height);
// Keeps a snapshot under `name` in window.kolbrin.snapshots.
void KeepSnapshot(const char* name, const uint8_t* rgba, int width, int height);
// Console text (UTF-8) the program wrote to standard output (1) or error (2).
void Console(int stream, const char* utf8, int length);
// The next input event the page holds; false when there is none. kind: 1 key down, 2 key
// up (a is the key's number), 3 mouse move (a, b: the position in 1/65536 of the canvas),
// 4 mouse button down, 5 mouse button up (a: 1 left, 2 right, 4 middle), 6 Ctrl-Break.
bool NextInput(int* kind, int* a, int* b);
// Tells the page how many frames the machine has completed and how many of them came
// later than their time on the page's clock (more than a frame behind).
void Progress(uint64_t frames, uint64_t late);
// Tells the page the key names the machine knows, by number, and the program's state.
void KnowKey(int number, const char* name);
void Ended(int status);

// 0x00RRGGBB pixels as the canvas's RGBA bytes.
void ToRgba(const uint32_t* pixels, size_t count, uint8_t* rgba);

}  // namespace host::page
