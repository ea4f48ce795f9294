/*
 * Checks what interrupt 2Fh answers for Windows, 4DOS, NDOS and XMS under different profiles, and
 * how unanswered calls pass to the previous handler. Boot builds a machine from a profile and
 * installs XMS and then the multiplex handler; Ask raises the interrupt and returns AX and BX. The
 * chaining tests replace the stored chain address in the driver segment with a native handler of
 * their own.
 */
#include "machine/multiplex.h"

#include <gtest/gtest.h>

#include <memory>

#include "machine/machine.h"
#include "machine/xms.h"

namespace pc {
namespace {

struct Query {
    uint16_t ax, bx;
};
struct Answer {
    uint16_t ax, bx;
};

class MultiplexTest : public ::testing::Test {
  protected:
    void Boot(const Profile& profile) {
        m = std::make_unique<Machine>(profile);
        SetCurrent(m.get());
        InstallXms(*m);
        InstallMultiplex(*m);
    }
    Answer Ask(Query q) {
        Registers r;
        r.ax = q.ax;
        r.bx = q.bx;
        m->Interrupt(0x2F, r);
        return {r.ax, r.bx};
    }
    std::unique_ptr<Machine> m;
};

TEST_F(MultiplexTest, DetectionsAnswerFromTheProfile) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*set)(Profile&);
        Query query;
        Answer answer;
    };
    // An answer equal to its query means that nobody claimed the call. With four_dos set, D44Dh
    // and BX = 0 give 44DDh and 0006h, while BX = 1 comes back untouched.
    const Case cases[] = {
        {"plain DOS: no Windows", [](Profile&) {}, {0x1600, 0}, {0x1600, 0}},
        {"plain DOS: no 4DOS", [](Profile&) {}, {0xD44D, 0}, {0xD44D, 0}},
        {"plain DOS: no NDOS", [](Profile&) {}, {0xE44D, 0}, {0xE44D, 0}},
        {"Windows 3.1 enhanced mode",
         [](Profile& p) { p.windows_enhanced = true; },
         {0x1600, 0},
         {0x0A03, 0}},
        {"4DOS", [](Profile& p) { p.four_dos = true; }, {0xD44D, 0}, {0x44DD, 0x0006}},
        {"4DOS is not NDOS", [](Profile& p) { p.four_dos = true; }, {0xE44D, 0}, {0xE44D, 0}},
        {"4DOS wants BX = 0", [](Profile& p) { p.four_dos = true; }, {0xD44D, 1}, {0xD44D, 1}},
        {"NDOS", [](Profile& p) { p.ndos = true; }, {0xE44D, 0}, {0x44EE, 0x0008}},
        {"NDOS is not 4DOS", [](Profile& p) { p.ndos = true; }, {0xD44D, 0}, {0xD44D, 0}},
        {"no XMS", [](Profile& p) { p.xms_kb = 0; }, {0x4300, 0}, {0x4300, 0}},
        {"XMS", [](Profile& p) { p.xms_kb = 1024; }, {0x4300, 0}, {0x4380, 0}},
        {"XMS entry",
         [](Profile& p) { p.xms_kb = 1024; },
         {0x4310, 0},
         {0x4310, uint16_t(kXmsEntry)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Profile profile;
        c.set(profile);
        // A new machine for each case, so nothing set up for one profile carries over to the next.
        Boot(profile);
        Answer a = Ask(c.query);
        EXPECT_EQ(a.ax, c.answer.ax);
        EXPECT_EQ(a.bx, c.answer.bx);
    }
}

TEST_F(MultiplexTest, OtherCallsGoToThePreviousHandlerOnce) {
    Boot(Profile{});
    int calls = 0;
    const uint32_t spy = m->InstallNative([&calls](Registers& r) {
        ++calls;
        r.cx = 0x5A5A;
    });
    m->mem.SetDword(Linear(kDriverSegment, kMultiplexChainOffset), spy);
    InstallMultiplex(*m);  // again: must not chain to itself

    Registers other;
    other.ax = 0x1234;
    m->Interrupt(0x2F, other);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(other.ax, 0x1234);
    // The spy's CX reaches the caller, so the chained handler's register changes are kept.
    EXPECT_EQ(other.cx, 0x5A5A);

    Registers xms;
    xms.ax = 0x4300;
    m->Interrupt(0x2F, xms);
    EXPECT_EQ(calls, 1);  // answered here
    EXPECT_EQ(xms.al(), 0x80);
}

TEST_F(MultiplexTest, ChainBackIntoItselfEnds) {
    Boot(Profile{});
    // A program's handler that chains to the multiplex handler, and a chain address that
    // was pointed back at that program's handler: the loop must end.
    int calls = 0;
    Machine& machine = *m;
    const uint32_t hook = m->InstallNative([&calls, &machine](Registers& r) {
        ++calls;
        // Entering the handler directly closes the loop: it chains to hook, which enters it again.
        // The test asks for an end within 100 rounds, not for an exact count.
        machine.NativeAt(kMultiplexEntry)->operator()(r);
    });
    m->mem.SetDword(Linear(kDriverSegment, kMultiplexChainOffset), hook);
    Registers r;
    r.ax = 0x1234;
    m->Interrupt(0x2F, r);
    EXPECT_GT(calls, 0);
    EXPECT_LT(calls, 100);
}

}  // namespace
}  // namespace pc
