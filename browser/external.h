// Handing work to other programs: the program search along PATH, used by the external
// commands and by the function-key lines of the configuration file.
#pragma once

constexpr int kSearchResultSize = 80;  // a found path holds up to 79 characters

// The full path of the first entry named program + ".EXE", ".COM" or ".BAT" (wildcards
// allowed) in the PATH directories taken in alphabetical order, the entry's name in lower
// case; an empty string when none matches. The text lives in one buffer that the next
// search overwrites.
const char* DIR_FindOnPath(const char* program);
