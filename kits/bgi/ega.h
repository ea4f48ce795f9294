// The library's way onto the card in mode 10h: pixels, spans and rows in screen coordinates
// through the graphics controller, the sequencer's map mask and the memory at A000h. Callers
// clip first; nothing here checks coordinates except against the screen.
#pragma once
#include <cstdint>

namespace bgi::ega {

constexpr int kWidth = 640, kHeight = 350, kRowBytes = 80;

// After the mode set: write mode 3, all planes, function "copy".
void Begin();
// The graphics controller's logical function for plots: 0 copy, 18h exclusive or.
void SetFunction(uint8_t function);
// Plots wait while they fall in the same byte in the same colour; any other call here, or
// Flush, writes them. Every drawing operation ends with Flush.
void Plot(int x, int y, uint8_t colour);
void Flush();
// Between these, plots and runs of this colour with copy are gathered and go out at the
// next Flush, each byte touched written once: for shapes of many overlapping strokes.
// Anything else drawn meanwhile writes what was gathered first, so the order holds.
void BeginGather(uint8_t colour);
void EndGather();
uint8_t Read(int x, int y);
// Pixels x0 .. x1 of row y in one colour with the current function: the same as plotting
// each once from left to right, with whole bytes written as blocks where the function is
// copy. Its last byte may wait like a plot.
void Run(int y, int x0, int x1, uint8_t colour);
// x0 .. x1 inclusive; colour where the pattern byte has a 1 (bit 7 is x = 0 mod 8), the
// background colour where it has a 0. Always copies.
void PatternSpan(int y, int x0, int x1, uint8_t pattern, uint8_t colour, uint8_t background);
// n pixels from (x0, y), one colour a byte, read or written (copy).
void ReadRow(int y, int x0, int n, uint8_t* colours);
void WriteRow(int y, int x0, int n, const uint8_t* colours);
// `count` bytes of row y from byte column `column`, with bits set where the pixels have this
// colour (read mode 1, colour compare).
void MatchBytes(int y, int column, int count, uint8_t colour, uint8_t* bits);

}  // namespace bgi::ega
