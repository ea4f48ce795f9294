/*
 * Checks how host file names map to 8.3 DOS names and back, and how DOS wildcards match those
 * names. The tests hand a directory's host names to Add, then look them up in both directions and
 * compare the results with DosAliasOf, which works out an alias from the name alone. Lookups
 * return optionals, so names that must exist are dereferenced or compared through a fallback
 * value.
 */
#include "machine/dos_names.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace pc {
namespace {

TEST(DosNames, EightDotThreeCases) {
    struct Case {
        const char* host;
        const char* dos;
    };
    // One directory holds them all; every alias comes from its own name alone.
    const Case cases[] = {
        {"pic.ans", "PIC.ANS"},
        {"README", "README"},
        {"longname.ans", "LONGNAME.ANS"},  // eight letters still fit
        {"longnamed.ans", "LON~MUOJ.ANS"},
        {"longnames.ans", "LON~BVZB.ANS"},
        {"Mixed.Bin", "MIXED.BIN"},
        {"mixed.bin", "MIX~JBE5.BIN"},  // differs from the one above only in case
        {"my pic.ans", "MYP~9682.ANS"},
        {"a+b.ans", "AB~7PG6.ANS"},
        {".hidden", "HID~9780"},
        {"archive.tar.gz", "ARC~7YBI.GZ"},
        {"data.json", "DAT~RHDC.JSO"},
        {"NAME.", "NAM~S7SR"},
        {"x.y.z", "XY~MO88.Z"},
    };
    DirectoryNames names;
    std::vector<std::string> hosts;
    for (const Case& c : cases) hosts.push_back(c.host);
    names.Add(hosts);
    for (const Case& c : cases) {
        // The "?" makes a failed lookup show up as a mismatch for this one name, and the other
        // cases still run.
        EXPECT_EQ(names.DosNameOf(c.host).value_or("?"), c.dos) << c.host;
        EXPECT_EQ(names.HostNameOf(c.dos).value_or("?"), c.host) << c.dos;
    }
    // A DOS name is found whatever its case, since programs may pass it in lower case.
    EXPECT_EQ(names.HostNameOf("lon~muoj.ans").value_or("?"), "longnamed.ans");
    EXPECT_EQ(DosAliasOf("longnamed.ans"), "LON~MUOJ.ANS");
}

// A description written for a file keeps naming that file however the directory grows.
TEST(DosNames, AliasesDependOnTheNameAlone) {
    DirectoryNames alone, crowded;
    alone.Add({"zebra-stripes.ans", "alpha-beta.ans"});
    crowded.Add({"alpha-aaa.ans", "alpha-beta.ans", "alpha-zzz.ans", "zebra-stripes.ans",
                 "aaaa-first.ans"});
    for (const char* name : {"zebra-stripes.ans", "alpha-beta.ans"}) {
        EXPECT_EQ(alone.DosNameOf(name), crowded.DosNameOf(name)) << name;
        EXPECT_EQ(*alone.DosNameOf(name), DosAliasOf(name)) << name;
    }
    // Both names start with the same letters, so only the part of the alias after the tilde can
    // tell them apart.
    EXPECT_NE(*crowded.DosNameOf("alpha-aaa.ans"), *crowded.DosNameOf("alpha-beta.ans"));
}

TEST(DosNames, CollisionsAreSettledTheSameWayEveryTime) {
    // A host file named exactly as another name's alias fits, so it keeps that name; the
    // long name steps to its next alias.
    const std::string plain = DosAliasOf("picture-long.ans");
    // Both listing orders must give the same names.
    for (bool reversed : {false, true}) {
        DirectoryNames names;
        std::vector<std::string> hosts = {"picture-long.ans", plain};
        if (reversed) std::swap(hosts[0], hosts[1]);
        names.Add(hosts);
        EXPECT_EQ(*names.DosNameOf(plain), plain);
        // The last argument is the step: the first alias is taken by the plain file, so the long
        // name gets step 1.
        EXPECT_EQ(*names.DosNameOf("picture-long.ans"), DosAliasOf("picture-long.ans", false, 1));
        EXPECT_EQ(*names.HostNameOf(DosAliasOf("picture-long.ans", false, 1)), "picture-long.ans");
    }
    // Names wanting one fitting name: the one spelt exactly so, else the first in byte order.
    DirectoryNames exact;
    exact.Add({"pic.ans", "PIC.ANS", "Pic.ans"});
    EXPECT_EQ(*exact.DosNameOf("PIC.ANS"), "PIC.ANS");
    EXPECT_EQ(*exact.DosNameOf("Pic.ans"), DosAliasOf("Pic.ans"));
    EXPECT_EQ(*exact.DosNameOf("pic.ans"), DosAliasOf("pic.ans"));
    DirectoryNames first;
    // 'P' (50h) sorts before 'p' (70h), so Pic.ans wins although it is listed second. Looking up
    // the DOS name pic.ans then gives Pic.ans, not the host file spelt that way.
    first.Add({"pic.ans", "Pic.ans"});
    EXPECT_EQ(*first.DosNameOf("Pic.ans"), "PIC.ANS");
    EXPECT_EQ(*first.HostNameOf("pic.ans"), "Pic.ans");
}

TEST(DosNames, ProgramsWithoutAnExtensionShowAsExe) {
    DirectoryNames names;
    // The second list says which of the names are programs; notes is left out of it and so gets no
    // .EXE.
    names.Add({"bash", "notes", "long-program"}, {"bash", "long-program"});
    EXPECT_EQ(*names.DosNameOf("bash"), "BASH.EXE");
    EXPECT_EQ(*names.DosNameOf("notes"), "NOTES");
    EXPECT_EQ(*names.DosNameOf("long-program"), DosAliasOf("long-program", true));
    // Three letters, a tilde and four more characters fill the eight places, so the extension
    // starts at index 8.
    EXPECT_EQ(DosAliasOf("long-program", true).substr(8), ".EXE");
    EXPECT_EQ(*names.HostNameOf("bash.exe"), "bash");
    EXPECT_FALSE(names.HostNameOf("notes.exe"));
}

TEST(DosNames, WildcardsMatchAsTheDirectorySearchDoes) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // Name and extension are matched separately: "*" alone covers only names without an extension,
    // while "*.*" covers those too. A "?" may stand for a missing character at the end, as with
    // X.Y, but in "P?C" against PC it uses up the C and the pattern's own C is left without a
    // partner.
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
