// Handle-level file functions on DOS handles, in binary or DOS text mode.
#pragma once
#include <cstddef>
#include <cstdint>

#include "machine/registers.h"

namespace rt {

constexpr int kOpenRead = 0x0001, kOpenWrite = 0x0002, kOpenReadWrite = 0x0004,
              kOpenAppend = 0x0800;
constexpr int kOpenCreate = 0x0100, kOpenTruncate = 0x0200, kOpenExclusive = 0x0400;
constexpr int kOpenText = 0x4000, kOpenBinary = 0x8000;
constexpr int kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2;

// The error of the last failed call: a C error number and the DOS error code behind it.
extern int errno_code;
extern int doserrno;
constexpr int kErrNoEntry = 2, kErrNoPath = 3, kErrTooManyFiles = 4, kErrAccess = 5,
              kErrBadHandle = 6, kErrNoMemory = 8;
constexpr int kErrInvalid = 19, kErrExists = 35, kErrBadDrive = 15, kErrNotSameDevice = 17;
// DOS reports a full disk as a write of fewer bytes, with no error; a caller that notices
// sets this one itself.
constexpr int kErrNoSpace = 28;

int open(const char* path, int flags);
int creat(const char* path, unsigned attributes);  // DOS attributes, e.g. FA_HIDEN
int close(int handle);
int read(int handle, void* buffer, unsigned count);
int write(int handle, const void* buffer, unsigned count);
long lseek(int handle, long offset, int origin);
long tell(int handle);
long filelength(int handle);
int eof(int handle);
int unlink(const char* path);
int rename(const char* from, const char* to);
// Creates a file that must not exist yet (DOS 5Bh): fails with kErrExists when it does.
int creatnew(const char* path, unsigned attributes);
// Writes a handle's data out to the disk (DOS 68h).
int commit(int handle);
// Renames over an existing file in one step, the directory written out (the machine's own
// form of DOS 56h, docs/machine.md): at every moment one of the two files is whole under
// the name `to`. A read-only `to` stays, as with delete.
int replace(const char* from, const char* to);
// Which file a handle reaches (DOS 71A6h): two handles with the same identity are one file,
// whatever names led to it.
struct FileIdentity {
    uint32_t volume = 0, index_high = 0, index_low = 0;
    bool operator==(const FileIdentity&) const = default;
};
int fileidentity(int handle, FileIdentity* identity);
int setmode(int handle, int mode);  // kOpenText or kOpenBinary
// DOS attributes of a file: get (set = false) or set them.
int chmod_dos(const char* path, bool set, int attributes);

// The transfer area in the program's data where run-time calls pass names and data to DOS.
struct Transfer {
    uint16_t segment;
    static constexpr uint16_t kSize = 0x8000;
};
Transfer TransferArea();
// Copies a name into the transfer area (at offset 0) and returns its offset there.
uint16_t PutName(const char* name, uint16_t at = 0);
// Calls DOS (int 21h) with these registers and gives them back.
pc::Registers DosCall(pc::Registers regs);
// A DOS function on a name: AX and CX as given, the name at DS:DX in the transfer area.
pc::Registers DosNameCall(uint16_t ax, const char* name, uint16_t cx = 0);
// Records a DOS error as errno_code/doserrno and returns -1.
int DosFailure(uint16_t dos_error);

}  // namespace rt
