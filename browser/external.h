// Handing work to other programs: the program search along PATH, used by the external
// commands and by the function-key lines of the configuration file.
#pragma once
#include <cstdint>

constexpr int kSearchResultSize = 80;  // a found path holds up to 79 characters

// The full path of the first entry named program + ".EXE", ".COM" or ".BAT" (wildcards
// allowed) in the PATH directories taken in alphabetical order, the entry's name in lower
// case; an empty string when none matches. The text lives in one buffer that the next
// search overwrites.
const char* DIR_FindOnPath(const char* program);

// Opens a list entry of an external type: the command of the first External mask that
// matches name, with "$F" replaced by name, run with the viewer swapped out. Nothing happens
// when no mask matches.
void DIR_RunExternal(const char* name);
// Runs the program of Alt-F(slot+1); nothing happens for an empty slot.
void DIR_RunFunctionKey(int16_t slot);
// Starts the command interpreter; the user comes back with its own exit command.
void DIR_RunShell();

// The swap file every run uses, in the current directory at the time of the run.
extern const char kSwapFileName[];
