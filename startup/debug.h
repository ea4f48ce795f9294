// The debug log, a four-line window over the top of the text screen, the debug pause, and
// the checks for the systems Kolbrin may be running under.
#pragma once
#include <cstdint>

// Formats the message into the next log line (the oldest of four drops out) and redraws the
// window. Callers test DebugMode first; the log itself always draws.
void DBG_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// In debug mode: logs the pause and waits for a key or a mouse click.
void Debug_Pause();
// Forgets every logged line (a new run in the same process).
void DBG_Reset();

// 1 when DESQview answers, keeping its version in DesqviewMajor/DesqviewMinor; else 0.
int16_t I_DetectDesqview();
extern int16_t DesqviewMajor, DesqviewMinor;
// 0 without Windows in enhanced mode, otherwise the multiplex answer (AL).
int16_t I_DetectWin();
// 1 under OS/2 1.x, 2 under OS/2 2.x, else 0.
int16_t I_DetectOS2();
// 1 under 4DOS, 2 under NDOS, else 0.
int16_t I_DetectXDOS();
