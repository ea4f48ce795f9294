// Kolbrin's program entry: machine checks, self check, detections, configuration, memory,
// the command line, then the single file or the browser; and the shut-down sequence.
#pragma once
#include <cstdint>

// How pictures are shown: 0 25LN, 1 50LN, 2 VGAW, 3 VGA, 4 S480, 5 S600, 6 S768.
extern int16_t VideoMode;
constexpr int16_t kVideoModeCount = 7;
extern const char* const VideoModeNames[kVideoModeCount];

extern int16_t StartDrive;
extern char StartDirectory[81];
extern char ConfigPath[81];
extern const char* CommandInterpreter;  // COMSPEC, the ComSpec setting, or "c:command.com"
extern char SavedPrompt[81];

// Exit statuses.
constexpr int kStatusUsage = 255;
constexpr int kStatusNoMemory = 1;
constexpr int kStatusNoTable = 1;

void I_Shutdown();
// Reads the switches and file masks; returns 1 when a file mask was
// given. Ends the program for -?, -H and -F.
int16_t I_ParseCommandLine(int argc, char** argv);
// A file named on the command line (no wildcards) that is not there is kept as the file
// mask; stderr says so, as it says of a host path that is not there.
void I_ReportMissingFiles(int argc, char** argv);
// When the one name on the command line is a pack, makes it the current directory: 1.
int16_t I_EnterNamedPack(int argc, char** argv);
// The program's own main.
int KOLBRIN_Main(int argc, char** argv);
// Puts the module's state back as at program start (a new run in the same process).
void I_ResetStartup();
