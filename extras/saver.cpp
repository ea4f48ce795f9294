#include "extras/saver.h"

// The saver's effect arrives with its own module; until then the idle wait simply goes on.
void SAVER_Run() {}
