// KOLBRIN.CNF: the switches, numbers and tables every other module reads, filled once at
// start-up from the file beside the program.
//
// Limits: a line that would add to a full table (40 extensions, 32 include or exclude
// patterns, 128 external commands) is dropped whole. Text longer than its slot is cut to the
// slot, as SlotCopy does everywhere (in practice only masks can be too long: a line piece is
// at most 79 characters, which every other slot holds).
#include "browser/config.h"

#include <cstdlib>
#include <cstring>

#include "browser/external.h"
#include "browser/filelist.h"
#include "runtime/stdio.h"
#include "runtime/string.h"
#include "startup/debug.h"
#include "store/slot.h"

int16_t AutoScroll, VGABugFix, DebugMode, StatusBar, OruColor, EMS_Request, CRCCheck, EMS_Swap,
    SmoothScroll, SAUCEDetect, Alphabetize, TextStart, TextSlow, TextFast;
int16_t AnsiReading;
char ComSpec[80];

ExtensionEntry ExtensionTable[kExtensionTableSize];
int16_t ExtensionCount;
char IncludeList[kMaskListSize][kMaskSlot];
int16_t IncludeCount;
char ExcludeList[kMaskListSize][kMaskSlot];
int16_t ExcludeCount;
ExternalEntry ExternalTable[kExternalTableSize];
int16_t ExternalCount;
FunctionKeyEntry* FunctionKeyTable;
char FunctionKeyNotFound[kFunctionKeys][sizeof FunctionKeyEntry::program];

namespace {

enum class Form {
    kBoolean,
    kNumber,
    kAnsiReading,
    kComSpec,
    kExtension,
    kExternal,
    kInclude,
    kExclude,
    kFunction
};

struct Key {
    const char* name;
    Form form;
    int16_t* setting;  // boolean and number keys only
    int16_t default_value;
};

// No key is the start of another, so a line matches at most one of them.
const Key kKeys[] = {
    {"AutoScroll", Form::kBoolean, &AutoScroll, 1},
    {"VGABugFix", Form::kBoolean, &VGABugFix, 0},
    {"DebugMode", Form::kBoolean, &DebugMode, 0},
    {"StatusBar", Form::kBoolean, &StatusBar, 1},
    {"OruColor", Form::kBoolean, &OruColor, 0},
    {"EMS_Request", Form::kNumber, &EMS_Request, 2048},
    {"CRCCheck", Form::kBoolean, &CRCCheck, 1},
    {"EMS_Swap", Form::kBoolean, &EMS_Swap, 0},
    {"SmoothScroll", Form::kBoolean, &SmoothScroll, 0},
    {"SAUCEDetect", Form::kBoolean, &SAUCEDetect, 0},
    {"Alphabetize", Form::kBoolean, &Alphabetize, 1},
    {"TextStart", Form::kNumber, &TextStart, 8},
    {"TextSlow", Form::kNumber, &TextSlow, 24},
    {"TextFast", Form::kNumber, &TextFast, 48},
    {"AnsiReading", Form::kAnsiReading, &AnsiReading, kAnsiReadingDos},
    {"ComSpec", Form::kComSpec, nullptr, 0},
    {"Extension", Form::kExtension, nullptr, 0},
    {"External", Form::kExternal, nullptr, 0},
    {"Include", Form::kInclude, nullptr, 0},
    {"Exclude", Form::kExclude, nullptr, 0},
    {"Function", Form::kFunction, nullptr, 0},
};

const ExtensionEntry kBuiltInExtensions[] = {
    {"ORU", FT_ANSI}, {"BIN", FT_BIN}, {"GIF", FT_GIF}, {"EXE", FT_EXE}, {"COM", FT_EXE},
};

const struct {
    const char* word;
    uint8_t type;
} kTypeWords[] = {
    {"ANSI", FT_ANSI}, {"ANIM", FT_ANIM},    {"BIN", FT_BIN},    {"GIF", FT_GIF},
    {"JPEG", FT_JPEG}, {"PCX", FT_PCX},      {"RIP", FT_RIP},    {"ZMR", FT_ZMR},
    {"EXE", FT_EXE},   {"EXT", FT_EXTERNAL}, {"XBIN", FT_XBIN},  {"ADF", FT_ADF},
    {"IDF", FT_IDF},   {"PCB", FT_PCBOARD},  {"AVT", FT_AVATAR}, {"TND", FT_TUNDRA},
};

bool StartsWithIgnoringCase(const char* text, const char* word) {
    return rt::strnicmp(text, word, std::strlen(word)) == 0;
}

void RemoveLineEnds(char* text) {
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in) {
        if (*in != '\r' && *in != '\n') *out++ = *in;
    }
    *out = '\0';
}

void AppendMask(char list[][kMaskSlot], int16_t& count, const char* mask, bool upper) {
    if (count >= kMaskListSize) return;
    SlotCopy(list[count], kMaskSlot, mask);
    if (upper) rt::strupr(list[count]);
    ++count;
}

void ApplyExtension(char* value) {
    RemoveLineEnds(value);
    if (value[0] != '.') return;
    const char* comma = std::strchr(value, ',');
    if (comma == nullptr) return;  // an extension without a type would only block a later one
    // Always the three characters after the dot: ".AN,ANSI" gives "AN,", which never matches.
    char ext[sizeof ExtensionEntry::ext] = {};
    for (int i = 0; i < 3 && value[1 + i] != '\0'; ++i) ext[i] = value[1 + i];
    for (int i = 0; i < ExtensionCount; ++i) {
        if (std::strcmp(ExtensionTable[i].ext, ext) == 0) return;  // the first one wins
    }
    if (ExtensionCount >= kExtensionTableSize) return;
    ExtensionEntry& entry = ExtensionTable[ExtensionCount++];
    SlotCopy(entry.ext, ext);
    entry.type = DIR_TypeFromWord(comma + 1);
    if (DebugMode) DBG_Log("Extension Loaded: %s\n", entry.ext);
}

void ApplyExternal(char* value) {
    char* colon = std::strchr(value, ':');
    if (colon == nullptr) return;
    *colon = '\0';
    char* mask = value;
    char* command = colon + 1;
    RemoveLineEnds(mask);
    RemoveLineEnds(command);
    uint8_t pause = 0;
    size_t length = std::strlen(command);
    if (length > 0 && command[length - 1] == '=') {
        command[length - 1] = '\0';
        pause = 1;
    }
    if (ExternalCount >= kExternalTableSize) return;
    ExternalEntry& entry = ExternalTable[ExternalCount++];
    SlotCopy(entry.mask, mask);
    SlotCopy(entry.command, command);
    entry.pause = pause;
    // An include list limits what is listed, so it must also admit the command's files; an
    // empty one admits everything already.
    if (IncludeCount == 0) return;
    for (int i = 0; i < IncludeCount; ++i) {
        if (DIR_MatchMask(entry.mask, IncludeList[i])) return;
    }
    AppendMask(IncludeList, IncludeCount, entry.mask, true);
}

// FunctionAFn=PROGRAM ARGUMENTS, the value starting at "AFn". Slot numbers above 10 or below 0
// name no key: such lines are dropped.
void ApplyFunction(char* value) {
    if (FunctionKeyTable == nullptr) return;
    RemoveLineEnds(value);
    char* equals = std::strchr(value, '=');
    if (equals == nullptr) return;
    *equals = '\0';
    if (std::strncmp(value, "AF", 2) != 0) return;
    long number = std::strtol(value + 2, nullptr, 10);
    if (number < 0 || number > kFunctionKeys) return;
    int slot = number == 0 ? 0 : int(number - 1);
    char* program = equals + 1;
    const char* arguments = "";
    if (char* blank = std::strchr(program, ' ')) {
        *blank = '\0';
        arguments = blank + 1;
    }
    FunctionKeyEntry& entry = FunctionKeyTable[slot];
    SlotCopy(entry.program, DIR_FindOnPath(program));
    SlotCopy(FunctionKeyNotFound[slot], entry.program[0] == '\0' ? program : "");
    SlotCopy(entry.arguments, arguments);
}

void ApplyValue(const Key& key, char* value) {
    switch (key.form) {
        case Form::kBoolean:
            *key.setting = DIR_IsTrue(value);
            break;
        case Form::kNumber:
            *key.setting = int16_t(std::strtol(value, nullptr, 10));
            break;
        case Form::kAnsiReading:
            RemoveLineEnds(value);
            value[std::strcspn(value, " \t")] = '\0';
            DIR_AnsiReadingFromWord(value, key.setting);  // an unknown word keeps the reading
            break;
        case Form::kComSpec:
            RemoveLineEnds(value);
            SlotCopy(ComSpec, value);
            break;
        case Form::kExtension:
            ApplyExtension(value);
            break;
        case Form::kExternal:
            ApplyExternal(value);
            break;
        case Form::kInclude:
            RemoveLineEnds(value);
            AppendMask(IncludeList, IncludeCount, value, true);
            break;
        case Form::kExclude:
            RemoveLineEnds(value);
            AppendMask(ExcludeList, ExcludeCount, value, false);
            break;
        case Form::kFunction:
            ApplyFunction(value);
            break;
    }
}

void ApplyLine(char* line) {
    if (char* comment = std::strchr(line, '#')) *comment = '\0';
    for (const Key& key : kKeys) {
        if (!StartsWithIgnoringCase(line, key.name)) continue;
        // The one character after the key is a separator, whatever it is; Function's value
        // begins straight after its key.
        size_t skip = std::strlen(key.name) + (key.form == Form::kFunction ? 0 : 1);
        size_t length = std::strlen(line);
        ApplyValue(key, line + (skip < length ? skip : length));
        return;
    }
}

}  // namespace

void DIR_ResetConfig() {
    for (const Key& key : kKeys) {
        if (key.setting != nullptr) *key.setting = key.default_value;
    }
    ComSpec[0] = '\0';
    std::memset(ExtensionTable, 0, sizeof ExtensionTable);
    ExtensionCount = 0;
    for (const ExtensionEntry& entry : kBuiltInExtensions) ExtensionTable[ExtensionCount++] = entry;
    std::memset(IncludeList, 0, sizeof IncludeList);
    IncludeCount = 0;
    std::memset(ExcludeList, 0, sizeof ExcludeList);
    ExcludeCount = 0;
    std::memset(ExternalTable, 0, sizeof ExternalTable);
    ExternalCount = 0;
    // The function-key table belongs to one run's memory: start-up allocates a fresh,
    // zero-filled one for each run.
    FunctionKeyTable = nullptr;
    std::memset(FunctionKeyNotFound, 0, sizeof FunctionKeyNotFound);
}

// The settings hold their defaults from the program's start, before anything reads them.
[[maybe_unused]] static const bool defaults_in_place = (DIR_ResetConfig(), true);

int16_t DIR_IsTrue(const char* value) {
    if (value == nullptr || value[0] == '\0') return 0;
    return std::strchr("YSO1", value[0]) != nullptr ? 1 : 0;
}

bool DIR_AnsiReadingFromWord(const char* word, int16_t* reading) {
    if (word == nullptr) return false;
    if (rt::stricmp(word, "dos") == 0) {
        *reading = kAnsiReadingDos;
    } else if (rt::stricmp(word, "modern") == 0) {
        *reading = kAnsiReadingModern;
    } else {
        return false;
    }
    return true;
}

uint8_t DIR_TypeFromWord(const char* text) {
    if (text == nullptr) return FT_NONE;
    for (const auto& entry : kTypeWords) {
        if (StartsWithIgnoringCase(text, entry.word)) return entry.type;
    }
    return FT_NONE;
}

void DIR_LoadConfig(const char* path) {
    ExcludeCount = 0;
    rt::FILE* file = path != nullptr ? rt::fopen(path, "r") : nullptr;
    if (file == nullptr) return;
    // A longer line arrives in pieces of 79 characters, each taken as a line of its own.
    char line[80];
    while (rt::fgets(line, sizeof line, file) != nullptr) ApplyLine(line);
    rt::fclose(file);
}
