#include "browser/config.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "browser/filelist.h"
#include "machine/machine.h"
#include "runtime/stdio.h"
#include "runtime/stdlib.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "tests/host/scratch_dir.h"
#include "tests/test_names.h"

namespace fs = std::filesystem;

namespace {

// Drive E: is a scratch directory holding the configuration file and, in E:\BIN (the only
// PATH directory), the programs that Function lines look for.
class ConfigTest : public ::testing::Test {
  protected:
    // Declared before the machine, so it is destroyed after it and the mounted directory outlasts
    // the drive.
    host::ScratchDir dir;
    std::unique_ptr<pc::Machine> machine;
    // Lent to the parser through FunctionKeyTable; the fixture owns the storage.
    FunctionKeyEntry keys[kFunctionKeys] = {};

    // PATH is changed just while the machine is constructed, since that is when the machine takes
    // it over. The host's own value, or its absence, is put back right after, so other tests in
    // the process see no difference.
    ConfigTest() {
        fs::create_directories(dir.root() / "bin");
        // The content does not matter: the parser looks the program up and does not run it.
        std::ofstream(dir.root() / "bin" / "list.com") << "x";
        std::optional<std::string> saved;
        // Copied into a string because the pointer from getenv may go stale once setenv changes
        // the variable.
        if (const char* old = ::getenv("PATH")) saved = old;
        ::setenv("PATH", (dir.root() / "bin").c_str(), 1);
        pc::Profile profile;
        profile.mounts.push_back({'E', dir.root().string()});
        machine = std::make_unique<pc::Machine>(profile);
        if (saved) {
            ::setenv("PATH", saved->c_str(), 1);
        } else {
            ::unsetenv("PATH");
        }
        pc::SetCurrent(machine.get());
        I_ResetModules();
        // Has to follow the module reset, as resetting the configuration leaves this pointer null.
        FunctionKeyTable = keys;
    }
    // The global pointer is cleared before the array it refers to goes away with the fixture.
    ~ConfigTest() override {
        FunctionKeyTable = nullptr;
        rt::CloseAllStreams();
    }

    void Load(const std::string& text) {
        // Binary mode keeps the line ends exactly as the test spells them. The temporary stream
        // closes at the end of the statement, so the text is on disk before the parser opens the
        // file.
        std::ofstream(dir.root() / "KOLBRIN.CNF", std::ios::binary) << text;
        DIR_LoadConfig("E:\\KOLBRIN.CNF");
    }
    // Characters of one text row of the screen, from a column on.
    std::string ScreenRow(int row, int column, int count) {
        std::string text;
        // A row takes 160 bytes and characters sit on the even ones: row 1, column 2 is read at
        // offset 164.
        for (int c = column; c < column + count; ++c)
            text += char(machine->Read8(0xB8000 + uint32_t(row * 160 + c * 2)));
        return text;
    }
};

void ExpectDefaults() {
    EXPECT_EQ(AutoScroll, 1);
    EXPECT_EQ(VGABugFix, 0);
    EXPECT_EQ(DebugMode, 0);
    EXPECT_EQ(StatusBar, 1);
    EXPECT_EQ(OruColor, 0);
    EXPECT_EQ(AnsiReading, kAnsiReadingDos);
    EXPECT_EQ(EMS_Request, 2048);
    EXPECT_EQ(CRCCheck, 1);
    EXPECT_EQ(EMS_Swap, 0);
    EXPECT_EQ(SmoothScroll, 0);
    EXPECT_EQ(SAUCEDetect, 0);
    EXPECT_EQ(Alphabetize, 1);
    EXPECT_EQ(TextStart, 8);
    EXPECT_EQ(TextSlow, 24);
    EXPECT_EQ(TextFast, 48);
    EXPECT_STREQ(ComSpec, "");
    ASSERT_EQ(ExtensionCount, 5);
    const char* exts[] = {"ORU", "BIN", "GIF", "EXE", "COM"};
    const uint8_t types[] = {FT_ANSI, FT_BIN, FT_GIF, FT_EXE, FT_EXE};
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(ExtensionTable[i].ext, exts[i]);
        EXPECT_EQ(ExtensionTable[i].type, types[i]);
    }
    EXPECT_EQ(IncludeCount, 0);
    EXPECT_EQ(ExcludeCount, 0);
    EXPECT_EQ(ExternalCount, 0);
}

TEST_F(ConfigTest, NoFileAndAnEmptyFileKeepTheDefaults) {
    DIR_LoadConfig("E:\\KOLBRIN.CNF");
    ExpectDefaults();
    Load("");
    ExpectDefaults();
    // Blank lines, a line of spaces, a comment and an unknown key have to pass without touching a
    // setting.
    Load("\n\n   \n# only a comment\nNoSuchKey=1\n");
    ExpectDefaults();
    for (const FunctionKeyEntry& key : keys) {
        EXPECT_STREQ(key.program, "");
        EXPECT_STREQ(key.arguments, "");
    }
}

TEST_F(ConfigTest, ResetUndoesAnEarlierRun) {
    // These lines change a flag, a number, a string, the four lists and a function key, so the
    // reset is tried on each kind of state.
    Load(
        "AutoScroll=N\nTextFast=3\nComSpec=X\nExtension=.ANS,ANSI\nInclude=*.A\nExclude=*.B\n"
        "External=*.MOD:PLAY\nFunctionAF1=LIST\n");
    EXPECT_STREQ(keys[0].program, "E:\\BIN\\list.com");
    DIR_ResetConfig();
    ExpectDefaults();
    // The reset lets go of the table but the array still belongs to the fixture; a test that loads
    // function keys afterwards has to set the pointer again.
    EXPECT_EQ(FunctionKeyTable, nullptr);
}

TEST_F(ConfigTest, EachLoadStartsWithAnEmptyExcludeList) {
    Load("Exclude=*.BAK\n");
    ASSERT_EQ(ExcludeCount, 1);
    // With the file gone there is nothing to parse, so the zero below shows that the list is
    // emptied even when opening fails.
    std::filesystem::remove(dir.root() / "KOLBRIN.CNF");
    DIR_LoadConfig("E:\\KOLBRIN.CNF");
    EXPECT_EQ(ExcludeCount, 0);
}

// Holds the address of the global rather than its value, so the case table can be built before any
// configuration has been loaded.
struct SettingCase {
    const char* line;
    int16_t* setting;
    int16_t expected;
};

class ConfigSettingTest : public ConfigTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(ConfigSettingTest, LineSetsTheValue) {
    // The DOS line end makes each case show as well that a trailing carriage return does not upset
    // the value.
    Load(std::string(GetParam().line) + "\r\n");
    EXPECT_EQ(*GetParam().setting, GetParam().expected) << GetParam().line;
}

// The skipped character explains two cases: in "DebugModes=Y" the "s" is skipped and the value
// starts at "=", which is false, while in "DebugModexY" the "x" is skipped and "Y" is true.
INSTANTIATE_TEST_SUITE_P(
    Booleans, ConfigSettingTest,
    ::testing::Values(
        // Keys in any case; only the upper-case letters Y, S, O and the digit 1 are true.
        SettingCase{"DebugMode=Yes", &DebugMode, 1}, SettingCase{"debugmode=Yes", &DebugMode, 1},
        SettingCase{"DEBUGMODE=1", &DebugMode, 1}, SettingCase{"DebugMode=Sure", &DebugMode, 1},
        SettingCase{"DebugMode=OFF", &DebugMode, 1}, SettingCase{"DebugMode=yes", &DebugMode, 0},
        SettingCase{"DebugMode=No", &DebugMode, 0}, SettingCase{"DebugMode=", &DebugMode, 0},
        SettingCase{"DebugMode", &DebugMode, 0}, SettingCase{"DebugMode= Y", &DebugMode, 0},
        // The one character after the key is skipped whatever it is.
        SettingCase{"DebugMode:Y", &DebugMode, 1}, SettingCase{"DebugMode Y", &DebugMode, 1},
        SettingCase{"DebugModes=Y", &DebugMode, 0}, SettingCase{"DebugModexY", &DebugMode, 1},
        // Keys start in the first column; comments end the line.
        SettingCase{" DebugMode=Y", &DebugMode, 0}, SettingCase{"#DebugMode=Y", &DebugMode, 0},
        SettingCase{"DebugMode=#Y", &DebugMode, 0},
        SettingCase{"AutoScroll=NO # slow machine", &AutoScroll, 0},
        SettingCase{"AutoScroll=Y # on", &AutoScroll, 1}, SettingCase{"VGABugFix=1", &VGABugFix, 1},
        SettingCase{"StatusBar=0", &StatusBar, 0}, SettingCase{"OruColor=Y", &OruColor, 1},
        SettingCase{"CRCCheck=N", &CRCCheck, 0}, SettingCase{"EMS_Swap=Y", &EMS_Swap, 1},
        SettingCase{"SmoothScroll=Y", &SmoothScroll, 1},
        SettingCase{"SAUCEDetect=Y", &SAUCEDetect, 1},
        SettingCase{"Alphabetize=N", &Alphabetize, 0}),
    [](const auto& info) { return testnames::Identifier(info.param.line); });

// Text that is no number stores 0 instead of keeping the default, so "TextStart=abc" turns 8 into
// 0. An overflowing value loses its high bits: 70000 - 65536 = 4464.
INSTANTIATE_TEST_SUITE_P(Numbers, ConfigSettingTest,
                         ::testing::Values(
                             // Stored as read; the 8192 cap is applied where the value is used.
                             SettingCase{"EMS_Request=10000", &EMS_Request, 10000},
                             SettingCase{"ems_request=  -12", &EMS_Request, -12},
                             SettingCase{"TextStart=30 fast", &TextStart, 30},
                             SettingCase{"TextStart=abc", &TextStart, 0},
                             SettingCase{"TextSlow=", &TextSlow, 0},
                             SettingCase{"TextFast=70000", &TextFast, 4464},  // kept in 16 bits
                             SettingCase{"TextFast=+5", &TextFast, 5}),
                         [](const auto& info) { return testnames::Identifier(info.param.line); });

// The reading of ANSI files by its word, in any case; an unknown word keeps the default.
INSTANTIATE_TEST_SUITE_P(
    Words, ConfigSettingTest,
    ::testing::Values(SettingCase{"AnsiReading=MODERN", &AnsiReading, kAnsiReadingModern},
                      SettingCase{"AnsiReading=modern  # galleries", &AnsiReading,
                                  kAnsiReadingModern},
                      SettingCase{"AnsiReading=DOS", &AnsiReading, kAnsiReadingDos},
                      SettingCase{"AnsiReading=fancy", &AnsiReading, kAnsiReadingDos}),
    [](const auto& info) { return testnames::Identifier(info.param.line); });

// "OFF" counts as true because it begins with O, and lower-case "y" is false because the test
// heeds case, unlike key names.
TEST(ConfigIsTrueTest, LooksOnlyAtTheFirstCharacter) {
    EXPECT_EQ(DIR_IsTrue("Y"), 1);
    EXPECT_EQ(DIR_IsTrue("1x"), 1);
    EXPECT_EQ(DIR_IsTrue("OFF"), 1);
    EXPECT_EQ(DIR_IsTrue("y"), 0);
    EXPECT_EQ(DIR_IsTrue("T"), 0);
    EXPECT_EQ(DIR_IsTrue(""), 0);  // the end of the text is not one of the four
    EXPECT_EQ(DIR_IsTrue(nullptr), 0);
}

// The table's word has to be a prefix of the text, not the other way round. "ANSIMATION" therefore
// matches ANSI, while "AN" is too short for either ANSI or ANIM and "JPG" does not begin like
// JPEG.
TEST(ConfigTypeWordTest, PrefixesInTableOrderIgnoringCase) {
    const struct {
        const char* word;
        uint8_t type;
    } cases[] = {{"ANSI", FT_ANSI},         {"ansi", FT_ANSI},    {"ANSIMATION", FT_ANSI},
                 {"Anim", FT_ANIM},         {"BIN\n", FT_BIN},    {"gif", FT_GIF},
                 {"JPEG", FT_JPEG},         {"JPG", FT_NONE},     {"PCX", FT_PCX},
                 {"RIP", FT_RIP},           {"ZMR", FT_ZMR},      {"EXE", FT_EXE},
                 {"EXTERNAL", FT_EXTERNAL}, {"ext", FT_EXTERNAL}, {"AN", FT_NONE},
                 {" ANSI", FT_NONE},        {"", FT_NONE},        {nullptr, FT_NONE}};
    for (const auto& c : cases) EXPECT_EQ(DIR_TypeFromWord(c.word), c.type) << c.word;
}

TEST_F(ConfigTest, StringValuesKeepBlanksAndLoseLineEnds) {
    Load("ComSpec=D:\\4DOS\\4DOS.COM  # the shell\r\n");
    // The comment is cut at the "#", but the two blanks in front of it stay part of the value.
    EXPECT_STREQ(ComSpec, "D:\\4DOS\\4DOS.COM  ");
    // A carriage return inside the value is removed and the text closes up; it does not end the
    // value.
    Load("comspec=C:\\A\rB\n");
    EXPECT_STREQ(ComSpec, "C:\\AB");
}

// The blank before "#art" survives here too, so the second mask ends in a space.
TEST_F(ConfigTest, IncludeIsUpperCasedAndExcludeKeepsItsCase) {
    Load("Include=*.ans\nInclude=*.Bin #art\nExclude=*.bak\nExclude=Temp*\n");
    ASSERT_EQ(IncludeCount, 2);
    EXPECT_STREQ(IncludeList[0], "*.ANS");
    EXPECT_STREQ(IncludeList[1], "*.BIN ");
    ASSERT_EQ(ExcludeCount, 2);
    EXPECT_STREQ(ExcludeList[0], "*.bak");
    EXPECT_STREQ(ExcludeList[1], "Temp*");
}

TEST_F(ConfigTest, ExtensionTheFirstDefinitionWins) {
    // The extension is the three characters after the dot, while the type word is whatever follows
    // the comma. That is why ".AN,ANIM" yields "AN," and still finds ANIM. Five built-in entries
    // plus ANS, bin, DOC and "AN," make nine.
    Load(
        "Extension=.BIN,ANSI\n"  // built in
        "Extension=.ANS,ANSI\n"
        "Extension=.ANS,BIN\n"    // already there
        "Extension=.bin,ZMR\n"    // another case is another extension
        "Extension=ICE,ANSI\n"    // no dot
        "Extension=.XYZ\n"        // no type
        "Extension=.DOC,TEXT\n"   // unknown type word
        "extension=.AN,ANIM\n");  // takes in the comma
    ASSERT_EQ(ExtensionCount, 9);
    EXPECT_EQ(ExtensionTable[1].type, FT_BIN);
    EXPECT_STREQ(ExtensionTable[5].ext, "ANS");
    EXPECT_EQ(ExtensionTable[5].type, FT_ANSI);
    EXPECT_STREQ(ExtensionTable[6].ext, "bin");
    EXPECT_EQ(ExtensionTable[6].type, FT_ZMR);
    EXPECT_STREQ(ExtensionTable[7].ext, "DOC");
    EXPECT_EQ(ExtensionTable[7].type, FT_NONE);
    EXPECT_STREQ(ExtensionTable[8].ext, "AN,");
    EXPECT_EQ(ExtensionTable[8].type, FT_ANIM);
}

TEST_F(ConfigTest, ExtensionsAreLoggedOnlyInDebugMode) {
    Load("Extension=.ANS,ANSI\n");
    EXPECT_NE(ScreenRow(1, 2, 21), "Extension Loaded: ANS");
    // Starts the second half from the defaults, then hands back the key table that the reset
    // dropped.
    DIR_ResetConfig();
    FunctionKeyTable = keys;
    // DebugMode stands first, so it is on by the time the Extension lines are read. The repeated
    // ANS is not added and leaves no message, which puts ICE on the very next row.
    Load("DebugMode=Y\nExtension=.ANS,ANSI\nExtension=.ANS,BIN\nExtension=.ICE,ANSI\n");
    EXPECT_EQ(ScreenRow(1, 2, 22), "Extension Loaded: ANS ");
    EXPECT_EQ(ScreenRow(2, 2, 22), "Extension Loaded: ICE ");
    EXPECT_EQ(ScreenRow(3, 2, 22), std::string(22, ' '));
}

TEST_F(ConfigTest, ExternalSplitsAtTheFirstColonAndTakesThePauseFlag) {
    // An "=" as the last character of the command sets the pause flag and is removed. With a blank
    // after it, it is ordinary text and stays. The line without a colon adds no entry, so the VOC
    // line lands in slot 2.
    Load(
        "External=*.MOD:MODPLAY $F=\n"
        "External=*.s3m:MODPLAY $F C:\\TEMP\n"
        "External=*.XM MODPLAY\n"  // no colon
        "External=*.VOC:PLAY $F= \n");
    ASSERT_EQ(ExternalCount, 3);
    EXPECT_STREQ(ExternalTable[0].mask, "*.MOD");
    EXPECT_STREQ(ExternalTable[0].command, "MODPLAY $F");
    EXPECT_EQ(ExternalTable[0].pause, 1);
    EXPECT_STREQ(ExternalTable[1].mask, "*.s3m");
    EXPECT_STREQ(ExternalTable[1].command, "MODPLAY $F C:\\TEMP");
    EXPECT_EQ(ExternalTable[1].pause, 0);
    EXPECT_STREQ(ExternalTable[2].command, "PLAY $F= ");  // the "=" is not last
    EXPECT_EQ(ExternalTable[2].pause, 0);
    EXPECT_EQ(IncludeCount, 0);  // an empty include list admits everything already
}

// An external mask is added to the include list, in upper case, if that list has entries and none
// of them admits it. Here MOD is added, while ANS and VOC are already covered. The external table
// keeps the mask's own case.
TEST_F(ConfigTest, ExternalMasksJoinANonEmptyIncludeList) {
    Load(
        "External=*.XM:PLAY\n"  // before any Include: not added later
        "Include=*.ANS\n"
        "External=*.mod:MODPLAY $F\n"
        "External=*.ANS:ACIDVIEW $F\n"  // already admitted
        "Include=*.*\n"
        "External=*.VOC:PLAY $F\n");  // *.* matches the text *.VOC
    ASSERT_EQ(IncludeCount, 3);
    EXPECT_STREQ(IncludeList[0], "*.ANS");
    EXPECT_STREQ(IncludeList[1], "*.MOD");
    EXPECT_STREQ(IncludeList[2], "*.*");
    EXPECT_EQ(ExternalCount, 4);
    EXPECT_STREQ(ExternalTable[1].mask, "*.mod");
}

// AFn fills slot n - 1, so AF10 goes to slot 9; AF0 shares slot 0 with AF1.
TEST_F(ConfigTest, FunctionLinesFillTheirSlots) {
    Load(
        "FunctionAF10=LIST $F /S\n"
        "functionAF3=LIST\n"       // the key in any case
        "FunctionAF0=LIST zero\n"  // slot 0 as well
        "FunctionAF2=NOSUCH -x\n"  // not on PATH
        "FunctionAF4=LIS* wild\n");
    EXPECT_STREQ(keys[9].program, "E:\\BIN\\list.com");
    EXPECT_STREQ(keys[9].arguments, "$F /S");
    EXPECT_STREQ(keys[2].program, "E:\\BIN\\list.com");
    EXPECT_STREQ(keys[2].arguments, "");
    EXPECT_STREQ(keys[0].program, "E:\\BIN\\list.com");
    EXPECT_STREQ(keys[0].arguments, "zero");
    // A program that is not found leaves the path empty, yet its arguments are still stored, so
    // the path is what tells whether a key is usable.
    EXPECT_STREQ(keys[1].program, "");
    EXPECT_STREQ(keys[1].arguments, "-x");
    // The name is looked up as a wildcard, and "LIS*" resolves to the real file.
    EXPECT_STREQ(keys[3].program, "E:\\BIN\\list.com");
    EXPECT_STREQ(keys[3].arguments, "wild");
}

TEST_F(ConfigTest, FunctionLinesThatNameNoKeyAreIgnored) {
    Load(
        "Function AF1=LIST\n"  // a blank before AF
        "Functionaf2=LIST\n"   // AF in lower case
        "FunctionAF3 LIST\n"   // no "="
        "FunctionAF11=LIST\n"  // beyond the ten keys
        "FunctionAF-1=LIST\n"
        "Function=AF5=LIST\n");
    // Looking at the whole table also catches a line that ended up in a wrong slot.
    for (const FunctionKeyEntry& key : keys) {
        EXPECT_STREQ(key.program, "");
        EXPECT_STREQ(key.arguments, "");
    }
}

TEST_F(ConfigTest, FunctionLinesNeedTheTableFromStartUp) {
    // Without a table the function line is passed over, and the line after it is still read.
    FunctionKeyTable = nullptr;
    Load("FunctionAF1=LIST\nTextFast=5\n");
    EXPECT_EQ(TextFast, 5);
}

TEST_F(ConfigTest, ALongLineIsReadAsPiecesOf79Characters) {
    auto padded = [](std::string text, size_t width) {
        text.resize(width, ' ');
        return text;
    };
    // 79 + 79 + 42 = 200 characters: every piece is a line of its own, so the comment in the
    // first piece does not reach the second, and a key at the start of a piece counts.
    std::string line =
        padded("DebugMode=Y # comment", 79) + padded("StatusBar=N", 79) + padded("OruColor=Y", 42);
    ASSERT_EQ(line.size(), 200u);
    // The short lines after the long one prove that the reader is back in step at the next line
    // end.
    Load(line + "\nTextFast=5\n" + padded("TextSlow=7", 79) + "\nCRCCheck=N\n");
    EXPECT_EQ(DebugMode, 1);
    EXPECT_EQ(StatusBar, 0);
    EXPECT_EQ(OruColor, 1);
    EXPECT_EQ(TextFast, 5);
    EXPECT_EQ(TextSlow, 7);  // exactly 79: its line end arrives as an empty piece
    EXPECT_EQ(CRCCheck, 0);
}

TEST_F(ConfigTest, FullTablesDropFurtherLines) {
    std::string text;
    // Starting at 10 keeps each extension at three characters and distinct, X10 to X49. The
    // built-in five leave room for 35, so the last one kept is X44.
    for (int i = 0; i < 40; ++i) text += "Extension=.X" + std::to_string(10 + i) + ",RIP\n";
    for (int i = 0; i < 40; ++i) text += "Include=I" + std::to_string(i) + ".*\n";
    for (int i = 0; i < 40; ++i) text += "Exclude=E" + std::to_string(i) + ".*\n";
    // The include list is already full here, so these masks cannot lengthen it.
    for (int i = 0; i < 140; ++i) text += "External=M" + std::to_string(i) + ":P\n";
    Load(text);
    ASSERT_EQ(ExtensionCount, kExtensionTableSize);
    EXPECT_STREQ(ExtensionTable[kExtensionTableSize - 1].ext, "X44");  // the 35th added
    ASSERT_EQ(IncludeCount, kMaskListSize);
    EXPECT_STREQ(IncludeList[kMaskListSize - 1], "I31.*");
    ASSERT_EQ(ExcludeCount, kMaskListSize);
    EXPECT_STREQ(ExcludeList[kMaskListSize - 1], "E31.*");
    ASSERT_EQ(ExternalCount, kExternalTableSize);
    EXPECT_STREQ(ExternalTable[kExternalTableSize - 1].mask, "M127");
}

// Masks keep 14 characters, and the external mask is cut before it is compared, so it equals the
// cut include pattern and is not added again. The ComSpec line has 108 characters: the first piece
// holds the 8 of the key and 71 of the value, and the other 29 form a piece that names no key.
TEST_F(ConfigTest, OverLongMasksAreCutToTheirSlot) {
    Load(
        "Include=abcdefghijklmnopqrstuvwxyz\n"
        "Exclude=ABCDEFGHIJKLMNOPQRST\n"
        "External=ABCDEFGHIJKLMNOPQRST:PLAY $F\n"
        "ComSpec=" +
        std::string(100, 'C') + "\n");
    EXPECT_STREQ(IncludeList[0], "ABCDEFGHIJKLMN");
    EXPECT_STREQ(ExcludeList[0], "ABCDEFGHIJKLMN");
    EXPECT_STREQ(ExternalTable[0].mask, "ABCDEFGHIJKLMN");
    EXPECT_STREQ(ExternalTable[0].command, "PLAY $F");
    EXPECT_EQ(IncludeCount, 1);                 // the cut mask is admitted by the cut pattern
    EXPECT_EQ(std::strlen(ComSpec), 79u - 8u);  // the rest of a 79-character piece
}

}  // namespace
