// The "Percent Read" displays: the box the byte reader shows while a file loads, its gauge,
// and the same gauge in the text viewer's status bar. All draw nothing while RD_Quiet is set.
#pragma once
#include <cstdint>

// The box at rows 10-13, columns 25-55, with an empty gauge.
void PCT_DrawBox();
// The box's gauge (row 11, columns 27-51) at percent 0..100 (held to that range).
void PCT_SetGauge(int16_t percent);
// The gauge at byte 188 of text memory: row 1, column 12 of the viewer's 164-byte rows.
void PCT_SetViewerGauge(int16_t percent);
