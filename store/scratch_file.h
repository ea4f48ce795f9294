// Files written whole. New content goes into a scratch file of the program's own beside the
// file it replaces ("KOLBRIN.$00" to "KOLBRIN.$99", made only where no file of that name is,
// so a file of the user's is never touched), is written out to the disk and renamed over
// the old file in one step: at every moment the name holds either the old file or the new
// one, whole. Scratch files a crash left behind, and a stale swap file, are never listed
// and are removed when the program starts.
#pragma once
#include <cstddef>

// Makes a fresh scratch file in the directory of `target` (a path or a bare name): its
// handle (binary, write-only), with its path in `scratch`; -1 when none could be made
// (errno_code says why).
int SCR_Create(const char* target, char* scratch, size_t room);
// Commits the scratch file's data and renames it over `target` (the handle must be closed
// already). On failure the scratch file goes, `target` stays as it was, and errno_code
// says why: 0 or -1.
int SCR_Replace(const char* scratch, const char* target);
// Is this a name of the program's own scratch files, or its swap file?
bool SCR_IsOwnName(const char* name);
// Removes the program's scratch files and swap file that a stopped run left in the current
// directory.
void SCR_RemoveStale();
