/*
 * Runs the modules' own resets in one call; state that outlives a run must be cleared from here,
 * or the next run in the process inherits it.
 */
#include "startup/reset.h"

#include "browser/browser.h"
#include "browser/config.h"
#include "browser/filelist.h"
#include "browser/sauce.h"
#include "decode/anim.h"
#include "decode/ansi.h"
#include "decode/zmr.h"
#include "graphics/rip.h"
#include "runtime/stdlib.h"
#include "startup/debug.h"
#include "startup/startup.h"
#include "store/look.h"
#include "store/memory.h"
#include "store/reader.h"
#include "textview/viewer.h"

void I_ResetModules() {
    rt::ResetRuntime();
    DIR_ResetConfig();
    I_ResetStartup();
    // A LogCount left over would redraw the last run's messages.
    DBG_Reset();
    I_ResetMem();  // the line store with it
    RD_Reset();
    DIR_ResetFileList();
    DIR_ResetSauce();
    DIR_ResetBrowser();
    ANSI_ResetModule();
    ANIM_Reset();
    ZMR_Reset();
    LOOK_Reset();
    RIP_Reset();
    VIEW_Reset();
}
