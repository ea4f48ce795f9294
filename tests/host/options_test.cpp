/*
 * Checks how the command line is split between the host and the program it runs, and how a display
 * is chosen from the environment. Most parsing tests go through Parse, which puts a program name
 * in front of the words; MustParse adds the expectation of success and hands back the filled
 * options. Refused words run as a table of parameterized cases that compare the whole error text.
 * The display tests share a fixture that clears two environment variables first and restores them
 * afterwards, so their results don't depend on the machine running them.
 */
#include "host/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/test_names.h"

namespace host {
namespace {

// Parses "prog" followed by the given words.
bool Parse(std::vector<const char*> words, HostOptions* options, std::string* error) {
    // The parser takes an argv-style array whose first entry is the program's name; without this,
    // the first word under test would sit in that place.
    words.insert(words.begin(), "prog");
    return ParseHostOptions(int(words.size()), words.data(), options, error);
}

HostOptions MustParse(std::vector<const char*> words) {
    HostOptions options;
    std::string error;
    // A failure here is recorded but doesn't stop the caller, which still gets the options as the
    // parser left them.
    EXPECT_TRUE(Parse(std::move(words), &options, &error)) << error;
    return options;
}

TEST(HostOptions, TheProgramsOwnLongOptionsReachItAsTheyAre) {
    // The list of the program's own long options carries no count; the null pointer ends it.
    const char* const own[] = {"--ansi", nullptr};
    const char* words[] = {"prog", "--ansi=modern", "--display=headless", "--ansi", "--ansix=1"};
    HostOptions options;
    std::string error;
    // All five words are parsed here. "--ansi=modern" matches the listed name up to its "=", but
    // "--ansix=1" merely begins with it and is refused.
    EXPECT_FALSE(ParseHostOptions(5, words, &options, &error, own));
    EXPECT_EQ(error, "unknown host option '--ansix=1' (--help lists them)");
    // Start again from defaults, so that nothing left by the refused parse can show up in the
    // exact comparison of program_args below.
    options = HostOptions{};
    // A count of 4 leaves out "--ansix=1", the last word.
    EXPECT_TRUE(ParseHostOptions(4, words, &options, &error, own)) << error;
    EXPECT_EQ(options.program_args, (std::vector<std::string>{"--ansi=modern", "--ansi"}));
    EXPECT_EQ(options.display, Display::Headless);
}

TEST(HostOptions, DefaultsWhenNoneAreGiven) {
    HostOptions options = MustParse({});
    EXPECT_EQ(options.display, Display::Default);
    EXPECT_TRUE(options.script_path.empty());
    EXPECT_TRUE(options.snapshot_path.empty());
    // Zero means "not given" for the frame limit, the scale and the terminal rate: the parser
    // refuses 0 for these three, so it can't be mistaken for a user's choice.
    EXPECT_EQ(options.frame_limit, 0u);
    EXPECT_EQ(options.scale, 0);
    EXPECT_EQ(options.tty_fps, 0);
    EXPECT_FALSE(options.fullscreen);
    EXPECT_FALSE(options.help);
    EXPECT_FALSE(options.report);
    EXPECT_TRUE(options.program_args.empty());
}

TEST(HostOptions, HostWordsNeverReachTheProgramAndTheRestKeepTheirOrder) {
    // Words with a single dash, a slash or no prefix belong to the program, and so does a lone
    // "-"; the two host options between them are taken out without disturbing the order.
    HostOptions options =
        MustParse({"-d", "--display=headless", "pic.ans", "--frames=300", "/m:vga", "-"});
    EXPECT_EQ(options.program_args, (std::vector<std::string>{"-d", "pic.ans", "/m:vga", "-"}));
    EXPECT_EQ(options.display, Display::Headless);
    EXPECT_EQ(options.frame_limit, 300u);
}

TEST(HostOptions, ReadsEveryHostOption) {
    HostOptions options =
        MustParse({"--display=sdl", "--script=in put.txt", "--snapshot=out.png", "--scale=3",
                   "--fullscreen", "--help-host", "--report", "--frames=1", "--tty-fps=5"});
    EXPECT_EQ(options.display, Display::Sdl);
    EXPECT_EQ(options.script_path, "in put.txt");
    EXPECT_EQ(options.snapshot_path, "out.png");
    EXPECT_EQ(options.scale, 3);
    EXPECT_TRUE(options.fullscreen);
    EXPECT_TRUE(options.help);
    EXPECT_TRUE(options.report);
    EXPECT_EQ(options.frame_limit, 1u);
    EXPECT_EQ(options.tty_fps, 5);
}

TEST(HostOptions, MachineOptionsGoToTheProfile) {
    // Unlike --frames or --scale, --ems accepts 0 as a real value.
    HostOptions options = MustParse({"--memory=100", "--cpu=286", "--ems=0"});
    EXPECT_EQ(options.profile.conventional_kb, 100u);
    EXPECT_EQ(options.profile.cpu, pc::Cpu::i80286);
    EXPECT_EQ(options.profile.ems_pages, 0u);
}

struct BadCase {
    const char* word;
    const char* message;
};

class HostOptionErrorTest : public testing::TestWithParam<BadCase> {};

TEST_P(HostOptionErrorTest, IsRefusedWithAClearMessage) {
    HostOptions options;
    std::string error;
    // The ordinary word in front shows that an error is still found after a word meant for the
    // program.
    EXPECT_FALSE(Parse({"file.ans", GetParam().word}, &options, &error));
    EXPECT_EQ(error, GetParam().message);
}

// The numeric cases sit at or beyond the edges: 0 and 71 lie just outside 1 to 70, and the
// 23-digit frame count is too big for 64 bits, so it must be refused rather than wrap round. An
// option that needs a value is refused alike with nothing after "=" and with no "=".
INSTANTIATE_TEST_SUITE_P(
    Bad, HostOptionErrorTest,
    testing::Values(
        BadCase{"--colour=red", "unknown host option '--colour=red' (--help lists them)"},
        BadCase{"--", "unknown host option '--' (--help lists them)"},
        BadCase{"--display=window", "--display must be sdl, tty or headless, not 'window'"},
        BadCase{"--display", "--display must be sdl, tty or headless, not ''"},
        BadCase{"--frames=0", "--frames must be a number of frames from 1 to 1000000000, not '0'"},
        BadCase{"--frames=-5",
                "--frames must be a number of frames from 1 to 1000000000, not '-5'"},
        BadCase{"--frames=99999999999999999999999",
                "--frames must be a number of frames from 1 to 1000000000, not "
                "'99999999999999999999999'"},
        BadCase{"--scale=0", "--scale must be a whole number from 1 to 16, not '0'"},
        BadCase{"--scale=2.5", "--scale must be a whole number from 1 to 16, not '2.5'"},
        BadCase{"--script=", "the host option --script needs a value, as in --script=input.txt"},
        BadCase{"--snapshot",
                "the host option --snapshot needs a value, as in "
                "--snapshot=screen.png"},
        BadCase{"--fullscreen=yes", "the host option --fullscreen takes no value"},
        BadCase{"--tty-fps=0", "--tty-fps must be a whole number from 1 to 70, not '0'"},
        BadCase{"--tty-fps=71", "--tty-fps must be a whole number from 1 to 70, not '71'"}),
    [](const auto& info) {
        // Dropping the leading "--" leaves an empty string for the bare "--" case; substr would
        // throw for a word shorter than two characters. The resulting names must differ from one
        // another, as GoogleTest requires within a suite.
        return testnames::Identifier(std::string_view(info.param.word).substr(2));
    });

TEST(HostOptions, BadMachineOptionValueIsRefused) {
    HostOptions options;
    std::string error;
    EXPECT_FALSE(Parse({"--memory=9000"}, &options, &error));
    // Looking just for the option's name leaves the rest of the message free to change.
    EXPECT_NE(error.find("--memory"), std::string::npos) << error;
}

TEST(HostOptions, HelpListsHostAndMachineOptions) {
    std::string help = HostOptionsHelp();
    for (const char* name :
         {"--display=", "--script=", "--frames=", "--snapshot=", "--scale=", "--fullscreen",
          "--report", "--help-host", "--tty-fps=", "--memory="}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
}

// Sets environment variables for one test and puts them back afterwards.
class DisplayEnvironment : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            const char* value = std::getenv(name);
            // The value is copied before unsetenv, which may invalidate the pointer from getenv.
            // An empty optional records a variable that was unset, as distinct from one set to an
            // empty string.
            saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DisplayEnvironment, DefaultIsAWindowOnlyWhenThereIsADisplay) {
    EXPECT_EQ(ResolveDisplay(Display::Default), Display::Headless);
    // A variable that is set but empty counts as no display.
    setenv("DISPLAY", "", 1);
    EXPECT_EQ(ResolveDisplay(Display::Default), Display::Headless);
    // DISPLAY is still empty here, so the Wayland variable alone is enough for a window.
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    EXPECT_EQ(ResolveDisplay(Display::Default), Display::Sdl);
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", ":0", 1);
    EXPECT_EQ(ResolveDisplay(Display::Default), Display::Sdl);
    // With a display now available, an explicit headless choice still stands.
    EXPECT_EQ(ResolveDisplay(Display::Headless), Display::Headless);
}

TEST_F(DisplayEnvironment, AnExplicitChoiceWins) {
    // The fixture has unset both variables, so Sdl comes back even though the default would be
    // headless here.
    EXPECT_EQ(ResolveDisplay(Display::Sdl), Display::Sdl);
    EXPECT_EQ(ResolveDisplay(Display::Headless), Display::Headless);
}

}  // namespace
}  // namespace host
