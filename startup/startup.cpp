#include "startup/startup.h"

#include <cctype>
#include <cstring>

#include "browser/browser.h"
#include "browser/config.h"
#include "browser/filelist.h"
#include "browser/screen.h"
#include "extras/crc.h"
#include "kits/svga/svgakit.h"
#include "machine/dos.h"
#include "machine/machine.h"
#include "runtime/dir.h"
#include "runtime/dos.h"
#include "runtime/stdio.h"
#include "runtime/stdlib.h"
#include "runtime/string.h"
#include "startup/debug.h"
#include "store/memory.h"
#include "store/scratch_file.h"
#include "store/slot.h"
#include "textview/input.h"
#include "textview/textscreen.h"

int16_t VideoMode = 0;
const char* const VideoModeNames[kVideoModeCount] = {"25LN", "50LN", "VGAW", "VGA",
                                                     "S480", "S600", "S768"};
int16_t StartDrive = 0;
char StartDirectory[81] = "";
char ConfigPath[81] = "";
const char* CommandInterpreter = nullptr;
char SavedPrompt[81] = "";

namespace {

const char kProgramName[] = "Kolbrin";
const char kBanner[] = "\nKolbrin v0.65k - text-mode art viewer by the Kolbrin team";

void CtrlBreakHandler() {
    rt::exit(0);
}

// Upper-cases a file mask from the command line and cuts it at the first line end.
void FileMaskText(const char* arg, char* out, size_t size) {
    SlotCopy(out, size, arg);
    out[std::strcspn(out, "\r\n")] = '\0';
    rt::strupr(out);
}

bool SameStart(const char* word, const char* name, size_t n) {
    return rt::strnicmp(word, name, n) == 0;
}

bool SameWord(const char* word, const char* name) {
    return rt::stricmp(word, name) == 0;
}

void ModeSwitch(const char* arg) {
    // The word starts after "-M" and one more character, normally ":".
    if (std::strlen(arg) < 4) return;
    const char* word = arg + 3;
    if (SameStart(word, "VGA", 3)) VideoMode = 3;
    if (SameStart(word, "25LN", 4)) VideoMode = 0;
    if (SameStart(word, "50LN", 4)) VideoMode = 1;
    if (SameWord(word, "VGAW")) VideoMode = 2;
    if (SameWord(word, "S480")) VideoMode = 4;
    if (SameWord(word, "S600")) VideoMode = 5;
    if (SameWord(word, "S768")) VideoMode = 6;
}

void PrintUsage() {
    rt::printf("Usage: %s [-D] [-S [num]] [-M:<mode>] [-I] [filespec]\n\n", "KOLBRIN.EXE");
    rt::printf("  -S [num]    Slideshow option, delay in seconds, default %d\n", 5);
    rt::printf("  -D          debug mode\n");
    rt::printf("  -M:<mode>   startup video mode: VGA, VGAW, 25LN, 50LN\n");
    rt::printf("  -I          enable OruColor (default)\n");
    rt::printf("  -A          Alphabetize file list config override (default)\n");

    rt::printf("  filespec    without wildcards, single file. View and exit to DOS.\n");
    rt::printf("              with wildcards and no -S, fill file list with filespec\n");
    rt::printf("              with wildcards and -S, slideshow mode.\n");
    rt::printf("\nExiting...\n");
}

// An exit before the shut-down sequence is registered still gives back the expanded memory.
[[noreturn]] void EarlyExit(int status) {
    LS_ReleaseStore();
    rt::exit(status);
}

}  // namespace

void I_ResetStartup() {
    VideoMode = 0;
    StartDrive = 0;
    StartDirectory[0] = ConfigPath[0] = SavedPrompt[0] = '\0';
    CommandInterpreter = nullptr;
}

int16_t I_EnterNamedPack(int argc, char** argv) {
    const char* named = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr || argv[i][0] == '\0' || argv[i][0] == '-' || argv[i][0] == '/')
            continue;
        if (named != nullptr) return 0;
        named = argv[i];
    }
    if (named == nullptr || std::strpbrk(named, "*?") != nullptr) return 0;
    pc::Drives& drives = pc::Current().dos().drives();
    if (!drives.IsPack(drives.Resolve(named))) return 0;
    const int previous = rt::getdisk();
    if (named[0] != '\0' && named[1] == ':') rt::setdisk(std::toupper(uint8_t(named[0])) - 'A');
    if (rt::chdir(named) != 0) {
        rt::setdisk(previous);
        return 0;
    }
    return 1;
}

int16_t I_ParseCommandLine(int argc, char** argv) {
    int16_t any_file_mask = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr || arg[0] == '\0') continue;
        if (std::strncmp(arg, "--ansi", 6) == 0 && (arg[6] == '=' || arg[6] == '\0')) {
            // --ansi=dos|modern: how ANSI files are read, over AnsiReading= of KOLBRIN.CNF.
            if (arg[6] != '=' || !DIR_AnsiReadingFromWord(arg + 7, &AnsiReading)) {
                rt::printf("--ansi must be dos or modern, not '%s'\n",
                           arg[6] == '=' ? arg + 7 : "");
                EarlyExit(kStatusUsage);
            }
            continue;
        }
        if (arg[0] == '-' || arg[0] == '/') {
            switch (std::toupper(static_cast<unsigned char>(arg[1]))) {
                case '?':
                case 'H':
                    PrintUsage();
                    EarlyExit(kStatusUsage);
                case 'A':
                    Alphabetize = 1;
                    break;
                case 'D':
                    DebugMode = 1;
                    break;
                case 'F':
                    rt::printf("Kolbrin Font loading requested. Exiting...\n");
                    EarlyExit(0);
                case 'I':
                    OruColor = 1;
                    break;
                case 'M':
                    ModeSwitch(arg);
                    break;
                default:  // S is accepted and does nothing; others are ignored
                    break;
            }
            continue;
        }
        if (!any_file_mask) IncludeCount = 0;  // the configured masks are dropped
        any_file_mask = 1;
        // Masks beyond the list's slots are dropped; long ones are cut to a slot.
        if (IncludeCount < kMaskListSize) {
            FileMaskText(arg, IncludeList[IncludeCount], kMaskSlot);
            ++IncludeCount;
        }
    }
    return any_file_mask;
}

void I_ReportMissingFiles(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr || arg[0] == '\0' || arg[0] == '-' || arg[0] == '/') continue;
        if (std::strpbrk(arg, "*?") != nullptr) continue;
        rt::ffblk found{};
        if (rt::findfirst(arg, &found, rt::FA_DIREC) == 0) continue;
        rt::eprintf("kolbrin: %s: no such file; kept as the file mask\n", arg);
    }
}

void I_Shutdown() {
    TXT_SetTextMode();
    TXT_CursorNormal();
    I_DeInit();
    if (DebugMode) {
        DBG_Log("*NOTICE* To remove this window, Edit KOLBRIN.CNF");
        TXT_PlaceCursor(0, 6);
    }
    rt::printf("%s\n", kBanner);
    rt::printf("Check out KOLBRIN.NEW for new features.\n");
    rt::setdisk(StartDrive);
    rt::chdir(StartDirectory);
}

int KOLBRIN_Main(int argc, char** argv) {
    // 1-5: break handler, chipset, banner, the browser's look, the video mode.
    rt::setvect(0x23, CtrlBreakHandler);
    ChipsetCode = kChipsetVesa;
    rt::printf("%s\n\n", kBanner);
    TXT_BrowserLook();
    VideoMode = 0;

    // 6: the processor.
    rt::printf("I_DetectCPU: ");
    int16_t cpu = svgakit::WhichProcessor();
    rt::printf("80%d Detected.\n", cpu);
    if (cpu < 386) {
        rt::printf("\nSorry, 80386 minimum required.\n");
        rt::exit(0);
    }

    // 7: the program file's own stamp.
    I_CheckCRC(argc > 0 ? argv[0] : "");

    // 8: what else runs on the machine.
    if (I_DetectDesqview()) {
        rt::printf("Desqview v%d.%2.2d detected, Hope you're using the PIF.\n", DesqviewMajor,
                   DesqviewMinor);
    }
    if (I_DetectWin()) rt::printf("I_DetectWin: MS Windows Detected.\n");
    if (I_DetectOS2()) rt::printf("I_DetectOS2: OS/2 Detected.\n");
    if (I_DetectXDOS()) rt::printf("I_DetectXDOS: 4DOS/NDOS Detected.\n");

    // 9-11: where we started, where the configuration is, the interpreter and prompt.
    char directory[66] = "";
    StartDrive = int16_t(rt::getdisk());
    rt::getcurdir(0, directory);
    std::snprintf(StartDirectory, sizeof StartDirectory, "%c:\\%s\\", 'A' + StartDrive, directory);
    char drive[rt::MAXDRIVE], dir[rt::MAXDIR], name[rt::MAXFILE], ext[rt::MAXEXT];
    rt::fnsplit(argc > 0 ? argv[0] : "", drive, dir, name, ext);
    std::snprintf(ConfigPath, sizeof ConfigPath, "%s%s%s", drive, dir, "KOLBRIN.CNF");
    CommandInterpreter = rt::getenv("COMSPEC");
    SlotCopy(SavedPrompt, rt::getenv("PROMPT"));

    // 12-14: the function-key table, the configuration, the interpreter's fallback.
    rt::far_void table = rt::farcalloc(kFunctionKeys, sizeof(FunctionKeyEntry));
    if (!table) rt::exit(kStatusNoTable);
    FunctionKeyTable = rt::far_ptr<FunctionKeyEntry>(table).native();
    if (DebugMode) DBG_Log("DIR_LoadConfig: Loading...");
    DIR_LoadConfig(ConfigPath);
    if (CommandInterpreter == nullptr && ComSpec[0] != '\0') CommandInterpreter = ComSpec;
    if (CommandInterpreter == nullptr) CommandInterpreter = "c:command.com";

    // 15-16: the mouse and the memory.
    MOUSE_Detect();
    if (MousePresent) rt::printf("I_DetectMouse: MS compatible mouse detected.\n");
    if (I_InitMem() != 0) {
        rt::printf(
            "\n\nKolbrin could not continue because enough memory for basic system functions\n"
            "was not available to the program. A minimum of 500k should be made available\n"
            "for most applications.\n");
        rt::printf("Far core available: %luk.\n", rt::farcoreleft() / 1024);
        EarlyExit(kStatusNoMemory);
    }

    // 17-18: the command line, then the shut-down sequence for every later exit.
    int16_t file_mask_given = I_ParseCommandLine(argc, argv);
    rt::atexit(I_Shutdown);
    // What a stopped run left here (a swap file, scratch files) goes before it is listed.
    SCR_RemoveStale();
    // A pack named alone on the command line is where the browser starts.
    if (file_mask_given && IncludeCount == 1 && I_EnterNamedPack(argc, argv)) {
        IncludeCount = 0;
        file_mask_given = 0;
    }
    DIR_InitFileList();
    I_ReportMissingFiles(argc, argv);

    // 19: one file named on the command line is shown alone, without the browser.
    if (file_mask_given && FileCount == 1) {
        DIR_OpenEntry(0);
        TXT_SetTextMode(25);
        rt::exit(0);
    }

    // 20: the browser, until the user leaves.
    DIR_RedrawAll();
    DIR_BrowserLoop();
    return 0;
}
