// Settings and tables read from KOLBRIN.CNF; every other module only reads them.
#pragma once
#include <cstdint>

constexpr int kExtensionTableSize = 40;
constexpr int kMaskListSize = 32;
constexpr int kMaskSlot = 15;  // 14 characters and the NUL
constexpr int kExternalTableSize = 128;
constexpr int kFunctionKeys = 10;

#pragma pack(push, 1)
struct ExtensionEntry {
    char ext[4];
    uint8_t type;
};
struct ExternalEntry {
    char mask[15];
    char command[80];
    uint8_t pause;
};
struct FunctionKeyEntry {
    char program[80];
    char arguments[128];
};
#pragma pack(pop)
static_assert(sizeof(FunctionKeyEntry) == 208);

extern int16_t AutoScroll, VGABugFix, DebugMode, StatusBar, OruColor, EMS_Request, CRCCheck,
    EMS_Swap, SmoothScroll, SAUCEDetect, Alphabetize, TextStart, TextSlow, TextFast;
extern char ComSpec[80];

// How ANSI files are read (AnsiReading= in KOLBRIN.CNF, --ansi= on the command lines): as
// the DOS interpreter always did, or as today's renderers and galleries read art (the
// blink, reverse and ECMA-48 attributes, the SAUCE width; docs/render.md).
constexpr int16_t kAnsiReadingDos = 0;
constexpr int16_t kAnsiReadingModern = 1;
extern int16_t AnsiReading;
// The reading a word names ("dos", "modern", any case): true with *reading set, false for
// any other word.
bool DIR_AnsiReadingFromWord(const char* word, int16_t* reading);

extern ExtensionEntry ExtensionTable[kExtensionTableSize];
extern int16_t ExtensionCount;
extern char IncludeList[kMaskListSize][kMaskSlot];
extern int16_t IncludeCount;
extern char ExcludeList[kMaskListSize][kMaskSlot];
extern int16_t ExcludeCount;
extern ExternalEntry ExternalTable[kExternalTableSize];
extern int16_t ExternalCount;
// Allocated zero-filled by start-up before the file is read (10 entries).
extern FunctionKeyEntry* FunctionKeyTable;
// The program each FunctionAFn= line named that was not found on PATH (empty when it was
// found, or no line named one): the key then does nothing, and the debug log says why.
extern char FunctionKeyNotFound[kFunctionKeys][sizeof FunctionKeyEntry::program];

void DIR_LoadConfig(const char* path);
int16_t DIR_IsTrue(const char* value);
uint8_t DIR_TypeFromWord(const char* text);
// Every setting and table back to its built-in default (a new run in the same process).
// FunctionKeyTable goes back to null: each run's start-up allocates its own.
void DIR_ResetConfig();
