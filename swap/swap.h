// Swap-out execution: the program copies its memory beyond a small resident core to XMS,
// EMS or a hidden swap file, shrinks to that core, runs another program, then grows back
// and copies its memory in again, so the caller resumes as after an ordinary call.
#pragma once
#include <cstdint>

// Results of SWAP_Exec.
constexpr int16_t kSwapOk = 0;
constexpr int16_t kSwapNoRearrange = 1;  // the memory chain is not as expected
constexpr int16_t kSwapNoPlace = 2;      // no XMS, no usable EMS, the swap file not written
constexpr int16_t kSwapNotStarted = 3;   // the child could not be started

// Restore methods, as the control block records them.
constexpr uint8_t kSwapNone = 0, kSwapXms = 1, kSwapEms = 2, kSwapDisk = 3;

// Paragraphs kept while the child runs: the program segment prefix and the image up to the
// end of the resident core.
constexpr uint16_t kSwapResidentParagraphs = 154;
constexpr int kSwapExtraBlocks = 16;
constexpr uint16_t kSwapChunkParagraphs = 2048;  // one swap-file write: 32,768 bytes
constexpr int kSwapTailRoom = 127;

#pragma pack(push, 1)
struct SwapExtraBlock {
    uint16_t segment, size;
};
struct SwapXmsMove {
    uint32_t length;
    uint16_t source_handle;
    uint32_t source_offset;
    uint16_t dest_handle;
    uint32_t dest_offset;
};
struct SwapEmsMove {
    uint32_t length;
    uint8_t source_type;
    uint16_t source_handle, source_offset, source_segment;
    uint8_t dest_type;
    uint16_t dest_handle, dest_offset, dest_segment;
};
struct SwapExecBlock {
    uint16_t environment;
    uint16_t tail_offset, tail_segment;
    uint16_t fcb1_offset, fcb1_segment;
    uint16_t fcb2_offset, fcb2_segment;
};
// The swap control block. It lies at the very start of the program image, inside the
// resident core, because it is all that is left of the program while the child runs.
struct SwapControlBlock {
    uint16_t result;
    uint16_t starting_size;
    uint16_t resident_size;
    uint16_t main_save_size;
    uint16_t total_save_size;
    uint16_t prefix_segment;
    uint16_t save_start;
    uint16_t extra_count;
    SwapExtraBlock extra[kSwapExtraBlocks];
    uint16_t handle;
    uint16_t caller_ss, caller_sp;
    uint8_t private_stack[320];
    char program_path[128];
    uint8_t tail_length;
    char tail[kSwapTailRoom + 1];  // ended by a carriage return
    SwapExecBlock exec;
    uint8_t fcb1[16], fcb2[16];
    uint8_t child_code;
    uint8_t restore_method;
    char message[35];
    uint16_t message_length;
    uint32_t xms_entry;
    SwapXmsMove xms_move;
    SwapEmsMove ems_move;
    uint32_t save_offset;
    char swap_path[80];
};
#pragma pack(pop)
static_assert(sizeof(SwapXmsMove) == 16);
static_assert(sizeof(SwapEmsMove) == 18);

// Where the control block sits: its offset from the program segment prefix (the image
// starts at 100h; the start-up code comes first).
constexpr uint16_t kSwapBlockOffset = 0x0180;
static_assert(kSwapBlockOffset + sizeof(SwapControlBlock) <= kSwapResidentParagraphs * 16u);

// Runs program (a DOS path to an .EXE or .COM) with arguments (at most 127 characters are
// passed, unchanged) with the program's memory swapped out. Returns kSwapOk..kSwapNotStarted;
// *child_code gets the child's exit code, the system's error code when it was not started,
// or 0 when it never ran. A failure to reload the program ends it with status 255.
int16_t SWAP_Exec(const char* program, const char* arguments, uint8_t* child_code,
                  const char* swap_file);

// The control block of the running program (in its resident core).
SwapControlBlock* SWAP_ControlBlock();

// The swap-file writes of the last run that saved to disk, in bytes, for diagnostics.
constexpr int kSwapWriteLog = 64;
extern uint16_t SwapWriteLengths[kSwapWriteLog];
extern int16_t SwapWriteCount;
