#include "machine/dos_names.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(DosNames, EightDotThreeCases) {
    struct Case {
        const char* host;
        const char* dos;
    };
    // Host names are assigned in one directory, in this order of adding.
    const Case cases[] = {
        {"pic.ans", "PIC.ANS"},
        {"README", "README"},
        {"longname.ans", "LONGNAME.ANS"},  // eight letters still fit
        {"longnamed.ans", "LONGNA~1.ANS"},
        {"longnames.ans", "LONGNA~2.ANS"},
        {"Mixed.Bin", "MIXED.BIN"},
        {"mixed.bin", "MIXED~1.BIN"},  // differs from the one above only in case
        {"my pic.ans", "MYPIC~1.ANS"},
        {"a+b.ans", "AB~1.ANS"},
        {".hidden", "HIDDEN~1"},
        {"archive.tar.gz", "ARCHIV~1.GZ"},
        {"data.json", "DATA~1.JSO"},
        {"NAME.", "NAME~1"},
        {"x.y.z", "XY~1.Z"},
    };
    DirectoryNames names;
    std::vector<std::string> hosts;
    for (const Case& c : cases) hosts.push_back(c.host);
    names.Add(hosts);
    for (const Case& c : cases) {
        EXPECT_EQ(names.DosNameOf(c.host).value_or("?"), c.dos) << c.host;
        EXPECT_EQ(names.HostNameOf(c.dos).value_or("?"), c.host) << c.dos;
    }
    EXPECT_EQ(names.HostNameOf("longna~1.ans").value_or("?"), "longnamed.ans");
}

TEST(DosNames, AssignmentsStayWhenTheDirectoryChanges) {
    DirectoryNames names;
    names.Add({"zebra-stripes.ans", "alpha-beta.ans"});
    std::string zebra = *names.DosNameOf("zebra-stripes.ans");
    std::string alpha = *names.DosNameOf("alpha-beta.ans");
    names.Add({"alpha-beta.ans", "aaaa-first.ans", "zebra-stripes.ans"});
    EXPECT_EQ(*names.DosNameOf("zebra-stripes.ans"), zebra);
    EXPECT_EQ(*names.DosNameOf("alpha-beta.ans"), alpha);
    EXPECT_NE(*names.DosNameOf("aaaa-first.ans"), alpha);
}

TEST(DosNames, FittingNamesWinOverAliases) {
    DirectoryNames names;
    // "pic~1.ans" fits as it stands, so the alias for the long name must step past it.
    names.Add({"picture-long.ans", "PICTUR~1.ANS"});
    EXPECT_EQ(*names.DosNameOf("PICTUR~1.ANS"), "PICTUR~1.ANS");
    EXPECT_EQ(*names.DosNameOf("picture-long.ans"), "PICTUR~2.ANS");
}

TEST(DosNames, WildcardsMatchAsTheDirectorySearchDoes) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.*", "PIC.ANS", true},    {"*.*", "README", true},      {"*.ANS", "PIC.ANS", true},
        {"*.ANS", "PIC.BIN", false}, {"P?C.*", "PIC.ANS", true},   {"P?C.*", "PC.ANS", false},
        {"PIC", "PIC", true},        {"PIC", "PIC.ANS", false},    {"*", "README", true},
        {"*", "PIC.ANS", false},     {"A*.A*", "APPLE.ANS", true}, {"????????.???", "X.Y", true},
        {"*.an?", "pic.ans", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DosWildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    }
}

}  // namespace
}  // namespace pc
