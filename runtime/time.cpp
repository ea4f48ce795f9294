/*
 * Asks DOS for the date, then the time, and joins them into seconds.
 */
#include "runtime/time.h"

#include "machine/calendar.h"
#include "machine/machine.h"

namespace rt {

time_t time(time_t* out) {
    pc::Machine& m = pc::Current();
    pc::Registers date, clock;
    date.set_ah(0x2A);
    m.Interrupt(0x21, date);
    clock.set_ah(0x2C);
    m.Interrupt(0x21, clock);
    int64_t days = pc::DaysFromCivil(date.cx, date.dh(), date.dl());
    // One day and 00:01:05 give 86400 + 60 + 5 = 86465.
    time_t t = time_t(days * 86400 + clock.ch() * 3600 + clock.cl() * 60 + clock.dh());
    if (out != nullptr) *out = t;
    return t;
}

}  // namespace rt
