// What the user must see, said on the browser's screen: a raised box over the list with up
// to three lines of text (wrapped at blanks), until a key or a click. The box is drawn
// straight into text memory. Messages that also go to the standard error stream are shown
// here word for word.
#pragma once

constexpr int kNoticeColumns = 64;  // the box, frame included
constexpr int kNoticeTextColumns = kNoticeColumns - 4;
constexpr int kNoticeLines = 3;

// Shows the text, waits for a key or a click, and redraws the browser screen.
void DIR_ShowNotice(const char* text);
// Shows the text and waits for a key or a click; the caller redraws.
void DIR_Notice(const char* text);
void DIR_NoticeF(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Shows a question and waits for the answer: true for Y (either case), false for any other
// key or a click. The caller redraws.
bool DIR_Ask(const char* question);
// Draws the box with the text, without waiting.
void DIR_DrawNotice(const char* text);
// True when the current directory is a pack or lies in one (so nothing may be written).
bool DIR_InPack();
