// Days since 1 January 1970 of a civil (proleptic Gregorian) date, and back.
#pragma once
#include <cstdint>

namespace pc {

int64_t DaysFromCivil(int y, unsigned m, unsigned d);
void CivilFromDays(int64_t z, int* y, unsigned* m, unsigned* d);

}  // namespace pc
