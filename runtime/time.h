// Calendar time from the machine's clock.
#pragma once
#include <cstdint>

namespace rt {

using time_t = int32_t;
time_t time(time_t* out);  // seconds since 1 January 1970, local time as DOS keeps it

}  // namespace rt
