/*
 * Runs the interactive file list: it waits for a key or click, turns it into a cursor move, a
 * prompt, a file operation or a viewer, and repeats until a quit is asked for. DIR_BrowserLoop
 * hands the input to DIR_Dispatch, which calls the helpers; opening goes through DIR_OpenEntry,
 * where the entry's type picks the viewer. The helpers share the cursor and window positions,
 * FileList with its counts, and TagCount. Code that rebuilds the list must also reset the
 * positions before the next draw, because old positions may lie beyond the new list.
 */
#include "browser/browser.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "browser/config.h"
#include "browser/external.h"
#include "browser/file_kind.h"
#include "browser/filelist.h"
#include "browser/notice.h"
#include "browser/sauce.h"
#include "browser/screen.h"
#include "decode/anim.h"
#include "decode/ansi.h"
#include "decode/bin.h"
#include "decode/picture.h"
#include "decode/scene.h"
#include "decode/zmr.h"
#include "extras/crc.h"
#include "extras/info.h"
#include "extras/saver.h"
#include "extras/scroll.h"
#include "graphics/bmp.h"
#include "graphics/gif.h"
#include "graphics/picture.h"
#include "graphics/rip.h"
#include "machine/dos.h"
#include "machine/machine.h"
#include "runtime/bios.h"
#include "runtime/conio.h"
#include "runtime/dir.h"
#include "runtime/io.h"
#include "runtime/stdio.h"
#include "runtime/string.h"
#include "startup/startup.h"
#include "store/slot.h"
#include "textview/input.h"
#include "textview/textscreen.h"
#include "textview/viewer.h"

// CursorIndex is the highlighted entry, TopIndex the entry on the first visible row and CursorRow
// the distance between them, so CursorIndex == TopIndex + CursorRow. A move that changes one has
// to adjust another, or the highlighted row and the entry acted on drift apart. After a reset all
// three are 0 even if the list is empty, so 0 does not prove that an entry exists.
int16_t CursorIndex = 0, TopIndex = 0, CursorRow = 0;

namespace {

// Carries a quit request out of handlers that return nothing, such as MouseDispatch;
// DIR_BrowserLoop tests it after each input.
int16_t QuitRequested = 0;

// Key codes: scan code in the high byte, character in the low byte.
constexpr uint16_t kEsc = 0x011B, kAltX = 0x2D00, kEnter = 0x1C0D, kSpace = 0x3920, kUp = 0x4800,
                   kDown = 0x5000, kPgUp = 0x4900, kPgDn = 0x5100, kHome = 0x4700, kEnd = 0x4F00,
                   kInsert = 0x5200, kDelete = 0x5300, kF1 = 0x3B00, kAltH = 0x2300, kAltI = 0x1700,
                   kAltD = 0x2000, kAltS = 0x1F00, kAltC = 0x2E00, kAltB = 0x3000,
                   kKeypadPlus = 0x4E2B, kKeypadMinus = 0x4A2D, kAltF1 = 0x6800, kAltF10 = 0x7100;

// RunProgramEntry refuses to start an entry of this name.
const char kProgramFile[] = "KOLBRIN.EXE";

// Checks the index against the array's size as well as the count, so it holds as a guard before
// FileList is read. An empty list makes every index invalid, 0 included.
bool ValidIndex(int index) {
    return FileList != nullptr && index >= 0 && index < FileListCount && index < kFileListSize;
}

void ResetPositions() {
    CursorIndex = TopIndex = CursorRow = 0;
}

// The moves of the key table, without drawing.
void MoveUp() {
    if (CursorIndex <= 0) return;
    --CursorIndex;
    // Above the window's first row the window scrolls and the highlight stays on its row;
    // otherwise the highlight moves and the window stays. Changing exactly one of the two keeps
    // the sum equal to CursorIndex.
    if (CursorIndex < TopIndex) {
        --TopIndex;
    } else {
        --CursorRow;
    }
}

void MoveDown() {
    if (CursorIndex >= FileListCount - 1) return;
    ++CursorIndex;
    // The last visible entry is TopIndex + kListRows - 1; only a cursor past it scrolls the
    // window.
    if (CursorIndex - (kListRows - 1) > TopIndex) {
        ++TopIndex;
    } else {
        ++CursorRow;
    }
}

void PageUp() {
    if (FileListCount <= 0) return;
    CursorIndex = int16_t(CursorIndex - kListRows);
    if (CursorIndex < 0) CursorIndex = 0;
    // A cursor within the first kListRows entries shows the list from its start, so the row equals
    // the index. Further down, window and cursor both go back one page and the row is unchanged.
    if (CursorIndex < kListRows) {
        TopIndex = 0;
        CursorRow = CursorIndex;
    } else {
        TopIndex = int16_t(TopIndex - kListRows);
        if (TopIndex < 0) TopIndex = 0;
        CursorRow = int16_t(CursorIndex - TopIndex);
    }
}

void PageDown() {
    const int16_t n = FileListCount;
    if (n <= 0) return;
    CursorIndex = int16_t(CursorIndex + kListRows);
    if (CursorIndex > n - 1) CursorIndex = int16_t(n - 1);
    // Near the end the window is pinned so that the last entry sits on the bottom row. With n = 50
    // and a page of 20, a cursor moved to 35 exceeds 30, so TopIndex becomes 30 and CursorRow 5. A
    // list shorter than a page gives a negative top, which is raised to 0.
    if (n - kListRows < CursorIndex) {
        TopIndex = int16_t(n - kListRows);
        if (TopIndex < 0) TopIndex = 0;
    } else {
        TopIndex = int16_t(TopIndex + kListRows);
    }
    CursorRow = int16_t(CursorIndex - TopIndex);
}

void GoEnd() {
    const int16_t n = FileListCount;
    // An empty list leaves the positions as they are; without this test CursorIndex would become
    // -1.
    if (n <= 0) return;
    CursorIndex = int16_t(n - 1);
    TopIndex = int16_t(n - kListRows);
    if (TopIndex < 0) TopIndex = 0;
    CursorRow = int16_t(CursorIndex - TopIndex);
}

void RedrawRows() {
    DIR_DrawRows(TopIndex, CursorRow);
}

void StepVideoMode(int delta) {
    VideoMode = int16_t(VideoMode + delta);
    // Wraps at both ends, so plus on the last mode gives 0 and minus on 0 gives the last mode.
    if (VideoMode >= kVideoModeCount) VideoMode = 0;
    if (VideoMode < 0) VideoMode = kVideoModeCount - 1;
    DIR_DrawVideoTag();
}

void PlaceCursor(int16_t index) {
    if (index < 0 || index >= FileListCount) return;
    CursorIndex = index;
    // Puts the entry on the top row where the list is long enough below it; otherwise the window
    // stops at the last full page and the entry lies further down. The outer max covers lists
    // shorter than a page.
    TopIndex = int16_t(std::max(0, std::min<int>(index, FileListCount - kListRows)));
    CursorRow = int16_t(CursorIndex - TopIndex);
}

// The last name of the current directory ("" at a root).
void CurrentName(char* out, size_t room) {
    char directory[rt::MAXDIR] = "";
    out[0] = '\0';
    if (rt::getcurdir(0, directory) != 0) return;
    const char* last = std::strrchr(directory, '\\');
    // A directory directly under the root comes without a backslash, and then the whole string is
    // the name.
    SlotCopy(out, room, last != nullptr ? last + 1 : directory);
}

int16_t ChangeDirectory(const char* name) {
    TagCount = 0;
    // Out of a pack, the list comes back on the pack's own entry.
    char left[16] = "";
    const bool up = std::strcmp(name, "..") == 0;
    // The name has to be taken before chdir, since afterwards the current directory is already the
    // parent.
    if (up) CurrentName(left, sizeof left);
    // On failure the list and the cursor stay as they were; only the tag count has been cleared.
    if (rt::chdir(name) != 0) return kOpenBack;
    DIR_InitFileList();
    ResetPositions();
    if (up && left[0] != '\0') {
        for (int16_t i = 0; i < FileListCount; ++i) {
            // Only a pack entry matches, so leaving an ordinary directory puts the cursor at the
            // top. Case is ignored because the directory's name and the list's name may differ in
            // it.
            if (FileList[i].type == FT_PACK && strcasecmp(FileList[i].name, left) == 0) {
                PlaceCursor(i);
                break;
            }
        }
    }
    return kOpenBack;
}

// A pack is entered like a directory; one that cannot be read whole says why, and one that
// shows nothing at all is left again.
int16_t EnterPack(const char* name) {
    ChangeDirectory(name);
    // Asked about "." after the change of directory, so the answer concerns the pack just entered.
    const std::string trouble = pc::Current().dos().drives().PackTrouble(".");
    if (trouble.empty()) return kOpenBack;
    DIR_DrawScreen();
    DIR_ShowNotice(trouble.c_str());
    // The notice comes first, so the user sees the reason before the list returns to the parent. A
    // pack that still lists some files stays open.
    if (FileCount == 0) ChangeDirectory("..");
    DIR_DrawScreen();
    return kOpenBack;
}

int16_t ChangeDrive(const char* name) {
    TagCount = 0;
    // The drive letter is the second character of the entry's name.
    const char letter = char(std::toupper(static_cast<unsigned char>(name[1])));
    if (letter < 'A' || letter > 'Z') return kOpenBack;
    const int previous = rt::getdisk();
    rt::setdisk(letter - 'A');
    char directory[66];
    // The two calls count drives differently: for C, setdisk and getdisk use 2, while getcurdir
    // uses 3 because its 0 means the current drive. The change counts only if the drive was really
    // selected and its directory can be read; otherwise the previous drive is restored and the old
    // list stays valid.
    if (rt::getdisk() != letter - 'A' || rt::getcurdir(letter - 'A' + 1, directory) != 0) {
        rt::setdisk(previous);
        return kOpenBack;
    }
    DIR_InitFileList();
    ResetPositions();
    return kOpenBack;
}

// Why a file cannot be opened, for the user: the pack's own reason when it lies in one.
std::string WhyUnreadable(const char* name) {
    std::string trouble = pc::Current().dos().drives().PackTrouble(name);
    if (!trouble.empty()) return trouble;
    return std::string(name) + " cannot be read";
}

// A picture view; one that showed nothing says why.
int16_t ShowPicture(int16_t result) {
    // The viewer has already run when this is called, as its result is the argument, so
    // PictureTrouble describes that view. Trouble replaces the result with kOpenBack, which ends
    // OpenLoop.
    if (PictureTrouble[0] == '\0') return result;
    DIR_RedrawAll();
    DIR_ShowNotice(PictureTrouble);
    return kOpenBack;
}

// A viewer's result: one that failed outright goes back to the list rather than retry
// the same picture for ever.
int16_t ViewerResult(int16_t result) {
    return result < 0 ? kOpenBack : result;
}

// Enter and the View label: open, then follow the viewer to the next or previous entry.
void OpenLoop() {
    int16_t result = 1;
    while (result != kOpenBack) {
        result = DIR_OpenEntry(CursorIndex);
        // At either end of the list the cursor stays, and the same entry is opened again.
        if (result == kOpenNext && CursorIndex < FileListCount - 1) MoveDown();
        if (result == kOpenPrevious && CursorIndex > 0) MoveUp();
    }
    TXT_SetCursor(CursorShape::Hidden);
    DIR_RedrawAll();
}

void DeleteHighlighted() {
    if (DIR_InPack()) {
        DIR_ShowNotice("The pack is read-only: nothing is deleted");
        return;
    }
    DIR_DrawBox(DeleteBoxImage);
    const uint16_t key = IN_WaitInput();
    // A click counts as a refusal whatever its low byte holds. The index is tested last, so an
    // empty list ends here before FileList is read.
    if (key == kLeftClick || std::toupper(key & 0xFF) != 'Y' || !ValidIndex(CursorIndex)) {
        DIR_DrawScreen();
        return;
    }
    if (rt::unlink(FileList[CursorIndex].name) != 0) {
        // Said, and the entry stays: the file is still there.
        DIR_NoticeF("%s was not deleted: %s", FileList[CursorIndex].name,
                    rt::strerror(rt::errno_code));
        DIR_DrawScreen();
        return;
    }
    // A deleted file leaves the tag list too, so the side-by-side view never asks for it.
    if (FileList[CursorIndex].tag != 0xFF) DIR_ToggleTag(CursorIndex);
    DIR_RemoveEntry(CursorIndex);
    // Only removing the last entry leaves the cursor beyond the list. If that was the sole entry,
    // GoEnd does nothing and the cursor stays at 0.
    if (CursorIndex > FileListCount - 1) GoEnd();
    DIR_DrawScreen();
}

// Alt-D and the MkDesc label: a description file that could not be written is reported.
void WriteDescriptions() {
    if (DIR_InPack()) {
        DIR_ShowNotice("The pack is read-only: no description file is written");
        return;
    }
    if (DIR_WriteDescriptions() == 0) return;
    MOUSE_Hide();
    DIR_DrawBox(DescriptionsFailedBoxImage);
    IN_WaitInput();
    DIR_DrawScreen();
}

void NewMask() {
    DIR_DrawPrompt();
    TXT_CursorNormal();
    char mask[kPromptFieldCells + 1] = "";
    // Esc returns 0 and keeps the present masks, but the list is still read again and the cursor
    // goes to the top.
    if (DIR_EditLine(mask, int16_t(sizeof mask), kPromptFieldColumn, kPromptRow) != 0) {
        TXT_SetCursor(CursorShape::Hidden);
        rt::strupr(mask);
        // Clearing every slot first leaves the typed mask as the only one in force.
        std::memset(IncludeList, 0, sizeof IncludeList);
        SlotCopy(IncludeList[0], mask);
        IncludeCount = 1;
    }
    ResetPositions();
    TagCount = 0;
    DIR_InitFileList();
    DIR_DrawScreen();
}

bool StartsWith(int index, char letter) {
    return ValidIndex(index) && FileList[index].name[0] == letter;
}

void LetterJump(uint16_t code) {
    const int ch = code & 0xFF;
    // Needs the sorted list. Keys without a character have a low byte of 0 and are dropped by the
    // range test, so DIR_Dispatch can pass on codes it does not know.
    if (Alphabetize != 1 || ch < 0x41 || ch > 0x7A || FileListCount <= 0) return;
    const char letter = char(std::tolower(ch));
    // A repeated letter walks through the names that begin with it. With a1, a2, b1 and the cursor
    // on a1, the first "a" steps to a2; the second steps to b1, which does not match, so the
    // search below starts again from entry 0 and finds a1. Cursor and top move together, which
    // keeps the row.
    if (StartsWith(CursorIndex, letter) && CursorIndex < FileListCount - 1) {
        ++CursorIndex;
        ++TopIndex;
    }
    if (!StartsWith(CursorIndex, letter)) {
        int found = -1;
        // Searches the first FileCount entries only, not all FileListCount of them.
        for (int i = 0; i < FileCount && found < 0; ++i) {
            if (StartsWith(i, letter)) found = i;
        }
        if (found < 0) return;
        CursorIndex = TopIndex = int16_t(found);
        // The entry found goes on the top row unless that would leave empty rows below the list's
        // end; then the last full page is shown.
        if (FileListCount - kListRows < TopIndex) {
            TopIndex = int16_t(FileListCount - kListRows);
            if (TopIndex < 0) TopIndex = 0;
        }
    }
    CursorRow = int16_t(CursorIndex - TopIndex);
    DIR_DrawScreen();
}

void ShowCode(uint16_t code) {
    char text[8];
    // A 16-bit code takes at most four hex digits; Enter, 0x1C0D, shows as 1c0d.
    std::snprintf(text, sizeof text, "%x", unsigned(code));
    DIR_PutText(0, 0, text);
}

void ToggleTag() {
    DIR_ToggleTag(CursorIndex);
    RedrawRows();
}

// A file of the user's already there under the bitmap's name is replaced only when the user
// says so; the picture itself is left to the writer, which refuses it.
bool MayWriteBitmapOver(const char* picture) {
    char bmp[kAnsiNameRoom];
    SlotCopy(bmp, picture);
    PIC_MakeBmpName(bmp, sizeof bmp);
    rt::ffblk found{};
    // Hidden and read-only files are included in the search, so they too lead to the question. A
    // non-zero result means that the name is free.
    if (rt::findfirst(bmp, &found, rt::FA_HIDDEN | rt::FA_RDONLY) != 0) return true;
    if (PIC_SameFile(picture, bmp)) return true;
    char question[kNoticeLines * kNoticeTextColumns];
    std::snprintf(question, sizeof question,
                  "%s is there already. Replace it with the bitmap "
                  "of %s? (Y/N)",
                  found.ff_name, picture);
    const bool yes = DIR_Ask(question);
    DIR_DrawScreen();
    return yes;
}

void WriteBmp() {
    if (!ValidIndex(CursorIndex)) return;
    if (DIR_InPack()) {
        DIR_ShowNotice("The pack is read-only: no bitmap is written");
        return;
    }
    FileEntry& entry = FileList[CursorIndex];
    // Only these types have a writer for bitmaps; the key does nothing on other entries.
    if (entry.type != FT_BIN && entry.type != FT_ANSI && !SCENE_IsSceneType(entry.type)) return;
    // The writer turns the path into the bitmap's name only once the bitmap is written, so
    // the entry takes that name (LOGO.BIN -> LOGO.BMP) only then.
    char path[kAnsiNameRoom];
    SlotCopy(path, entry.name);
    if (!MayWriteBitmapOver(path)) return;
    // Clears an earlier failure, so the message tested at the end can only come from this write.
    BMP_ClearFailure();
    if (entry.type == FT_BIN) {
        BIN_View(path, kBinActionBmp, sizeof path);
    } else if (entry.type == FT_ANSI) {
        ANSI_View(path, kAnsiActionBmp, sizeof path);
    } else if (SCENE_IsSceneType(entry.type)) {
        SCENE_View(entry.type, path, kSceneActionBmp, sizeof path);
    } else {
        return;
    }
    if (std::strcmp(path, entry.name) != 0) DIR_RenameEntry(CursorIndex, path);
    TXT_SetCursor(CursorShape::Hidden);
    DIR_RedrawAll();
    // A failure said on the standard error stream is said on the screen as well.
    if (BmpFailure[0] != '\0') {
        DIR_Notice(BmpFailure);
        DIR_DrawScreen();
    }
}

void Saver() {
    SAVER_Run();
    DIR_RedrawAll();
}

// The help page (1) or the credits page (0).
void ScrollingPage(int16_t which) {
    SCROLL_TextScreen(which);
    DIR_RedrawAll();
}

void Information() {
    INFO_Screen();
    DIR_DrawScreen();
}

// The pointer goes while another program has the screen; the redraw brings it back.
void Shell() {
    MOUSE_Hide();
    DIR_RunShell();
    TXT_SetCursor(CursorShape::Hidden);
    DIR_RedrawAll();
}

// A program from the list: checked against its stamp, run, and its last words left on the
// screen until a key.
int16_t RunProgramEntry(const char* name) {
    // The browser does not start a second copy of itself from its own list.
    if (strcasecmp(name, kProgramFile) == 0) return kOpenBack;
    TXT_SetTextMode();
    CRC_Mod(name);
    // Keys typed while the program ran are thrown away; otherwise one of them would satisfy getch
    // and the program's last output would vanish at once.
    IN_FlushKeys();
    rt::printf("\nGently massage your space bar...");
    rt::getch();
    return kOpenBack;
}

void MouseDispatch() {
    const int x = MouseColumn, y = MouseRow;
    if (x >= kBarLeftColumn && x <= kBarRightColumn && y >= kBarTopRow && y <= kBarBottomRow) {
        // The case numbers are screen rows. Labels that take up two rows have two cases, and on
        // row 9 only the plus and minus columns react.
        switch (y) {
            case 1:
                ScrollingPage(1);
                break;
            case 2:
            case 3:
                NewMask();
                break;
            case 4:
            case 5:
                DeleteHighlighted();
                break;
            case 6:
                ToggleTag();
                break;
            case 7:
                OpenLoop();
                break;
            case 8:
                QuitRequested = 1;
                break;
            case 9:
                if (x == kBarPlusColumn) StepVideoMode(+1);
                if (x == kBarMinusColumn) StepVideoMode(-1);
                break;
            case 10:
                Information();
                break;
            case 11:
                WriteDescriptions();
                break;
            case 12:
                Saver();
                break;
            case 13:
                Shell();
                break;
            default:
                break;
        }
        return;
    }
    if (x >= kListLeftColumn && x <= kListRightColumn && y >= kListTopRow &&
        y < kListTopRow + kListRows) {
        MOUSE_Hide();
        // A click on the highlighted row opens the entry; a click on another row only moves the
        // highlight there. The entry is opened once, so unlike OpenLoop a request for the next or
        // previous entry is not followed.
        if (y == CursorRow + kListTopRow) {
            DIR_OpenEntry(CursorIndex);
            TXT_BrowserLook();
        } else if (ValidIndex(TopIndex + y - kListTopRow)) {
            CursorRow = int16_t(y - kListTopRow);
            CursorIndex = int16_t(TopIndex + CursorRow);
        }
        DIR_DrawScreen();
        MOUSE_Show();
    }
}

}  // namespace

int16_t DIR_OpenEntry(int16_t index) {
    MOUSE_Hide();
    // Tagged files take precedence: the index is ignored and all of them are shown together,
    // whichever entry is highlighted.
    if (TagCount >= 1) {
        VIEW_SetTitle("");
        return ViewerResult(ANSI_ViewTagged(TagList, TagCount));
    }
    if (!ValidIndex(index)) return kOpenBack;
    FileEntry& entry = FileList[index];
    // A copy, because entering a directory or pack rebuilds FileList while the name is in use, and
    // because some viewers are given the buffer with its size. The list's own name stays
    // untouched.
    char name[sizeof entry.name + 1];
    SlotCopy(name, entry.name);
    char long_name[64];
    VIEW_SetTitle(DIR_LongName(name, long_name, int(sizeof long_name)) ? long_name : "");
    // A file that cannot be opened is said so, rather than shown as an empty picture.
    if (entry.type != FT_DIRECTORY && entry.type != FT_DRIVE && entry.type != FT_PACK &&
        entry.type != FT_EXE && entry.type != FT_EXTERNAL && entry.type != FT_NONE) {
        const int handle = rt::open(name, rt::kOpenRead | rt::kOpenBinary);
        if (handle < 0) {
            DIR_RedrawAll();
            DIR_ShowNotice(WhyUnreadable(name).c_str());
            return kOpenBack;
        }
        rt::close(handle);
    }
    switch (entry.type) {
        case FT_ANSI:
            return ViewerResult(ANSI_View(name, VideoMode, sizeof name));
        case FT_DIRECTORY:
            return ChangeDirectory(name);
        case FT_PACK:
            return EnterPack(name);
        case FT_DRIVE:
            return ChangeDrive(name);
        case FT_ZMR:
            return ViewerResult(ZMR_View(name));
        case FT_BIN:
            return ViewerResult(BIN_View(name, VideoMode, sizeof name));
        case FT_ANIM:
            return ViewerResult(ANIM_View(name));
        case FT_XBIN:
        case FT_ADF:
        case FT_IDF:
        case FT_PCBOARD:
        case FT_AVATAR:
        case FT_TUNDRA:
            return ViewerResult(SCENE_View(entry.type, name, VideoMode, sizeof name));
        case FT_GIF:
            return ShowPicture(GIF_View(name));
        case FT_PNG:
        case FT_JPEG:
        case FT_PCX:
        case FT_BMP:
            return ShowPicture(PIC_View(name));
        case FT_RIP:
            return ViewerResult(RIP_View(name));
        case FT_EXE:
            return RunProgramEntry(name);
        case FT_EXTERNAL:
            TXT_SetTextMode();
            DIR_RunExternal(name);
            return kOpenBack;
        default:
            // FT_NONE names no viewer at all.
            return kOpenBack;
    }
}

int16_t DIR_Dispatch(uint16_t code) {
    switch (code) {
        case kEsc:
        case kAltX:
            QuitRequested = 1;
            break;
        case kEnter:
            OpenLoop();
            break;
        case kSpace:
            ToggleTag();
            break;
        case kUp:
            MoveUp();
            RedrawRows();
            break;
        case kDown:
            MoveDown();
            RedrawRows();
            break;
        case kPgUp:
            PageUp();
            RedrawRows();
            break;
        case kPgDn:
            PageDown();
            RedrawRows();
            break;
        case kHome:
            ResetPositions();
            DIR_DrawScreen();
            break;
        case kEnd:
            GoEnd();
            DIR_DrawScreen();
            break;
        case kInsert:
            NewMask();
            break;
        case kDelete:
            DeleteHighlighted();
            break;
        case kAltD:
            WriteDescriptions();
            break;
        case kAltS:
            Saver();
            break;
        case kAltI:
            Information();
            break;
        case kF1:
            ScrollingPage(1);
            break;
        case kAltH:
            ScrollingPage(0);
            break;
        case kAltB:
            WriteBmp();
            break;
        case kKeypadPlus:
            StepVideoMode(+1);
            break;
        case kKeypadMinus:
            StepVideoMode(-1);
            break;
        case kLeftClick:
            MouseDispatch();
            break;
        case kAltC:
            Shell();
            break;
        default:
            // Alt-F1 to Alt-F10 have consecutive scan codes, 0x68 to 0x71, so the difference gives
            // 0 to 9. The low byte must be 0, or a code in this range that carries a character
            // would be taken for a function key.
            if (code >= kAltF1 && code <= kAltF10 && (code & 0xFF) == 0) {
                MOUSE_Hide();
                DIR_RunFunctionKey(int16_t((code >> 8) - (kAltF1 >> 8)));
                break;
            }
            LetterJump(code);
            if (DebugMode) ShowCode(code);
            break;
    }
    return QuitRequested;
}

void DIR_BrowserLoop() {
    // Cleared on entry, so the loop can be started again after an earlier quit.
    QuitRequested = 0;
    while (QuitRequested == 0) {
        DIR_Dispatch(IN_WaitInput());
        // Handlers hide the pointer while they draw or give up the screen; it is brought back
        // here, whichever path they took.
        MOUSE_Show();
    }
}

// Edits one line in place and returns 1 when it is accepted, 0 on Esc or when the buffer is null
// or shorter than two bytes. Up to size - 1 characters fit. Inside the loop the cursor position
// stays between 0 and length, and length never exceeds room, so the terminator always has its
// place.
int16_t DIR_EditLine(char* buffer, int16_t size, int16_t column, int16_t row) {
    if (buffer == nullptr || size < 2) return 0;
    const int room = size - 1;
    std::memset(buffer, 0, size_t(size));
    int length = 0, position = 0;
    // True until the first edit. While it holds, the field on the screen is left as the caller
    // drew it, and accepting gives "*.*".
    bool untouched = true;
    auto blank_field = [&]() {
        for (int i = 0; i < room; ++i) DIR_PutText(column + i, row, " ");
    };
    auto show = [&]() {
        for (int i = 0; i < room; ++i) {
            const char cell[2] = {i < length ? buffer[i] : ' ', '\0'};
            DIR_PutText(column + i, row, cell);
        }
    };
    auto touch = [&]() {
        if (!untouched) return;
        blank_field();
        untouched = false;
    };
    TXT_PlaceCursor(column, row);
    while (true) {
        const int key = rt::getch();
        if (key == 27) return 0;
        // Space ends the input just as Enter does, so a mask cannot contain one.
        if (key == '\r' || key == '\t' || key == '\n' || key == ' ') {
            if (untouched) {
                SlotCopy(buffer, size_t(size), "*.*");
            } else {
                // The text is cut at the cursor: with ABC typed and one step left, Enter returns
                // AB.
                buffer[position] = '\0';
            }
            return 1;
        }
        // Extended keys arrive as two reads, this prefix and then a scan code: 75 is left, 77 is
        // right. Others are dropped without a redraw.
        if (key == 0 || key == 0xE0) {
            const int extended = rt::getch();
            if (extended == 75) {
                touch();
                if (position > 0) --position;
            } else if (extended == 77) {
                // Right on an untouched field takes up "*.*" as text to edit, with the cursor
                // after its first character.
                if (untouched) {
                    SlotCopy(buffer, size_t(size), "*.*");
                    length = int(std::strlen(buffer));
                    untouched = false;
                }
                if (position < length) ++position;
            } else {
                continue;
            }
        } else if (key == 8) {
            touch();
            if (position > 0) {
                --position;
                // The count includes the terminator. With ABC and the cursor at the end, position
                // drops to 2 and one byte, the zero, moves over the C.
                std::memmove(buffer + position, buffer + position + 1, size_t(length - position));
                --length;
                buffer[length] = '\0';
            }
        } else {
            touch();
            if (length == room) --length;  // a full field lets its last character go
            // Opens a gap at the cursor. With room for 4, ABCD and the cursor after A, typing X
            // first drops D, then shifts BC and gives AXBC, and the zero lands in the buffer's
            // last byte.
            std::memmove(buffer + position + 1, buffer + position, size_t(length - position));
            buffer[position++] = char(key);
            buffer[++length] = '\0';
        }
        if (!untouched) show();
        TXT_PlaceCursor(int16_t(column + position), row);
        // A cursor that reaches the end of the field accepts the line without Enter. This also
        // keeps position below room at the start of each round, which the insertion relies on.
        if (position >= room) {
            buffer[position] = '\0';
            return 1;
        }
    }
}

// Resets the positions and the quit flag only; the list, the tags and the masks are left alone.
void DIR_ResetBrowser() {
    ResetPositions();
    QuitRequested = 0;
}
