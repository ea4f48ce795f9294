// The browser screen.
#pragma once

// The browser's look, the mouse shown when present, and the whole browser screen redrawn.
void DIR_RedrawAll();
