#include "browser/screen.h"

// The browser screen arrives with the file browser; until then nothing is drawn.
void DIR_RedrawAll() {}
