// A one-line notice over the list (a limit reached, a pack that is read-only, a file that
// cannot be read): drawn in a box sized to its text, until a key or click.
#pragma once

// Draws the notice, waits for a key or click, and redraws the browser screen.
void DIR_ShowNotice(const char* text);
// Draws the notice box only (the caller waits and redraws).
void DIR_DrawNotice(const char* text);
// True when the current directory is a pack or lies in one (so nothing may be written).
bool DIR_InPack();
