// The sample pictures shipped in samples/: they must read back the way the browser and the
// viewer read them, so a new user's first look at the program is a good one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSamples = fs::path(KOLBRIN_SOURCE_DIR) / "samples";
constexpr char kEndMark = 0x1A;
constexpr size_t kSauceSize = 128;

// Binary mode keeps CR, LF and the end mark as they are. A file that cannot be opened reads as
// empty, which the byte comparisons below report as a difference.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Upper(std::string text) {
    // toupper is undefined for negative values, which a plain char above 0x7F can be, hence the
    // cast.
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool IsDescriptionFile(const fs::path& path) {
    return Upper(path.extension().string()) == ".DSC";
}

// NIGHT.ZMR is made by tools/zmrmake, the GIF pictures by tools/gifmake and the scene
// formats' by tools/formatmake, tools of the build; every other sample by samplegen.
bool MadeByZmrmake(const fs::path& path) {
    // These extension checks are case-sensitive, which is enough because the directory test holds
    // every sample name to upper case.
    return path.extension() == ".ZMR";
}
bool MadeByGifmake(const fs::path& path) {
    return path.extension() == ".GIF";
}
// SKY.XB and HILLS.TND by tools/formatmake.
bool MadeByFormatmake(const fs::path& path) {
    return path.extension() == ".XB" || path.extension() == ".TND";
}
bool MadeByABuildTool(const fs::path& path) {
    return MadeByZmrmake(path) || MadeByGifmake(path) || MadeByFormatmake(path);
}

// The type word a description file gives each kind of sample.
std::string TypeWordFor(const std::string& name) {
    // The text after the last dot decides. A name without a dot is taken whole, since npos + 1
    // wraps to 0, and like any other unlisted extension it ends up as ANSI.
    const std::string ext = name.substr(name.rfind('.') + 1);
    if (ext == "ANM") return "ANIM";
    if (ext == "ZMR") return "ZMR";
    if (ext == "BIN") return "BIN";
    if (ext == "RIP") return "RIP";
    if (ext == "GIF") return "GIF";
    if (ext == "XB") return "XBIN";
    if (ext == "TND") return "TND";
    return "ANSI";
}

std::vector<fs::path> SampleFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(kSamples)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting makes the tests visit files, and report
    // failures, in the same order on every host.
    std::sort(files.begin(), files.end());
    return files;
}

uint32_t Little(const std::string& bytes, size_t at, size_t width) {
    uint32_t value = 0;
    // The lowest byte comes first: 0x50 0x01 gives 0x50 + 0x100 = 336. Going through uint8_t stops
    // a byte above 0x7F from sign-extending over the higher bits. The caller makes sure that at +
    // width lies within the string and that width is at most 4.
    for (size_t i = 0; i < width; ++i) value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return value;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Where the viewer's cursor rules put a picture's characters.
struct Layout {
    int rows = 0;         // rows holding at least one character
    int widest = 0;       // one past the rightmost column holding a character
    std::string problem;  // the first sequence the viewer would not understand, if any
};

// Walks the bytes up to the end mark with a cursor at column x and row y, both from 0. Rows and
// width grow only when a character is placed, so trailing line ends or cursor moves add nothing,
// while a space counts like any other character. The walk stops at the first sequence it does not
// accept and names it in problem; the sizes then cover just the part before it.
Layout LayOut(const std::string& bytes) {
    Layout layout;
    int x = 0, y = 0;
    for (size_t i = 0; i < bytes.size() && bytes[i] != kEndMark; ++i) {
        const char c = bytes[i];
        if (c == '\t') {
            // Moves to the next multiple of 4, by at least one column: 5 goes to 8, and 8 goes to
            // 12.
            x = (x + 4) & ~3;
        } else if (c == '\n') {
            // A line feed also returns to column 0, which is why the carriage return below has
            // nothing to do but must not be counted as a character.
            ++y, x = 0;
        } else if (c == '\r') {
        } else if (c == 0x1B) {
            if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
                layout.problem = "escape without [";
                return layout;
            }
            size_t end = i + 2;
            // The first letter ends the sequence; everything before it is parameters.
            while (end < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[end]))) {
                ++end;
            }
            const std::string parameters = bytes.substr(i + 2, end - i - 2);
            // A sequence cut off by the end of the file gets '?', which the check below rejects
            // like any other unknown ending.
            const char final = end < bytes.size() ? bytes[end] : '?';
            // Parameters are separated by semicolons, so "0;1;33" has two of them and counts as 3
            // numbers.
            const auto numbers = std::count(parameters.begin(), parameters.end(), ';') + 1;
            // Accepted are colour changes (m) with up to 4 numbers and moves to the right (C),
            // each with at most 21 characters of parameters.
            if (parameters.size() > 21 || (final != 'm' && final != 'C') ||
                (final == 'm' && numbers > 4)) {
                layout.problem = "ESC[" + parameters + final;
                return layout;
            }
            if (final == 'C') x += std::atoi(parameters.c_str());
            // Leaves i on the final letter; the loop's own increment then steps past it.
            i = end;
        } else {
            layout.rows = std::max(layout.rows, y + 1);
            layout.widest = std::max(layout.widest, x + 1);
            // A character in column 79 wraps at once, so a full 80-column row followed by a line
            // feed leaves an empty row below it. widest was taken before the wrap and still reads
            // 80.
            if (++x == 80) x = 0, ++y;
        }
    }
    return layout;
}

// A description-file line split as the browser splits it.
struct Description {
    std::string name, type, description, author;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A line end at the very end of the text starts no further line: "a\r\nb\r\n" gives just "a"
    // and "b".
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : line) {
        // Only the first three commas split, so there are at most four fields and any later comma
        // stays in the last: "A.ANS,ANSI,Title,me,you" ends with "me,you". The line always yields
        // at least one field, even when it is empty.
        if (c == ',' && fields.size() < 3) {
            fields.push_back(field), field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
}

TEST(SamplesTest, DirectoryIsSmallWithPicturesAtTwoLevels) {
    ASSERT_TRUE(fs::is_directory(kSamples));
    uintmax_t total = 0;
    std::set<fs::path> picture_dirs;
    for (const auto& path : SampleFiles()) {
        total += fs::file_size(path);
        // Description files do not make a directory count as one with pictures.
        if (!IsDescriptionFile(path)) picture_dirs.insert(path.parent_path());
        // Names the DOS side shows as they are, without an alias.
        const std::string name = path.filename().string();
        const auto dot = name.find('.');
        EXPECT_EQ(name, Upper(name));
        EXPECT_LE(dot, 8u) << name;
        // Measured from the first dot, so a second dot fails as well: "A.B.ANS" would have 5
        // characters after it.
        EXPECT_LE(name.size() - dot - 1, 3u) << name;
    }
    EXPECT_LT(total, 200u * 1024);
    // The two levels are samples itself and its GALLERY directory.
    EXPECT_EQ(picture_dirs.size(), 2u);
}

TEST(SamplesTest, LogoEndsWithItsSauceRecord) {
    const std::string bytes = ReadAll(kSamples / "KOLBRIN.ANS");
    // Guarantees room for the record, the end mark and at least one byte of picture, so the
    // offsets below cannot wrap below zero.
    ASSERT_GT(bytes.size(), kSauceSize + 1);
    const size_t at = bytes.size() - kSauceSize;
    const std::string record = bytes.substr(at);
    EXPECT_EQ(record.substr(0, 7), "SAUCE00");
    EXPECT_EQ(Trimmed(record.substr(7, 35)), "Kolbrin title");
    EXPECT_EQ(Trimmed(record.substr(42, 20)), "Kolbrin team");
    EXPECT_EQ(Trimmed(record.substr(62, 20)), "Kolbrin");
    EXPECT_EQ(record.substr(82, 8), "20240601");
    // The picture itself, up to its end mark, is what FileSize counts.
    EXPECT_EQ(bytes[at - 1], kEndMark);
    // The first end mark is the one right before the record, so none occurs inside the picture.
    // With 1000 bytes of picture the mark is at 1000, the record at 1001, and FileSize has to say
    // 1000.
    EXPECT_EQ(bytes.find(kEndMark), at - 1);
    EXPECT_EQ(Little(record, 90, 4), at - 1);
    EXPECT_EQ(record[94], 1) << "DataType character";
    EXPECT_EQ(record[95], 1) << "FileType ANSI";
    EXPECT_EQ(Little(record, 96, 2), 80u) << "TInfo1 width";
    // LayOut stops at the end mark, so the record's own bytes are not counted as picture rows.
    EXPECT_EQ(Little(record, 98, 2), uint32_t(LayOut(bytes).rows)) << "TInfo2 lines";
}

TEST(SamplesTest, EveryPictureEndsWithItsEndMarkOrARecordAfterIt) {
    for (const auto& path : SampleFiles()) {
        // ZMR and BIN pictures are cells, with no end mark; RIP scripts are plain text.
        if (IsDescriptionFile(path) || MadeByABuildTool(path) || path.extension() == ".BIN" ||
            path.extension() == ".RIP") {
            continue;
        }
        const std::string bytes = ReadAll(path);
        const size_t mark = bytes.find(kEndMark);
        // Has to stop the test here: with no mark, mark + 1 would wrap to 0 and the whole file
        // would pass for the tail.
        ASSERT_NE(mark, std::string::npos) << path;
        const std::string after = bytes.substr(mark + 1);
        const bool has_record = after.size() == kSauceSize && after.compare(0, 5, "SAUCE") == 0;
        EXPECT_TRUE(after.empty() || has_record) << path;
        // The logo is the one picture that carries a record, and it must carry it.
        EXPECT_EQ(has_record, path.filename() == "KOLBRIN.ANS") << path;
    }
}

TEST(SamplesTest, DescriptionFilesAreTextWithoutEndMark) {
    for (const auto& path : SampleFiles()) {
        if (!IsDescriptionFile(path)) continue;
        const std::string bytes = ReadAll(path);
        EXPECT_EQ(bytes.find(kEndMark), std::string::npos) << path;
        EXPECT_EQ(bytes.find(0x1B), std::string::npos) << path;
    }
}

struct PictureShape {
    const char* path;
    int width;     // no character lies right of this column
    int min_rows;  // at least this many rows
    int max_rows;
};

class SamplePictureTest : public testing::TestWithParam<PictureShape> {};

TEST_P(SamplePictureTest, StaysWithinItsWidthAndUsesOnlyUnderstoodSequences) {
    const PictureShape& shape = GetParam();
    const Layout layout = LayOut(ReadAll(kSamples / shape.path));
    EXPECT_EQ(layout.problem, "");
    // Together with the lower bound below, a 72-column picture may measure 70 to 72 columns.
    EXPECT_LE(layout.widest, shape.width);
    // A picture narrower than its band would mean it wrapped early or was drawn off-centre.
    EXPECT_GE(layout.widest, shape.width - 2);
    EXPECT_GE(layout.rows, shape.min_rows);
    EXPECT_LE(layout.rows, shape.max_rows);
}

INSTANTIATE_TEST_SUITE_P(Pictures, SamplePictureTest,
                         testing::Values(PictureShape{"KOLBRIN.ANS", 80, 20, 25},
                                         PictureShape{"DESCENT.ANS", 80, 200, 400},
                                         PictureShape{"PALETTE.ANS", 72, 10, 20},
                                         PictureShape{"GALLERY/LANTERN.ANS", 40, 25, 50}),
                         [](const auto& info) {
                             // Test names may not contain the slash or dot of the path, so
                             // GALLERY/LANTERN.ANS becomes LANTERN. Two pictures with the same
                             // stem would clash.
                             std::string name = fs::path(info.param.path).stem().string();
                             return name;
                         });

TEST(SamplesTest, DescriptionFilesDescribeEveryFileBesideThem) {
    int files_checked = 0;
    for (const auto& path : SampleFiles()) {
        if (!IsDescriptionFile(path)) continue;
        // Named after its directory, as the browser names the ones it writes.
        EXPECT_EQ(path.stem().string(), Upper(path.parent_path().filename().string()));
        const std::vector<std::string> lines = Lines(ReadAll(path));
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], "# Kolbrin Description File ");
        // rfind with position 0 tests for a prefix; whatever follows "on" is left unchecked.
        EXPECT_EQ(lines[1].rfind("# Created by KOLBRIN.EXE on ", 0), 0u);
        EXPECT_EQ(lines[2], std::string(47, '#'));
        std::set<std::string> described;
        // Entries start after the three header lines checked above.
        for (size_t i = 3; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            ASSERT_FALSE(line.empty()) << path;
            // Keeps blank-led lines and further '#' lines out of the entries.
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(line[0]))) << line;
            EXPECT_LE(line.size(), 79u) << line;
            const std::vector<std::string> fields = Fields(line);
            ASSERT_EQ(fields.size(), 4u) << line;
            // 12 is a full DOS name: 8 characters, the dot and 3 more.
            EXPECT_LE(fields[0].size(), 12u) << line;
            EXPECT_EQ(fields[1], TypeWordFor(fields[0])) << line;
            EXPECT_LE(fields[2].size(), 37u) << line;
            EXPECT_LE(fields[3].size(), 20u) << line;
            EXPECT_EQ(fields[3].find(','), std::string::npos) << "a comma cuts the author";
            described.insert(Upper(fields[0]));
        }
        std::set<std::string> present;
        // Not recursive: files in a subdirectory belong to that directory's own description file.
        // The description file itself is a regular file here too, so it needs an entry of its own.
        for (const auto& entry : fs::directory_iterator(path.parent_path())) {
            if (entry.is_regular_file()) present.insert(Upper(entry.path().filename().string()));
        }
        // Equality works both ways: a file without an entry fails, and so does an entry without a
        // file.
        EXPECT_EQ(described, present) << path;
        ++files_checked;
    }
    EXPECT_EQ(files_checked, 2);
}

TEST(SamplesTest, GeneratorRemakesTheSameBytes) {
    if (std::system("python3 -c pass >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    const fs::path out = fs::temp_directory_path() / "kolbrin-samplegen-test";
    // Files left from an earlier run would be counted among the generator's output below.
    fs::remove_all(out);
    const std::string command = "python3 \"" KOLBRIN_SOURCE_DIR
                                "/tools/samplegen/samplegen.py\""
                                " --out \"" +
                                out.string() + "\" >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    long made_here = 0;
    for (const auto& path : SampleFiles()) {
        if (MadeByABuildTool(path)) continue;
        // The relative path keeps the subdirectory, so GALLERY pictures are compared with their
        // own copies. A file the generator did not make reads as empty and differs.
        EXPECT_EQ(ReadAll(out / fs::relative(path, kSamples)), ReadAll(path)) << path;
        ++made_here;
    }
    long files_out = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out))
        files_out += entry.is_regular_file();
    // The loop above finds missing or different files; the count finds extra ones that the samples
    // do not have.
    EXPECT_EQ(files_out, made_here);
    fs::remove_all(out);
}

TEST(SamplesTest, GifmakeRemakesTheSameGifPictures) {
    const fs::path out = fs::temp_directory_path() / "kolbrin-gifmake-test";
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string command = "\"" KOLBRIN_BUILD_DIR "/gifmake\" \"" + out.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    long made = 0;
    for (const auto& path : SampleFiles()) {
        if (!MadeByGifmake(path)) continue;
        // Only the file name is used, because gifmake's output is expected directly in the
        // directory it was given.
        EXPECT_EQ(ReadAll(out / path.filename()), ReadAll(path)) << path;
        ++made;
    }
    // Without the count, a loop that matched no GIF at all would pass.
    EXPECT_EQ(made, 4);
    fs::remove_all(out);
}

}  // namespace
