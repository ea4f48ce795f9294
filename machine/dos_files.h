// The DOS kernel's file, directory and drive services (interrupt 21h), on host files
// through the drive map: the open handles, the directory searches and the disk transfer
// area. Each service is one method; `Services` decodes AH and calls it.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "machine/registers.h"

namespace pc {

class Dos;
class Drives;
class Machine;

class DosFiles {
  public:
    DosFiles(Machine& machine, Dos& dos, Drives& drives);
    ~DosFiles();

    // Runs the service AH names; false when it is not a file, directory or drive service.
    bool Services(Registers& regs);
    // Where find first and find next report (the program's PSP:80h at the start).
    void SetTransferArea(uint16_t segment, uint16_t offset);

  private:
    struct OpenFile;
    struct Search;

    void SelectDisk(Registers& regs);              // 0Eh
    void CurrentDisk(Registers& regs);             // 19h
    void SetTransferArea(Registers& regs);         // 1Ah
    void ParseFileName(Registers& regs);           // 29h
    void GetTransferArea(Registers& regs);         // 2Fh
    void FreeDiskSpace(Registers& regs);           // 36h
    void MakeDirectory(Registers& regs);           // 39h
    void RemoveDirectory(Registers& regs);         // 3Ah
    void ChangeDirectory(Registers& regs);         // 3Bh
    void Create(Registers& regs, bool only_new);   // 3Ch, 5Bh
    void Open(Registers& regs);                    // 3Dh
    void Close(Registers& regs);                   // 3Eh
    void Read(Registers& regs);                    // 3Fh
    void Write(Registers& regs);                   // 40h
    void Delete(Registers& regs);                  // 41h
    void Seek(Registers& regs);                    // 42h
    void Attributes(Registers& regs);              // 43h
    void DeviceControl(Registers& regs);           // 44h
    void Duplicate(Registers& regs, bool forced);  // 45h, 46h
    void CurrentDirectory(Registers& regs);        // 47h
    void FindFirst(Registers& regs);               // 4Eh
    void FindNext(Registers& regs);                // 4Fh
    void Rename(Registers& regs);                  // 56h
    void FileDateTime(Registers& regs);            // 57h
    void QualifiedName(Registers& regs);           // 60h
    void SetHandleCount(Registers& regs);          // 67h
    void Commit(Registers& regs);                  // 68h
    void FileInformation(Registers& regs);         // 71A6h

    void ReadConsoleLine(Registers& regs);
    void ReportMatch(Registers& regs, Search& search);
    int FreeHandle() const;
    std::shared_ptr<OpenFile> HandleAt(uint16_t handle) const;
    void OpenDevice(Registers& regs, int device, uint8_t access);
    // The device a path names: a device name alone (no extension) where no host file or
    // directory of that name lies; 0 for a file.
    int DeviceAt(const std::string& dos_path);

    Machine& machine_;
    Dos& dos_;
    Drives& drives_;
    std::array<std::shared_ptr<OpenFile>, 20> handles_;
    std::vector<std::unique_ptr<Search>> searches_;
    uint16_t next_search_id_ = 1;
    uint16_t dta_segment_ = 0, dta_offset_ = 0x80;
};

}  // namespace pc
