// The gallery's pages: one index for a few pictures, a page a folder for many; SAUCE text
// turned to UTF-8 and escaped; links relative and percent-encoded; and a file that is not a
// gallery page never written over.
#include "render/gallery.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace render {
namespace {

// Gives each test a new temporary folder as the gallery's root and removes it with all its
// contents afterwards, so no test meets pages left by another.
class GalleryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A writable array, because mkdtemp puts the folder's real name over the X's in place.
        char pattern[] = "/tmp/gallery_test.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    // Fills in an entry as if the picture had been rendered; no image is written, only paths are
    // made. The name must end in ".png", as the last four characters are cut: "art/PIC.ANS.png"
    // gives the name "art/PIC.ANS" and the thumbnail "art/PIC.ANS.thumb.png".
    GalleryEntry Entry(const std::string& relative_png) const {
        GalleryEntry e;
        e.name = relative_png.substr(0, relative_png.size() - 4);
        e.png = root_ + "/" + relative_png;
        e.thumbnail = root_ + "/" + relative_png.substr(0, relative_png.size() - 4) + ".thumb.png";
        e.facts.columns = 80;
        e.facts.lines = 25;
        e.facts.thumb_width = 240;
        e.facts.thumb_height = 133;
        return e;
    }
    // A page that does not exist reads as an empty string. A check that some text is absent would
    // then pass, so each page also needs a check for text that is present.
    std::string Read(const std::string& relative) const {
        std::ifstream in(root_ + "/" + relative);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string root_;
};

TEST_F(GalleryTest, FewPicturesAreOnePageWithTitleAuthorGroupDateSizeAndLinks) {
    GalleryEntry e = Entry("art/PIC.ANS.png");
    // 0x82 is é in code page 437. The page must show it as UTF-8, escape the & and the angle
    // brackets, and drop the ten spaces of padding.
    e.facts.title = std::string("Caf\x82 & <friends>") + std::string(10, ' ');
    e.facts.author = "Someone\0\0\0";
    e.facts.group = "Crew";
    e.facts.date = "20240601";
    std::vector<GalleryEntry> entries{e, Entry("art/sub/two words#1.ANS.png")};
    std::string error;
    ASSERT_TRUE(WriteGallery(root_, "art", entries, &error)) << error;
    const std::string page = Read("index.html");
    EXPECT_NE(page.find("<span class=\"title\">Caf\u00e9 &amp; &lt;friends&gt;</span>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<span class=\"by\">Someone / Crew</span>"), std::string::npos);
    EXPECT_NE(page.find("<span class=\"size\">80 x 25, 2024-06-01</span>"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"art/PIC.ANS.png\"><img src=\"art/PIC.ANS.thumb.png\" "
                        "width=\"240\" height=\"133\""),
              std::string::npos);
    // A bare # would start a fragment and cut the link short, so it becomes %23 and the space %20,
    // while the slashes between folders stay.
    EXPECT_NE(page.find("href=\"art/sub/two%20words%231.ANS.png\""), std::string::npos);
    EXPECT_NE(page.find("name=\"viewport\""), std::string::npos);
    // Nothing from elsewhere: no scripts, no absolute addresses.
    EXPECT_EQ(page.find("<script"), std::string::npos);
    // The text may not occur anywhere on the page, in a link or otherwise.
    EXPECT_EQ(page.find("http"), std::string::npos);
    EXPECT_EQ(page.find("src=\"/"), std::string::npos);
    // With this few pictures the folders get no pages of their own.
    EXPECT_FALSE(fs::exists(root_ + "/art/index.html"));
}

TEST_F(GalleryTest, ManyPicturesInFoldersGetAPageAFolderListedOnTheIndex) {
    std::vector<GalleryEntry> entries;
    // The <= makes one picture more than a single page may hold, the smallest number that splits
    // the gallery. Even numbers go to art/sub and odd ones to PACK. The test makes neither folder,
    // so WriteGallery has to.
    for (size_t i = 0; i <= kGalleryOnePageMost; ++i) {
        entries.push_back(Entry((i % 2 ? "PACK/" : "art/sub/") + std::to_string(i) + ".ANS.png"));
    }
    std::string error;
    ASSERT_TRUE(WriteGallery(root_, "all", entries, &error)) << error;
    const std::string index = Read("index.html");
    EXPECT_NE(index.find("<a href=\"art/sub/index.html\">art/sub</a>"), std::string::npos) << index;
    EXPECT_NE(index.find("<a href=\"PACK/index.html\">PACK</a>"), std::string::npos);
    // Picture 0 is in art/sub, so that folder comes first; sorting by byte value would put PACK
    // first.
    EXPECT_LT(index.find("art/sub/index.html"), index.find("PACK/index.html"));  // first met first
    EXPECT_EQ(index.find("1.ANS.png\""), std::string::npos);  // the pictures are on their pages
    const std::string pack = Read("PACK/index.html");
    // Links on a folder's page start from that folder, so "PACK/" is gone from them.
    EXPECT_NE(pack.find("<a href=\"1.ANS.png\"><img src=\"1.ANS.thumb.png\""), std::string::npos);
    EXPECT_NE(pack.find("<a href=\"../index.html\">all folders of all</a>"), std::string::npos);
    // art/sub is two levels down, so the way back to the index climbs twice.
    EXPECT_NE(Read("art/sub/index.html").find("href=\"../../index.html\""), std::string::npos);
}

TEST_F(GalleryTest, AFileThatIsNotAGalleryPageIsNeverWrittenOver) {
    { std::ofstream(root_ + "/index.html") << "<html>someone's own page</html>"; }
    std::string error;
    // The call must fail, give the reason, and leave the file's text exactly as it was.
    EXPECT_FALSE(WriteGallery(root_, "art", {Entry("A.ANS.png")}, &error));
    EXPECT_NE(error.find("not a gallery page"), std::string::npos) << error;
    EXPECT_EQ(Read("index.html"), "<html>someone's own page</html>");
    // Its own page from an earlier run is replaced.
    fs::remove(root_ + "/index.html");
    ASSERT_TRUE(WriteGallery(root_, "art", {Entry("A.ANS.png")}, &error)) << error;
    // The index now on disk came from the call before. It must be recognised as a gallery page and
    // replaced, or a gallery could never be made anew.
    ASSERT_TRUE(WriteGallery(root_, "art", {Entry("B.ANS.png")}, &error)) << error;
    EXPECT_NE(Read("index.html").find("B.ANS.png"), std::string::npos);
}

struct DateCase {
    const char* name;
    // The date as the file's record holds it: eight characters, year, month, day.
    const char* sauce;
    // Empty when the date is not to be shown.
    const char* shown;
};

class SauceDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(SauceDateTest, IsShownAsYearMonthDayOrNotAtAll) {
    EXPECT_EQ(SauceDate(GetParam().sauce), GetParam().shown);
}

// A date that fails in one part is dropped whole: "19961301" does not fall back to the year, and
// neither does "199610", which lacks the day.
const DateCase kDates[] = {
    {"Plain", "19961031", "1996-10-31"}, {"Blank", "        ", ""},   {"Zeroes", "00000000", ""},
    {"NoMonth13", "19961301", ""},       {"Letters", "1996OCT1", ""}, {"Short", "199610", ""},
};

INSTANTIATE_TEST_SUITE_P(Dates, SauceDateTest, ::testing::ValuesIn(kDates),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace render
