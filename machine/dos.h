// The DOS kernel (interrupt 21h) and its memory: the memory-control-block chain, the
// program segment prefix and the environment. File and process services build on this.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "machine/dos_memory.h"
#include "machine/drives.h"
#include "machine/registers.h"

namespace pc {

class DosFiles;
class Machine;

// DOS error codes the programs see.
namespace doserr {
constexpr uint16_t kInvalidFunction = 1, kFileNotFound = 2, kPathNotFound = 3;
constexpr uint16_t kTooManyOpenFiles = 4, kAccessDenied = 5, kInvalidHandle = 6;
constexpr uint16_t kMcbDestroyed = 7, kInsufficientMemory = 8, kInvalidBlock = 9;
constexpr uint16_t kBadEnvironment = 10, kBadFormat = 11, kInvalidAccess = 12;
constexpr uint16_t kInvalidDrive = 15, kCurrentDirectory = 16, kNotSameDevice = 17;
constexpr uint16_t kNoMoreFiles = 18, kFileExists = 80, kFailOnInt24 = 83;
}  // namespace doserr

class Dos {
  public:
    explicit Dos(Machine& machine);
    ~Dos();
    void Install();  // vectors 20h-2Fh, the memory chain, the program's PSP

    void Services(Registers& regs);  // int 21h
    Drives& drives() { return *drives_; }
    // The program's own DOS path (the environment's tail) and its command tail (PSP:80h).
    void SetCommandLine(const std::string& program_path, const std::string& tail);

    // Runs a host program: its DOS path and command tail. Returns 0 and the child's
    // status (termination type * 256 + exit code), or a DOS error code.
    uint16_t Execute(const std::string& program, const std::string& tail, uint16_t* status);
    // A child program's return code, as function 4Dh reports it.
    uint16_t child_status = 0;

    // The memory-control-block chain (dos_memory.cpp), blocks owned by the program's PSP.
    uint16_t first_mcb() const { return chain_.first(); }
    uint16_t psp() const { return psp_; }
    // Allocates paragraphs; returns the block's segment, or 0 with the largest free size.
    uint16_t Allocate(uint16_t paragraphs, uint16_t* largest_free);
    bool Free(uint16_t segment);
    bool Resize(uint16_t segment, uint16_t paragraphs, uint16_t* largest_possible);
    uint16_t LargestFree() const;
    bool ChainIntact() const;

    // Console output: the teletype on screen, copied to the host as UTF-8.
    void ConsoleWrite(int stream, const uint8_t* bytes, size_t count);
    // Ctrl-Break raised since the last check (by the BIOS through int 1Bh).
    void RaiseBreak() { break_pending_ = true; }
    // Runs the break handler (int 23h) when a break is pending; called on DOS calls.
    void CheckBreak();
    // A key from the BIOS (int 16h, AH 0), waiting for one.
    uint16_t ReadKeyWaiting();

    // Everything DOS wrote to the console, as UTF-8 (what the host also received).
    std::string console_output;
    // The run ended through the default Ctrl-Break handler.
    bool ended_by_break = false;

  private:
    std::vector<std::string> HostEnvironment();
    std::string DosSearchPath(const std::function<std::string(const std::string&)>& dos_path);
    void WriteEnvironment(const std::string& program_path);
    void DefaultBreakHandler(Registers& regs);
    Machine& machine_;
    MemoryChain chain_;
    uint16_t psp_ = 0;
    uint16_t environment_ = 0;
    bool break_pending_ = false;
    bool path_shortened_told_ = false;
    bool break_checking_ = true;
    uint8_t pending_scan_ = 0;  // second byte of an extended key for the character reads

    std::unique_ptr<Drives> drives_;
    std::unique_ptr<DosFiles> files_;  // file, directory and drive services (dos_files.cpp)
};

}  // namespace pc
