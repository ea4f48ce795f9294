// What happens to a decoded picture, shared by the ANSI and BIN viewers: the display that
// VideoMode picks, shown again while the user steps the mode, and the make-picture action.
#pragma once
#include <cstddef>
#include <cstdint>

// Which decoder filled the line store: ANSI pictures in the VGA modes go to the SVGA
// renderer when VGABugFix is on; BIN pictures always use the VGA renderer there.
enum class PictureSource : uint8_t { Ansi, Bin };

// Shows the picture by VideoMode, again for as long as the display reports a changed mode,
// and leaves the screen in 25-line text mode. Returns the display's result.
int16_t PIC_Present(int32_t length, PictureSource source);

// Two names of one file: the same name, the same true name through links, or one file by
// its device and index (a hard link).
bool PIC_SameFile(const char* a, const char* b);
// NAME.EXT becomes NAME.BMP in place (a name without "." gets ".BMP" added), within `room`
// bytes.
void PIC_MakeBmpName(char* path, size_t room);

// The make-picture action: the picture is written as NAME.BMP, and only once that file is
// written whole does the path become its name; then true. A refused picture, an empty one,
// a negative length, a file that cannot be written or one that would replace the picture
// itself writes nothing and leaves the path as it was.
bool PIC_MakePicture(char* path, size_t room, int32_t length);
