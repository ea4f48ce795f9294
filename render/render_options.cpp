/*
 * Turns the command line into a RenderOptions and holds the usage text. The words are taken in one
 * pass from left to right: files are gathered in order, plain switches set a field at once, and
 * the letters that need a value take the next word. Numbers go through one strict reader, and the
 * first bad word ends the pass with a message, leaving what was already set in place. Rules
 * between options, such as what a gallery needs, are left to the caller.
 */
#include "render/render_options.h"

#include <string_view>

#include "browser/config.h"

namespace render {

namespace {

// Takes plain decimal digits only: a sign, a space or an empty text fails, and *out is then left
// as it was. Leading zeros pass, so "007" reads as 7.
bool ReadInt(std::string_view text, int min, int max, int* out) {
    // Nine digits come to 999999999 at most, which a 32-bit int holds, so the sum below cannot
    // overflow before the range is tested.
    if (text.empty() || text.size() > 9) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        // "160" builds up as 1, 16, 160.
        value = value * 10 + (c - '0');
    }
    if (value < min || value > max) return false;
    *out = value;
    return true;
}

}  // namespace

// Fields whose options are not given keep the defaults of RenderOptions. A value given twice ends
// as the last one, while files add up. A command line without files is still true here; main
// answers it with the usage.
bool ParseRenderOptions(int argc, const char* const* argv, RenderOptions* options,
                        std::string* error) {
    bool only_files = false;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i] != nullptr ? argv[i] : "";
        // A lone "-" is shorter than two characters and so lands among the files, where main looks
        // for it to find names on standard input.
        if (only_files || word.size() < 2 || word[0] != '-') {
            options->files.push_back(word);
            continue;
        }
        // Words after this are files even with a leading dash, so "-- -x.ans" names a file; a
        // second "--" would be a file too.
        if (word == "--") {
            only_files = true;
            continue;
        }
        // Parsing goes on after this, so a bad option later in the line still wins over the help.
        if (word == "-h" || word == "--help") {
            options->help = true;
            continue;
        }
        // rfind from position 0 is a test of the prefix, and 7 is the length of "--ansi=". The
        // value is part of the same word here, unlike those of the short options.
        if (word.rfind("--ansi=", 0) == 0) {
            if (!DIR_AnsiReadingFromWord(word.c_str() + 7, &options->decode.reading)) {
                *error = "--ansi must be dos or modern, not '" + word.substr(7) + "'";
                return false;
            }
            continue;
        }
        if (word == "-v" || word == "--version") {
            options->version = true;
            continue;
        }
        if (word == "-i") {
            options->style.bright_backgrounds = true;
            continue;
        }
        if (word == "-q") {
            options->quiet = true;
            continue;
        }
        if (word == "-S") {
            // With this off the session treats a BIN as having no SAUCE width, so the -c width
            // applies to it even when it has a record.
            options->decode.sauce = false;
            continue;
        }
        if (word == "-r") {
            options->recursive = true;
            continue;
        }
        if (word == "-a") {
            options->animate = true;
            continue;
        }
        if (word == "--gallery") {
            options->gallery = true;
            continue;
        }
        // The switches must be matched above this test, as it refuses whatever is not a dash and
        // one of these letters. The value has to be a word of its own: "-j4" is three characters
        // long and is refused, and so are joined switches such as "-qr". Case counts, since -t and
        // -T differ.
        if (word.size() != 2 ||
            std::string_view("obljctT").find(word[1]) == std::string_view::npos) {
            *error = "unknown option '" + word + "' (-h lists them)";
            return false;
        }
        if (i + 1 >= argc || argv[i + 1] == nullptr) {
            *error = "the option " + word + " needs a value";
            return false;
        }
        // Moves past the value so the loop does not read it again. It is taken whatever it looks
        // like: "-o -r" names an output "-r" and does not turn on directories.
        std::string value = argv[++i];
        int number = 0;
        switch (word[1]) {
            case 'o':
                options->output = value;
                break;
            case 'b':
                // Compared as text, so "08" is refused although it is the same number.
                if (value != "8" && value != "9") {
                    *error = "-b must be 8 or 9 (dots a cell), not '" + value + "'";
                    return false;
                }
                options->style.cell_width = value == "8" ? 8 : 9;
                break;
            case 'l':
                if (value != "25" && value != "50") {
                    *error = "-l must be 25 or 50 (the text mode's lines), not '" + value + "'";
                    return false;
                }
                options->decode.lines = value == "50" ? 50 : 25;
                break;
            case 'c':
                if (!ReadInt(value, 1, 4096, &number)) {
                    *error = "-c must be a number of columns from 1 to 4096, not '" + value + "'";
                    return false;
                }
                options->decode.bin_columns = number;
                break;
            case 'j':
                // 0 is refused here because the field's 0 means that -j was not given, which gives
                // one worker a processor.
                if (!ReadInt(value, 1, 256, &number)) {
                    *error = "-j must be a number of worker processes from 1 to 256, not '" +
                             value + "'";
                    return false;
                }
                options->jobs = number;
                break;
            case 'T':
                // Unlike the other numbers, 0 is a value of its own here and turns the limit off.
                if (!ReadInt(value, 0, 86400, &number)) {
                    *error = "-T must be a number of seconds from 0 (no limit) to 86400, not '" +
                             value + "'";
                    return false;
                }
                options->time_limit_seconds = number;
                break;
            case 't':
                // The lower bound keeps 0 free to mean no -t, which main relies on when it gives a
                // gallery its default width.
                if (!ReadInt(value, 8, 8192, &number)) {
                    *error = "-t must be a width from 8 to 8192 pixels, not '" + value + "'";
                    return false;
                }
                options->thumbnail_width = number;
                break;
        }
    }
    return true;
}

// The defaults in this text are written by hand and must be changed together with the code: the 60
// seconds stand in RenderOptions and the gallery's 240 pixels in main. The ranges of the numbers
// appear only in the parser's messages.
std::string RenderUsage() {
    return "usage: kolbrin-render [options] FILE|DIRECTORY|PACK|-...\n"
           "Writes each ANSI (CP437 or UTF-8), BIN, ZMR, ANIM, GIF, RIP, XBin, ADF, iCE Draw,\n"
           "PCBoard, Avatar or TundraDraw file as a PNG of the whole picture,\n"
           "as Kolbrin shows it: FILE.png beside FILE unless -o says otherwise. A pack (ZIP,\n"
           "LHA, RAR, 7z, tar...) gives PACKNAME/MEMBER.png; - reads names from standard\n"
           "input, one a line. Files that are not art (PNG, JPEG, programs...) are skipped.\n"
           "  -o PATH   the PNG's name (one FILE), or an existing directory for them all\n"
           "            (with -r or -, a directory, made when missing)\n"
           "  -r        directories too: their files, PNGs in a tree mirroring theirs\n"
           "  -b 8|9    dots a character cell is wide (default 9, as the text mode shows)\n"
           "  -l 25|50  the 25-line 8x16 font (default) or the 50-line 8x8 font\n"
           "  -i        attribute bit 7 as bright backgrounds (iCE colours), not blink\n"
           "  -c N      the row width of BIN files without a SAUCE record (default 160)\n"
           "  -S        ignore SAUCE records (no types or BIN widths from them)\n"
           "  --ansi=dos|modern  ANSI read as DOS did (default) or as today's renderers\n"
           "            do: blink, reverse, SAUCE width, font, letter spacing and iCE\n"
           "  -t WIDTH  also write FILE.thumb.png, scaled down to WIDTH pixels wide\n"
           "  -a        ANIM files also as animated GIFs (FILE.gif), at the viewer's pace\n"
           "  --gallery also OUT/index.html (-o OUT): thumbnails (-t, default 240), SAUCE\n"
           "            titles, authors, groups, dates, sizes and links to the PNGs\n"
           "  -j N      worker processes decoding and writing (default: one a processor)\n"
           "  -T SECS   a file still not done after SECS seconds is stopped (default 60;\n"
           "            0: no limit)\n"
           "  -q        no progress line\n"
           "  -v        the version\n"
           "No input file is ever written over: a PNG that would replace one is refused.\n"
           "Exit status: 0 when every picture was written, 1 when any failed (the others\n"
           "are still written), 2 for a bad command line.\n";
}

}  // namespace render
