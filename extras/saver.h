// The screen saver.
#pragma once

// Runs the saver until a key or a click; the caller redraws its screen afterwards.
void SAVER_Run();
