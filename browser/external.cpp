// External commands, the function keys and the shell: each runs another program with the
// viewer swapped out. A shell that could not be started is said on the screen; the others
// report nothing (a function key's failure goes to the debug log).
#include "browser/external.h"

#include <cstdio>
#include <cstring>

#include "browser/config.h"
#include "browser/filelist.h"
#include "browser/notice.h"
#include "browser/screen.h"
#include "runtime/conio.h"
#include "runtime/stdio.h"
#include "startup/debug.h"
#include "startup/startup.h"
#include "store/slot.h"
#include "swap/swap.h"
#include "textview/textscreen.h"

const char kSwapFileName[] = "kolbrin.swp";

namespace {

constexpr int kCommandSize = 128;

// A fixed field of a table record, which may fill its whole width without a NUL.
template <size_t N>
void FieldCopy(char (&out)[N + 1], const char (&field)[N]) {
    std::memcpy(out, field, N);
    out[N] = '\0';
}

// Splits text at its first blank: the program before it, the rest after (empty without one).
void SplitAtBlank(const char* text, char* program, size_t program_size, const char** rest) {
    const char* blank = std::strchr(text, ' ');
    const size_t length = blank != nullptr ? size_t(blank - text) : std::strlen(text);
    SlotCopy(program, program_size, text);
    if (length < program_size) program[length] = '\0';
    *rest = blank != nullptr ? blank + 1 : "";
}

// The entry's command with "$F" (upper case, first occurrence) replaced by name, line ends
// removed. False when the result does not fit the command buffer: a cut command could name
// some other file, so it does not run at all.
bool ComposeCommand(const char* command, const char* name, char* out) {
    char composed[kCommandSize * 2];
    const char* mark = std::strstr(command, "$F");
    int length = mark == nullptr ? std::snprintf(composed, sizeof composed, "%s", command)
                                 : std::snprintf(composed, sizeof composed, "%.*s%s%s",
                                                 int(mark - command), command, name, mark + 2);
    if (length < 0 || length >= kCommandSize) return false;
    int kept = 0;
    for (int i = 0; i < length; ++i) {
        if (composed[i] != '\r' && composed[i] != '\n') out[kept++] = composed[i];
    }
    out[kept] = '\0';
    return true;
}

const char* SwapFailureText(int16_t result) {
    switch (result) {
        case kSwapNoPlace:
            return "no XMS or EMS to swap Kolbrin out to, and the swap file could not be "
                   "written in this directory";
        case kSwapNotStarted:
            return "the program could not be started";
        default:
            return "memory is not laid out as Kolbrin expects";
    }
}

void RestoreBrowser() {
    TXT_BrowserLook();
    DIR_RedrawAll();
}

}  // namespace

void DIR_RunExternal(const char* name) {
    if (name == nullptr) return;
    const ExternalEntry* entry = nullptr;
    for (int i = 0; i < ExternalCount && i < kExternalTableSize && entry == nullptr; ++i) {
        if (DIR_MatchMask(name, ExternalTable[i].mask)) entry = &ExternalTable[i];
    }
    if (entry == nullptr) return;

    char command[sizeof entry->command + 1];
    FieldCopy(command, entry->command);
    char buffer[kCommandSize];
    if (!ComposeCommand(command, name, buffer)) return;

    // The program becomes its full path on PATH, the arguments stay as they are.
    char program[kCommandSize];
    const char* rest = "";
    SplitAtBlank(buffer, program, sizeof program, &rest);
    char resolved[kCommandSize];
    const int length =
        std::snprintf(resolved, sizeof resolved, "%s %s", DIR_FindOnPath(program), rest);
    if (length < 0 || length >= kCommandSize) return;
    const char* arguments = "";
    SplitAtBlank(resolved, program, sizeof program, &arguments);

    rt::printf("Executing external command: %s %s\n", program, arguments);
    uint8_t child_code = 0;
    SWAP_Exec(program, arguments, &child_code, kSwapFileName);
    if (entry->pause != 0) {
        rt::printf("Massage a key...\n");
        rt::getch();
    }
}

void DIR_RunFunctionKey(int16_t slot) {
    if (slot < 0 || slot >= kFunctionKeys || FunctionKeyTable == nullptr) return;
    const FunctionKeyEntry& key = FunctionKeyTable[slot];
    char program[sizeof key.program + 1];
    char arguments[sizeof key.arguments + 1];
    FieldCopy(program, key.program);
    FieldCopy(arguments, key.arguments);
    if (program[0] == '\0') {
        // A program named but not found on PATH: nothing runs and nothing is said but here.
        if (DebugMode && FunctionKeyNotFound[slot][0] != '\0') {
            DBG_Log("DIR_RunFunctionKey: Alt-F%d, %s: not found on PATH", slot + 1,
                    FunctionKeyNotFound[slot]);
        }
        return;
    }
    TXT_SetTextMode();
    rt::printf("Executing Alt-F%d, \"%s %s\". . .", slot + 1, program, arguments);
    uint8_t child_code = 0;
    const int16_t result = SWAP_Exec(program, arguments, &child_code, kSwapFileName);
    RestoreBrowser();
    // Not said on the screen, as for every runner of other programs; the debug log keeps it.
    if (result != kSwapOk && DebugMode) {
        DBG_Log("DIR_RunFunctionKey: Alt-F%d, %s: %s", slot + 1, program, SwapFailureText(result));
    }
}

void DIR_RunShell() {
    TXT_SetTextMode();
    rt::printf("Kolbrin Swapping out...\n");
    uint8_t child_code = 0;
    const char* shell = CommandInterpreter != nullptr ? CommandInterpreter : "c:command.com";
    const int16_t result = SWAP_Exec(shell, "", &child_code, kSwapFileName);
    TXT_SetCursor(CursorShape::Hidden);
    RestoreBrowser();
    if (result != kSwapOk) {
        DIR_NoticeF("The shell %s was not started: %s", shell, SwapFailureText(result));
        DIR_DrawScreen();
    }
}
