#include "runtime/time.h"

#include "machine/machine.h"

namespace rt {

namespace {
int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}
}  // namespace

time_t time(time_t* out) {
    pc::Machine& m = pc::Current();
    pc::Registers date, clock;
    date.set_ah(0x2A);
    m.Interrupt(0x21, date);
    clock.set_ah(0x2C);
    m.Interrupt(0x21, clock);
    int64_t days = DaysFromCivil(date.cx, date.dh(), date.dl());
    time_t t = time_t(days * 86400 + clock.ch() * 3600 + clock.cl() * 60 + clock.dh());
    if (out != nullptr) *out = t;
    return t;
}

}  // namespace rt
