/*
 * Lays out a DOS program's memory and answers its interrupt 21h calls. Install comes first: it
 * writes the memory chain, the environment and the PSP and points the DOS vectors at native
 * handlers, after which SetCommandLine can rewrite the environment and the command tail. An int
 * 21h call enters Services, which runs a pending break, offers the call to DosFiles and handles
 * the rest in its own switch, with results going back in the same Registers. Console text and
 * waiting key reads pass through interrupts 10h and 16h. The program ends by a RunEnded exception
 * thrown out of a handler.
 */
#include "machine/dos.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

#include "machine/bios.h"
#include "machine/cp437.h"
#include "machine/dos_files.h"
#include "machine/host_files.h"
#include "machine/host_link.h"
#include "machine/machine.h"

namespace pc {

namespace {

// A segment, so the chain starts at linear address 8000h and the first 32 KB of memory stay
// outside it.
constexpr uint16_t kFirstMcb = 0x0800;
// 4 KB of environment, whatever the host's holds, so that memory is laid out the same on
// every machine.
constexpr uint16_t kEnvironmentParagraphs = 0x100;
// The program's own code and data, as the loader leaves them; the rest is free.
constexpr uint16_t kProgramImageParagraphs = 0x1800;
// 16 paragraphs of 16 bytes: the 100h bytes that come before the program's image.
constexpr uint16_t kPspParagraphs = 0x10;
// The DOS PATH leaves room under the 255 characters programs read of it.
constexpr size_t kDosPathRoom = 200;

}  // namespace

// drives_ has to exist before files_, which is handed a reference to it; the header declares them
// in that order, and that order is what the compiler follows. Destruction runs the other way, so
// files_ goes first.
Dos::Dos(Machine& machine)
    : machine_(machine),
      chain_(machine.mem),
      drives_(std::make_unique<Drives>(machine.profile())),
      files_(std::make_unique<DosFiles>(machine, *this, *drives_)) {}

// Defined here because the header only forward-declares DosFiles, and deleting it through
// unique_ptr needs the complete type.
Dos::~Dos() = default;

// With 640 KB, top is A000h. The blocks then fall at fixed places: environment 0801h, program
// header 0901h, PSP 0902h, free header 2112h, which leaves A000h - 2112h - 1 = 7EEDh free
// paragraphs.
void Dos::Install() {
    Memory& mem = machine_.mem;
    uint16_t top = uint16_t(machine_.profile().conventional_kb * 64);

    // The environment, then the program (its PSP and image), then one free block to the top.
    chain_.set_first(kFirstMcb);
    // A block's header takes the one paragraph right before its data, so each data segment is its
    // header plus 1.
    environment_ = uint16_t(kFirstMcb + 1);
    uint16_t program_mcb = uint16_t(environment_ + kEnvironmentParagraphs);
    psp_ = uint16_t(program_mcb + 1);
    uint16_t program_size = kPspParagraphs + kProgramImageParagraphs;
    uint16_t free_mcb = uint16_t(psp_ + program_size);
    // 'M' says another block follows and 'Z' marks the last one. The second value is the owner:
    // the program's PSP here, 0 for a free block.
    chain_.Write(kFirstMcb, {'M', psp_, kEnvironmentParagraphs});
    chain_.Write(program_mcb, {'M', psp_, program_size});
    // A machine too small for the program keeps an empty last block rather than a chain
    // that runs past the top of memory.
    uint16_t free_size = top > free_mcb + 1 ? uint16_t(top - free_mcb - 1) : 0;
    chain_.Write(free_mcb, {'Z', 0, free_size});

    // Needs environment_, set above. SetCommandLine writes the block again with the path it is
    // given.
    WriteEnvironment("C:\\PROGRAM.EXE");
    uint32_t psp = Linear(psp_, 0);
    // CD 20 is the instruction INT 20h, so a program that returns to offset 0 of its PSP ends.
    mem[psp] = 0xCD;
    mem[psp + 1] = 0x20;
    // Fixed PSP fields: the segment just past the program's memory at 2, the environment's segment
    // at 2Ch.
    mem.SetWord(psp + 2, top);
    mem.SetWord(psp + 0x2C, environment_);
    // An empty command tail is a zero length followed by a carriage return.
    mem[psp + 0x80] = 0;
    mem[psp + 0x81] = 0x0D;
    // The default transfer area is the same 128 bytes as the command tail, so a file search
    // overwrites the tail unless the program has moved the area first.
    files_->SetTransferArea(psp_, 0x80);

    // Int 20h carries no exit code, so the run ends with 0.
    machine_.SetVector(0x20, machine_.InstallNative([](Registers&) { throw RunEnded{0}; }));
    machine_.SetVector(0x21, machine_.InstallNative([this](Registers& r) { Services(r); }));
    machine_.SetVector(0x23,
                       machine_.InstallNative([this](Registers& r) { DefaultBreakHandler(r); }));
    machine_.SetVector(0x24, machine_.InstallNative([](Registers& r) { r.set_al(3); }));  // fail
    // The Break key only sets a flag here. Int 23h runs later, from CheckBreak, and not in the
    // middle of the keyboard's work.
    machine_.SetVector(0x1B, machine_.InstallNative([this](Registers&) { RaiseBreak(); }));
    machine_.SetVector(0x28, machine_.InstallNative([](Registers&) {}));
    // Does nothing, so an installation check made with AL = 0 gets AL = 0 back: not installed.
    machine_.SetVector(0x2F, machine_.InstallNative([](Registers&) {}));
}

// Turns the host's colon-separated PATH into a DOS one joined by semicolons, at most kDosPathRoom
// characters long. dos_path returns an empty string for a directory that has no DOS name.
std::string Dos::DosSearchPath(const std::function<std::string(const std::string&)>& dos_path) {
    // Directories that are missing, or the same directory named twice (through a link, say),
    // take no room: the DOS PATH is short.
    std::vector<std::string> dirs;
    // Counts the non-empty host entries, also those dropped below, for the message at the end.
    size_t listed = 0;
    if (const std::optional<std::string> host_path = host_os::Variable("PATH")) {
        const std::string& list = *host_path;
        size_t start = 0;
        // start may equal the size after a trailing colon; the empty entry this gives is skipped
        // and the loop ends.
        while (start <= list.size()) {
            size_t colon = list.find(':', start);
            std::string dir =
                list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (!dir.empty()) {
                ++listed;
                std::string dos = dos_path(dir);
                if (!dos.empty() && std::find(dirs.begin(), dirs.end(), dos) == dirs.end())
                    dirs.push_back(dos);
            }
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
    }
    // Length of the kept entries with one semicolon between neighbours: entries of 10 and 12
    // characters make 23.
    auto joined_size = [](const std::vector<std::string>& list, const std::vector<bool>& keep) {
        size_t size = 0, count = 0;
        for (size_t i = 0; i < list.size(); ++i)
            if (keep[i]) size += list[i].size(), ++count;
        return count == 0 ? 0 : size + count - 1;
    };
    std::vector<bool> keep(dirs.size(), true);
    if (joined_size(dirs, keep) > kDosPathRoom) {
        // Too long: the system's own directories stay (the ordinary commands live there),
        // then the others in their order while they fit; what is kept keeps its order.
        std::vector<std::string> system;
        for (const char* host : {"/usr/local/bin", "/usr/bin", "/bin"}) {
            std::string dos = dos_path(host);
            if (!dos.empty()) system.push_back(dos);
        }
        std::fill(keep.begin(), keep.end(), false);
        // First pass, system directories only. Each is marked, measured and unmarked again if the
        // list grows too long.
        for (size_t i = 0; i < dirs.size(); ++i) {
            if (std::find(system.begin(), system.end(), dirs[i]) == system.end()) continue;
            keep[i] = true;
            if (joined_size(dirs, keep) > kDosPathRoom) keep[i] = false;
        }
        // Second pass, the others. A long entry that fails does not stop the search: with 195
        // characters used, one of 10 is left out (206), but a later one of 4 still fits (200).
        for (size_t i = 0; i < dirs.size(); ++i) {
            if (keep[i]) continue;
            keep[i] = true;
            if (joined_size(dirs, keep) > kDosPathRoom) keep[i] = false;
        }
    }
    std::string path;
    size_t kept = 0;
    for (size_t i = 0; i < dirs.size(); ++i) {
        if (!keep[i]) continue;
        path += (path.empty() ? "" : ";") + dirs[i];
        ++kept;
    }
    // Directories that are missing or repeated do not count as shortening, since they never
    // reached dirs. The flag keeps the message to one, though the environment is written more than
    // once.
    if (kept < dirs.size() && !path_shortened_told_) {
        path_shortened_told_ = true;
        std::fprintf(stderr,
                     "PATH shortened for DOS: %zu of its %zu directories kept "
                     "(/usr/local/bin, /usr/bin and /bin first)\n",
                     kept, listed);
    }
    return path;
}

// COMSPEC, PATH and PROMPT come first because WriteEnvironment fills its block in this order and
// drops what no longer fits.
std::vector<std::string> Dos::HostEnvironment() {
    std::vector<std::string> vars;
    auto dos_path = [this](const std::string& host) -> std::string {
        std::optional<std::string> p = drives_->DosPathOf(host);
        return p ? *p : std::string();
    };
    // COMSPEC and PATH as DOS paths: the host's shell is the command interpreter.
    const bool host_names = machine_.profile().host_search_path;
    // COMSPEC wins over SHELL, and /bin/sh is the last choice. If the one chosen has no DOS path,
    // or the profile keeps host names out, C:\COMMAND.COM is named instead.
    const std::optional<std::string> comspec = host_os::Variable("COMSPEC");
    const std::optional<std::string> shell = host_os::Variable("SHELL");
    std::string command = host_names ? dos_path(comspec ? *comspec
                                                : shell ? *shell
                                                        : "/bin/sh")
                                     : std::string();
    if (command.empty()) command = "C:\\COMMAND.COM";
    vars.push_back("COMSPEC=" + command);
    std::string path = host_names ? DosSearchPath(dos_path) : std::string();
    vars.push_back("PATH=" + path);
    const std::optional<std::string> prompt = host_os::Variable("PROMPT");
    vars.push_back("PROMPT=" + (prompt ? *prompt : std::string("$P$G")));
    for (const std::string& entry : host_os::Environment()) {
        size_t eq = entry.find('=');
        // An entry without a name or without '=' is no DOS variable.
        if (eq == 0 || eq == std::string::npos) continue;
        std::string name = entry.substr(0, eq);
        // These three were written above in their DOS form; a second copy would contradict it.
        if (name == "COMSPEC" || name == "PATH" || name == "PROMPT") continue;
        // Only printable ASCII passes, under a name of capitals, digits and underscores: LANG=C
        // stays, http_proxy=x goes. Bytes from 80h up fail whether char is signed or not.
        bool plain = true;
        for (char c : entry) plain = plain && c >= 0x20 && c < 0x7F;
        for (char c : name)
            plain = plain && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
        if (plain) vars.push_back(entry);
    }
    return vars;
}

// The block is the variables, each closed by a NUL, one more NUL to end the list, the word 1, and
// the program's path with its NUL. Programs find their own path by reading past the list.
void Dos::WriteEnvironment(const std::string& program_path) {
    Memory& mem = machine_.mem;
    const size_t room = size_t(kEnvironmentParagraphs) * 16;
    // The bytes that follow the list: the word 1, the path and its NUL. They are set aside before
    // any variable is placed.
    const size_t tail = 2 + program_path.size() + 1;
    std::string block;
    for (const std::string& var : HostEnvironment()) {
        // The two ones are the variable's own NUL and the NUL that ends the list. A variable that
        // is too long is passed over, and shorter ones after it may still go in.
        if (block.size() + var.size() + 1 + 1 + tail > room)
            continue;  // what does not fit stays out
        block += var;
        block += '\0';
    }
    block += '\0';
    // The word 0001h, low byte first: the number of strings that follow, here just the path.
    block += '\1';
    block += '\0';
    block += program_path;
    block += '\0';
    // Writes the whole room, so nothing of a longer earlier block remains after the new one.
    for (size_t i = 0; i < room; ++i) {
        mem[Linear(environment_, uint16_t(i))] = i < block.size() ? uint8_t(block[i]) : 0;
    }
}

// Call after Install, which sets the segments written to here.
void Dos::SetCommandLine(const std::string& program_path, const std::string& tail) {
    WriteEnvironment(program_path);
    Memory& mem = machine_.mem;
    uint32_t psp = Linear(psp_, 0);
    // 126 characters from 81h leave the last byte of the PSP, FFh, for the carriage return. The
    // length byte does not count that return.
    size_t n = std::min<size_t>(tail.size(), 126);
    mem[psp + 0x80] = uint8_t(n);
    for (size_t i = 0; i < n; ++i) mem[psp + 0x81 + uint32_t(i)] = uint8_t(tail[i]);
    mem[psp + 0x81 + uint32_t(n)] = 0x0D;
}

bool Dos::ChainIntact() const {
    return chain_.Intact();
}

uint16_t Dos::Allocate(uint16_t paragraphs, uint16_t* largest_free) {
    return chain_.Allocate(paragraphs, psp_, largest_free);
}

bool Dos::Free(uint16_t segment) {
    return chain_.Free(segment);
}

bool Dos::Resize(uint16_t segment, uint16_t paragraphs, uint16_t* largest_possible) {
    return chain_.Resize(segment, paragraphs, largest_possible);
}

uint16_t Dos::LargestFree() const {
    return chain_.LargestFree();
}

// Each byte goes to the BIOS teletype in the PC's character set, while the host gets a UTF-8 copy.
// stream matters only for that copy.
void Dos::ConsoleWrite(int stream, const uint8_t* bytes, size_t count) {
    std::string copy;
    for (size_t i = 0; i < count; ++i) {
        uint8_t c = bytes[i];
        Registers regs;
        regs.ax = uint16_t(0x0E00 | c);
        // Page 0 in BH and colour 7 in BL, which the teletype uses in graphics modes.
        regs.bx = 0x0007;
        machine_.Interrupt(0x10, regs);
        // Carriage return and bell stay out of the copy, so the host sees a DOS line end as a
        // single newline.
        if (c == '\r' || c == 0x07) continue;
        if (c == '\n' || c == '\t' || c == '\b') {
            copy += char(c);
        } else {
            // Code 81h, for example, is ü (U+00FC) and takes two bytes in the copy.
            Utf8Append(copy, Cp437ToUnicode(c));
        }
    }
    console_output += copy;
    if (machine_.host() != nullptr && !copy.empty()) machine_.host()->Console(stream, copy);
}

void Dos::CheckBreak() {
    if (!break_pending_) return;
    // Cleared before the handler runs: a handler that makes a DOS call comes back here and would
    // otherwise start itself again without end.
    break_pending_ = false;
    machine_.mem[bda::kBreakFlag] &= 0x7F;
    // The 0000h key the BIOS left for the break is not a key to read.
    if (machine_.bios().KeyAvailable() && machine_.bios().PeekKey() == 0) machine_.bios().PopKey();
    // The handler gets registers of its own, so the interrupted call's are untouched. If it
    // returns, that call goes on.
    Registers regs;
    machine_.Interrupt(0x23, regs);
}

void Dos::DefaultBreakHandler(Registers&) {
    static const uint8_t kCaret[] = {'^', 'C', '\r', '\n'};
    ConsoleWrite(1, kCaret, sizeof(kCaret));
    // Set before the throw, because the exit code 0 alone looks like a normal end.
    ended_by_break = true;
    throw RunEnded{0};
}

// The scan code is in the high byte and the character in the low one: a capital A gives 1E41h.
uint16_t Dos::ReadKeyWaiting() {
    Registers regs;
    regs.set_ah(0x00);
    machine_.Interrupt(0x16, regs);
    return regs.ax;
}

// DosFiles has first claim on a function number; the switch below sees only what it declined.
// Function 0Ch calls back into this method.
void Dos::Services(Registers& regs) {
    CheckBreak();
    if (files_->Services(regs)) return;
    auto fail = [&regs](uint16_t code) {
        regs.ax = code;
        regs.set_carry(true);
    };
    // An extended key is read in two calls. F1 arrives as 3B00h: the first read returns 0 and
    // stores 3Bh, the next returns 3Bh without touching the keyboard. A stored 0 means nothing is
    // pending.
    auto read_char = [this]() -> uint8_t {
        if (pending_scan_ != 0) {
            uint8_t scan = pending_scan_;
            pending_scan_ = 0;
            return scan;
        }
        uint16_t code = ReadKeyWaiting();
        // The break may have come while the read was waiting; its handler runs now and not at the
        // next DOS call.
        CheckBreak();
        uint8_t ch = uint8_t(code);
        if (ch == 0 || ch == 0xE0) {
            pending_scan_ = uint8_t(code >> 8);
            return 0;
        }
        return ch;
    };
    // The second half of an extended key counts as waiting, or a program that polls before each
    // read would miss it. Int 16h, AH 1, sets the zero flag when no key is there.
    auto key_waiting = [this]() {
        if (pending_scan_ != 0) return true;
        Registers r;
        r.set_ah(0x01);
        machine_.Interrupt(0x16, r);
        return !r.zero();
    };

    switch (regs.ah()) {
        case 0x01: {
            uint8_t c = read_char();
            ConsoleWrite(1, &c, 1);
            regs.set_al(c);
            return;
        }
        case 0x02: {
            uint8_t c = regs.dl();
            ConsoleWrite(1, &c, 1);
            regs.set_al(c);
            return;
        }
        case 0x06:
            // DL = FFh asks for a key without waiting, with the answer in the zero flag; any other
            // DL is a character to show.
            if (regs.dl() == 0xFF) {
                if (key_waiting()) {
                    regs.set_al(read_char());
                    regs.set_zero(false);
                } else {
                    regs.set_al(0);
                    regs.set_zero(true);
                }
            } else {
                uint8_t c = regs.dl();
                ConsoleWrite(1, &c, 1);
            }
            return;
        case 0x07:
        case 0x08:
            regs.set_al(read_char());
            return;
        case 0x09: {
            std::string text;
            uint32_t at = Linear(regs.ds, regs.dx);
            // A string with no '$' ends after 65,536 bytes.
            for (int i = 0; i < 0x10000; ++i) {
                uint8_t c = machine_.Read8(at + uint32_t(i));
                if (c == '$') break;
                text += char(c);
            }
            ConsoleWrite(1, reinterpret_cast<const uint8_t*>(text.data()), text.size());
            regs.set_al('$');
            return;
        }
        case 0x0B:
            regs.set_al(key_waiting() ? 0xFF : 0x00);
            return;
        case 0x0C: {
            while (machine_.bios().KeyAvailable()) machine_.bios().PopKey();
            // The stored half of an extended key is typed-ahead input too and goes with the
            // buffer.
            pending_scan_ = 0;
            uint8_t function = regs.al();
            // For other values of AL the call only empties the keyboard buffer.
            if (function == 0x01 || function == 0x06 || function == 0x07 || function == 0x08) {
                regs.set_ah(function);
                Services(regs);
            }
            return;
        }
        case 0x25:
            // Vectors are held as segment in the high word and offset in the low; function 35h
            // takes them apart the same way.
            machine_.SetVector(regs.al(), (uint32_t(regs.ds) << 16) | regs.dx);
            return;
        case 0x2A: {
            Machine::DateTime t = machine_.Clock();
            regs.cx = t.year;
            regs.set_dh(t.month);
            regs.set_dl(t.day);
            regs.set_al(t.weekday);
            return;
        }
        case 0x2B:
            // As a date this would be the year 17477, which the range test below refuses, so the
            // query cannot be mistaken for a real date.
            if (regs.cx == 0x4445 && regs.dx == 0x5351) {  // "DESQ": is DESQview there?
                if (machine_.profile().desqview) {
                    regs.bx = uint16_t((machine_.profile().desqview_major << 8) |
                                       machine_.profile().desqview_minor);
                    regs.set_al(0x00);
                } else {
                    regs.set_al(0xFF);
                }
                return;
            }
            regs.set_al(regs.cx >= 1980 && regs.cx <= 2099 && regs.dh() >= 1 && regs.dh() <= 12 &&
                                regs.dl() >= 1 && regs.dl() <= 31
                            ? 0x00
                            : 0xFF);
            return;
        case 0x2C: {
            if (machine_.Poll()) machine_.IdleFrame();
            Machine::DateTime t = machine_.Clock();
            regs.set_ch(t.hour);
            regs.set_cl(t.minute);
            regs.set_dh(t.second);
            regs.set_dl(t.hundredths);
            return;
        }
        case 0x30:
            regs.set_al(machine_.profile().dos_major);
            regs.set_ah(machine_.profile().dos_minor);
            regs.bx = 0xFF00;
            regs.cx = 0;
            return;
        case 0x33:
            if (regs.al() == 0x00) {
                regs.set_dl(break_checking_ ? 1 : 0);
            } else if (regs.al() == 0x01) {
                break_checking_ = regs.dl() != 0;
            } else if (regs.al() == 0x06) {
                // The major version is in BL and the minor in BH, as function 30h does with AL and
                // AH.
                regs.bx =
                    uint16_t(machine_.profile().dos_major | (machine_.profile().dos_minor << 8));
                regs.dx = 0;
            }
            return;
        case 0x35: {
            uint32_t v = machine_.Vector(regs.al());
            regs.es = uint16_t(v >> 16);
            regs.bx = uint16_t(v);
            return;
        }
        case 0x48: {
            uint16_t largest = 0;
            uint16_t seg = Allocate(regs.bx, &largest);
            if (seg == 0) {
                fail(doserr::kInsufficientMemory);
                // Programs ask for FFFFh paragraphs to learn how much is free, then ask again with
                // this number.
                regs.bx = largest;
            } else {
                regs.ax = seg;
                regs.set_carry(false);
            }
            return;
        }
        case 0x49:
            if (Free(regs.es)) {
                regs.set_carry(false);
            } else {
                fail(doserr::kInvalidBlock);
            }
            return;
        case 0x4A: {
            uint16_t largest = 0;
            if (Resize(regs.es, regs.bx, &largest)) {
                regs.set_carry(false);
            } else {
                // A segment that heads a block failed for lack of room; any other is not a block
                // at all.
                fail(chain_.HeaderOf(regs.es) ? doserr::kInsufficientMemory
                                              : doserr::kInvalidBlock);
                regs.bx = largest;
            }
            return;
        }
        case 0x4C:
            throw RunEnded{regs.al()};
        case 0x4B: {
            if (regs.al() != 0x00) {
                fail(doserr::kInvalidFunction);
                return;
            }
            std::string program;
            for (uint16_t i = 0; i < 128; ++i) {
                uint8_t c = machine_.Read8(Linear(regs.ds, uint16_t(regs.dx + i)));
                if (c == 0) break;
                program += char(c);
            }
            uint32_t block = Linear(regs.es, regs.bx);
            // In the parameter block, the far pointer to the command tail is at offset 2. The
            // environment word at offset 0 is not read.
            uint16_t tail_off = machine_.Read16(block + 2), tail_seg = machine_.Read16(block + 4);
            uint8_t length = machine_.Read8(Linear(tail_seg, tail_off));
            std::string tail;
            // The text starts after its length byte. 127 is what fits from 81h to the end of a
            // PSP.
            for (uint16_t i = 0; i < length && i < 127; ++i) {
                tail += char(machine_.Read8(Linear(tail_seg, uint16_t(tail_off + 1 + i))));
            }
            uint16_t status = 0;
            uint16_t error = Execute(program, tail, &status);
            if (error != 0) {
                fail(error);
                return;
            }
            child_status = status;
            regs.set_carry(false);
            return;
        }
        case 0x4D:
            regs.ax = child_status;
            // The status can be read once; a second call gives 0.
            child_status = 0;
            return;
        case 0x51:
        case 0x62:
            regs.bx = psp_;
            return;
        default:
            regs.set_al(0);
            return;
    }
}

}  // namespace pc
