// The information screen: what Kolbrin found about the machine it runs on and its memory.
#pragma once
#include <cstdint>

// The version the screen reports.
extern const char kInfoVersion[];

// The name the information screen prints for a chipset code of the graphics kit
// ("Stock VGA\n" for a code it does not know).
const char* INFO_ChipsetName(int16_t code);

// Prints the report on a cleared text screen, waits for a key and returns it (the caller
// acts on nothing; it redraws its own screen).
uint16_t INFO_Screen();
