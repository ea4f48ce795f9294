/*
 * Prints a one-page report on the machine, its host systems and the memory, then waits for a key.
 * INFO_Screen calls the detection functions and asks for the free far memory as it prints; the
 * other figures come from globals such as ChipsetCode, PageCount and TagCount, which must be set
 * before the call. Optional items that were not found get no line, so the length of the report
 * varies.
 */
#include "extras/info.h"

#include "browser/filelist.h"
#include "kits/svga/svgakit.h"
#include "runtime/bios.h"
#include "runtime/dos.h"
#include "runtime/stdio.h"
#include "startup/debug.h"
#include "startup/startup.h"
#include "store/line_store.h"
#include "store/memory.h"
#include "textview/input.h"

const char kInfoVersion[] = "0.65k";

namespace {

// Indexed by the kit's chipset code, 1 to 20.
const char* const kChipsetNames[] = {
    "Acumos AVGA2/3 SuperVGA",
    "ATI Technologies 18/28/38/68800 SuperVGA",
    "Ahead V5000 Ver A SuperVGA",
    "Ahead V5000 Ver B SuperVGA",
    "Chips and Technologies 82C450/1/2/3/5/6/7 SuperVGA",
    "Cirrus Logic CL-GD 5xx,6xx,28xx,54xx,62xx SuperVGA",
    "Everex EV236/6xx Micro Enhancer SuperVGA",
    "Genoa 61/62/63/64/6600 SuperVGA",
    "NCR 77C21/22/22E/22E+ SuperVGA",
    "Oak Technologies OTI-037/67/77/87C SuperVGA",
    "Paradise/Western Digital PVGA1A,WD90C00/1x/2x/3x SuperVGA",
    "Realtek RT3106 SuperVGA",
    "Trident 8800CS,8900B/C/CL/CX,90x0 SuperVGA",
    "Tseng Labs ET3000-AX/BX/BP SuperVGA",
    "Tseng Labs ET4000/W32/W32I SuperVGA",
    "VESA compatible SuperVGA",
    "Video 7 HT-208/16 SuperVGA",
    "Avance Logic AL2101 SuperVGA",
    "MXIC MX68000/10 SuperVGA",
    "Primus P2000 SuperVGA",
};
// Derived from the array, so a name added at its end also widens the range INFO_ChipsetName
// accepts.
constexpr int16_t kChipsetCount = int16_t(sizeof kChipsetNames / sizeof kChipsetNames[0]);

// The whole 80 x 25 screen blanked in light grey on black, the cursor at the top left.
void ClearScreen() {
    rt::REGS r{};
    r.h.ah = 0x06;
    // For BIOS function 06h a count of 0 blanks the whole window instead of scrolling it. CX holds
    // the top left corner and DX the bottom right, both counted from 0.
    r.h.al = 0;
    r.h.bh = 0x07;
    r.x.cx = 0;
    r.h.dh = 24;
    r.h.dl = 79;
    rt::int86(0x10, &r, &r);
    // int86 stores the returned registers in r, so it is cleared before the next call.
    r = rt::REGS{};
    r.h.ah = 0x02;
    r.h.bh = 0;
    r.x.dx = 0;
    rt::int86(0x10, &r, &r);
}

}  // namespace

const char* INFO_ChipsetName(int16_t code) {
    // Codes count from 1 and the array from 0: code 16 reads index 15, the VESA entry. Zero and
    // negative codes get the stock name too.
    if (code >= 1 && code <= kChipsetCount) return kChipsetNames[code - 1];
    return "Stock VGA\n";
}

uint16_t INFO_Screen() {
    MOUSE_Hide();
    ClearScreen();
    rt::printf("Information screen for %s v%s\n", "Kolbrin", kInfoVersion);
    rt::printf("------------------------------------------------------------------------------\n");
    rt::printf("Build date/time: %s %s\n\n", __DATE__, __TIME__);
    rt::printf("Kolbrin detects the following:\n");
    if (MousePresent) rt::printf("  Microsoft compatible mouse.\n");
    if (I_DetectDesqview()) rt::printf("  Desqview Multitasking OS\n");
    if (I_DetectWin()) rt::printf("  Microsoft Windows OS\n");
    if (I_DetectOS2()) rt::printf("  OS/2 Operating System\n");
    if (I_DetectXDOS()) rt::printf("  4DOS/NDOS Command Interpreter\n");
    rt::printf("\nVideo card: %s\n", INFO_ChipsetName(ChipsetCode));
    // There is no newline here because the memory figures continue the line. A page counts as 16k,
    // so 64 pages print as 1024k.
    if (EmsPresent) rt::printf("EMS Active, ");
    rt::printf("%dk available for data (%ld lines of ANSI)\n", int(int16_t(PageCount * 16)),
               long(uint32_t(NominalLines)));
    rt::printf("Far core DOS memory available: %uk\n", unsigned(rt::farcoreleft() / 1024));
    rt::printf("Comspec=%s\n",
               CommandInterpreter != nullptr ? CommandInterpreter : "c:command.com");
    rt::printf("Taglist contains %d files, Filelist contains %d/%d files/entries.", int(TagCount),
               int(FileCount), int(FileListCount));
    // The second bound keeps the walk inside the table whatever TagCount says, and the precision
    // stops each name at kTagSlot characters even if its slot has no terminator.
    for (int i = 0; i < TagCount && i < kTagListSize; ++i)
        rt::printf("%.*s ", kTagSlot, TagList[i]);
    rt::printf("\n\nPress a key...\n");
    // bioskey(0) waits for the key and takes it out of the buffer; the scan code is in the high
    // byte, the character in the low one.
    return uint16_t(rt::bioskey(0));
}
