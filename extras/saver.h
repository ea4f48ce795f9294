// The screen saver: seven bouncing lines in mode 13h, each trailing its last twenty
// positions, drawn additively so that crossings glow brighter.
#pragma once
#include <cstdint>

constexpr int kSaverTrail = 20;         // positions each line remembers
constexpr int kSaverTableObjects = 14;  // room in the object table
constexpr int kSaverLiveObjects = 7;    // lines that move
constexpr int kSaverPaletteEntries = 30;

// One bouncing line and its trail: slot k of the four rings is one position.
struct SaverObject {
    int16_t head;  // ring slot of the newest position
    int16_t x1[kSaverTrail];
    int16_t y1[kSaverTrail];
    int16_t x2[kSaverTrail];
    int16_t y2[kSaverTrail];
    int16_t vx1, vy1, vx2, vy2;
    int16_t drawn;  // trail lines on screen, 0 .. 20
};

extern int16_t SaverActive;      // set while the saver runs
extern int16_t SaverLiveCount;   // objects stepped each frame
extern int8_t SaverLineStep;     // what the line adds to each pixel: +1 draws, -1 removes
extern SaverObject* SaverTable;  // the far-heap table while the saver runs, else nullptr

// Runs the saver until a key or a click, which it consumes; leaves text mode 3 set (blank,
// default font and palette). The caller restores its look and redraws its screen.
void SAVER_Run();

// 1, 2 or 3 from the generator, negative for edge code 2 (past the right or bottom edge).
int16_t SAVER_RandomSpeed(int16_t edge);
// One frame of one object: the oldest trail line out once the trail is full, the endpoints
// moved (bouncing off the edges), the new line in.
void SAVER_StepObject(SaverObject& object);
// Adds SaverLineStep to the pixels of the walk from (xb, yb) toward (xa, ya), the end point
// itself excluded; pixels outside the 320 x 200 frame are skipped.
void SAVER_AddLine(int16_t xa, int16_t ya, int16_t xb, int16_t yb);
// Waits for a vertical retrace to begin and then to end.
void SAVER_WaitRetrace();
// The 30 greens of the saver, written from DAC entry 1.
void SAVER_SetPalette();
