// The memory set-up: every long-lived buffer and the line store, allocated once at start-up
// by I_InitMem and given back by I_DeInit at shut-down. (The line store itself, LS_ and the
// picture geometry, is in store/line_store.h.)
#pragma once
#include <cstdint>

#include "store/line_store.h"

constexpr unsigned kFileBufferSize = 32800;  // the byte reader uses the first 32,768
constexpr unsigned kPaletteBufferSize = 769;
constexpr unsigned kRipBufferSize = 2049;

// Native views of the far blocks I_InitMem allocates (nullptr until then). FileList, the
// 400 records of the file list, is declared with its records in browser/filelist.h.
extern uint8_t* FileBuffer;
extern uint8_t* PaletteSave;
extern uint8_t* PaletteGrey;
extern uint8_t* RipBuffer;  // nullptr when its 2,049 bytes could not be had

// 1 when the expanded-memory manager is there and has enough free pages for the store.
extern int16_t EmsPresent;

// Allocates the buffers and the line store and clears the store. Returns 0, or -1 when a
// buffer cannot be had. When the expanded-memory manager refuses the store's pages it says
// so on the console and ends the program with status 255.
int16_t I_InitMem();
// Gives back the file buffer and the store, then empties the keyboard buffer.
void I_DeInit();
// Forgets every buffer and setting of the memory set-up without touching the machine (a new
// run in the same process).
void I_ResetMem();
