// Mode 13h: mode switching, clearing, drawing primitives and the retrace wait.
#pragma once
#include <cstdint>

#include "runtime/far.h"

namespace demo {

// The visible frame: pixel (x, y) is the byte at offset y * 320 + x.
extern const rt::far_ptr<uint8_t> VidMem;

void SetVGA();
void SetText();
// Fills all 64 000 bytes of segment Where with Color.
void Cls(uint8_t Color, uint16_t Where);
// A circle of radius rad around the screen centre; x and y are taken but not used as the
// centre (they are overwritten by the offsets of each point).
void Circle(int16_t x, int16_t y, int16_t rad, uint8_t col);
int16_t sgn(int32_t a);
int16_t round(int32_t a);
// From (a, b) up to but not including (c, d); no clipping.
void Line(int16_t a, int16_t b, int16_t c, int16_t d, uint8_t col);
// Returns as a vertical retrace begins.
void WaitRetrace();
// Columns X1 up to but not including X2 of row Y in segment Where; nothing when X1 > X2.
void Hline(uint16_t X1, uint16_t X2, uint16_t Y, uint8_t Col, uint16_t Where);
float rad(float theta);
int16_t GetPixel(int16_t x, int16_t y);
// 0 .. num - 1 (0 when num is 0), from the generator reseeded with the time each call.
uint16_t random(uint16_t num);

}  // namespace demo
