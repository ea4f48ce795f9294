/*
 * Builds the gallery's HTML as strings and writes it page by page. WriteGallery groups the entries
 * by the folder of their PNG, chooses between one page and a page a folder, and puts each page
 * together from Head, Figure and Caption before WritePage stores it. Folder pages are written
 * before the index, so a new index appears only once the pages it links to are there. Names and
 * SAUCE texts pass through Html, and file paths through Relative and Url, with each page's own
 * folder as the base of its links.
 */
#include "render/gallery.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "machine/cp437.h"

namespace fs = std::filesystem;

namespace render {

namespace {

// Marks the pages as the renderer's own, so that a later run may replace them.
constexpr const char* kGenerator = "<meta name=\"generator\" content=\"kolbrin-render\">";

// Both kinds of quotes are escaped, so the result fits inside an attribute as well as in text.
// Bytes above 7Fh pass unchanged, which keeps UTF-8 whole. Call it once a text: a second pass
// would escape the ampersands of the first.
std::string Html(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A relative path as a URL: every byte but the unreserved ones and "/" percent-encoded, so
// that "#", "?", "%", blanks and any byte of a name survive file:// and a web server alike.
std::string Url(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that c >> 4 stays within 0-15 for bytes above 7Fh and can index kHex: C3h A9h
    // becomes %C3%A9.
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string Relative(const std::string& path, const std::string& from_folder) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    const fs::path base = fs::weakly_canonical(fs::absolute(from_folder, ec), ec);
    return p.lexically_relative(base).generic_string();
}

// The folder of a picture's PNG beneath the gallery's folder ("" for the folder itself).
std::string FolderOf(const std::string& png, const std::string& folder) {
    // "pack/a.png" gives "pack", and "a.png" without a slash gives "".
    const std::string relative = Relative(png, folder);
    const size_t slash = relative.find_last_of('/');
    return slash == std::string::npos ? "" : relative.substr(0, slash);
}

// Head puts the column width in place of %WIDTH%, so the mark has to stay in the text exactly
// once. Tall thumbnails are cut at 480 pixels and show their top part.
const char* kStyle = R"(
:root { color-scheme: dark; }
body { margin: 0; background: #101014; color: #e0e0e0;
  font: 16px/1.4 system-ui, -apple-system, "Segoe UI", Roboto, sans-serif; }
header { padding: 12px 16px; border-bottom: 1px solid #2a2a33; }
h1 { font-size: 1.4em; margin: 0; overflow-wrap: anywhere; }
h2 { font-size: 1.1em; margin: 20px 16px 0; overflow-wrap: anywhere; }
header p { margin: 4px 0 0; color: #a0a0aa; }
a { color: #8cc4ff; }
.grid { display: grid; gap: 12px; padding: 12px 16px; align-items: start;
  grid-template-columns: repeat(auto-fill, minmax(min(100%, %WIDTH%px), 1fr)); }
figure { margin: 0; background: #1b1b22; border-radius: 6px; padding: 8px; min-width: 0; }
figure img { display: block; max-width: 100%; height: auto; margin: 0 auto; background: #000;
  max-height: 480px; object-fit: cover; object-position: top; }
figcaption { margin-top: 6px; overflow-wrap: anywhere; }
figcaption span { display: block; color: #a0a0aa; font-size: 0.9em; }
figcaption .title { color: #f0f0f0; font-weight: 600; font-size: 1em; }
)";

std::string Caption(const GalleryEntry& e, const std::string& page_folder) {
    const PictureFacts& f = e.facts;
    const std::string title = SauceText(f.title);
    const std::string author = SauceText(f.author), group = SauceText(f.group);
    // The last part of the name stands in when the picture has no title: "pack/a.ans" shows as
    // "a.ans". The full name still follows in the file line.
    std::string leaf = e.name;
    if (leaf.find('/') != std::string::npos) leaf = leaf.substr(leaf.find_last_of('/') + 1);
    std::string out =
        "<figcaption><span class=\"title\">" + Html(title.empty() ? leaf : title) + "</span>";
    // Author and group are joined as "author / group"; when one is missing the other stands alone,
    // without the slash.
    std::string by = author;
    if (!group.empty()) by += (by.empty() ? "" : " / ") + group;
    if (!by.empty()) out += "<span class=\"by\">" + Html(by) + "</span>";
    std::string size;
    // Columns and lines win over pixels, which are shown only for a picture without columns.
    if (f.columns > 0) {
        size = std::to_string(f.columns) + " x " + std::to_string(f.lines);
    } else if (f.width > 0) {
        size = std::to_string(f.width) + " x " + std::to_string(f.height) + " pixels";
    }
    const std::string date = SauceDate(f.date);
    if (!date.empty()) size += (size.empty() ? "" : ", ") + date;
    if (!size.empty()) out += "<span class=\"size\">" + Html(size) + "</span>";
    out += "<span class=\"file\">" + Html(e.name);
    if (!f.animation.empty()) {
        out += " &middot; <a href=\"" + Html(Url(Relative(f.animation, page_folder))) +
               "\">animation</a>";
    }
    return out + "</span></figcaption>";
}

// The links are worked out from page_folder, the folder the page lies in, so one entry gives
// different links on the index and on a folder's page.
std::string Figure(const GalleryEntry& e, const std::string& page_folder) {
    const std::string png = Html(Url(Relative(e.png, page_folder)));
    std::string out = "<figure><a href=\"" + png + "\">";
    if (!e.thumbnail.empty()) {
        out += "<img src=\"" + Html(Url(Relative(e.thumbnail, page_folder))) + "\"";
        // Width and height let the browser keep the place free before the lazily loaded image
        // arrives, so the page does not jump while scrolling.
        if (e.facts.thumb_width > 0) {
            out += " width=\"" + std::to_string(e.facts.thumb_width) + "\" height=\"" +
                   std::to_string(e.facts.thumb_height) + "\"";
        }
        out += " alt=\"" +
               Html(SauceText(e.facts.title).empty() ? e.name : SauceText(e.facts.title)) +
               "\" loading=\"lazy\">";
    } else {
        // Without a thumbnail the link still needs something to click on.
        out += "full picture";
    }
    return out + "</a>" + Caption(e, page_folder) + "</figure>\n";
}

std::string Head(const std::string& title, int thumb_width) {
    std::string style = kStyle;
    const size_t at = style.find("%WIDTH%");
    // 7 is the length of "%WIDTH%"; replace throws if the mark was not found. Columns are at least
    // 120 pixels wide, however small the thumbnails.
    style.replace(at, 7, std::to_string(std::max(thumb_width, 120)));
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n" +
           std::string(kGenerator) + "\n<title>" + Html(title) + "</title>\n<style>" + style +
           "</style>\n</head>\n<body>\n";
}

std::string Count(size_t n) {
    return std::to_string(n) + (n == 1 ? " picture" : " pictures");
}

// Writes a page unless a file that is not one of the gallery's pages is in its place.
bool WritePage(const std::string& path, const std::string& text, std::string* error) {
    // An existing file is replaced only if its first 4096 bytes hold the generator mark. Head
    // writes that mark before the title and the style, so a long title cannot push it out of
    // reach. An empty file has no mark and is kept too.
    std::ifstream old(path, std::ios::binary);
    if (old) {
        std::string head(4096, '\0');
        old.read(head.data(), std::streamsize(head.size()));
        head.resize(size_t(old.gcount()));
        if (head.find(kGenerator) == std::string::npos) {
            *error = path + ": not written: a file that is not a gallery page is there";
            return false;
        }
    }
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, opening the temporary file
    // fails and is reported below.
    fs::create_directories(fs::path(path).parent_path(), ec);
    // Written beside the target and then renamed over it, so that a failed write leaves the old
    // page whole. Being in the same folder keeps the rename within one file system.
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushed by hand, because an error in the stream's destructor would go unseen. The block
        // then closes the file before it is renamed.
        if (!out.flush()) {
            std::remove(temporary.c_str());
            *error = path + ": cannot be written";
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        *error = path + ": cannot be written";
        return false;
    }
    return true;
}

// The widest thumbnail sets the width of the grid's columns; 240 serves when no entry knows its
// size.
int ThumbWidth(const std::vector<GalleryEntry>& entries) {
    int width = 0;
    for (const GalleryEntry& e : entries) width = std::max(width, e.facts.thumb_width);
    return width > 0 ? width : 240;
}

}  // namespace

bool ReadPngSize(const std::string& path, int* width, int* height) {
    unsigned char head[24];
    std::ifstream in(path, std::ios::binary);
    // 24 bytes reach just to the end of the height: signature (8), chunk length (4), "IHDR" (4),
    // width (4), height (4). A shorter file fails here, with *width and *height untouched.
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    if (std::string(reinterpret_cast<char*>(head), 8) != "\x89PNG\r\n\x1a\n" ||
        std::string(reinterpret_cast<char*>(head) + 12, 4) != "IHDR") {
        return false;
    }
    auto word = [&](int at) {
        // Big-endian, as PNG stores numbers: 00 00 02 80 is 640.
        return int(uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 |
                   uint32_t(head[at + 2]) << 8 | head[at + 3]);
    };
    *width = word(16);
    *height = word(20);
    return true;
}

std::string SauceText(const std::string& cp437) {
    size_t end = cp437.size();
    while (end > 0 && (cp437[end - 1] == ' ' || cp437[end - 1] == '\0')) --end;
    std::string out;
    for (size_t i = 0; i < end; ++i) {
        const uint8_t c = uint8_t(cp437[i]);
        // A NUL inside the text becomes a blank; only those at the end were dropped above. Leading
        // blanks stay.
        pc::Utf8Append(out, c == 0 ? U' ' : pc::Cp437ToUnicode(c));
    }
    return out;
}

std::string SauceDate(const std::string& date) {
    // Length and digits are checked before std::stoi sees the parts, so it cannot throw.
    // "19960315" gives "1996-03-15", "19961301" gives "".
    if (date.size() != 8 ||
        !std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return "";
    }
    const int month = std::stoi(date.substr(4, 2)), day = std::stoi(date.substr(6, 2));
    if (month < 1 || month > 12 || day < 1 || day > 31) return "";
    return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
}

bool WriteGallery(const std::string& folder, const std::string& title,
                  const std::vector<GalleryEntry>& entries, std::string* error) {
    // The folders in the order their first pictures come.
    std::vector<std::string> order;
    // The map holds pointers into `entries`, which stays unchanged during the call. It sorts by
    // name, so `order` keeps the sequence in which the folders first appeared.
    std::map<std::string, std::vector<const GalleryEntry*>> in;
    for (const GalleryEntry& e : entries) {
        const std::string f = FolderOf(e.png, folder);
        if (in.find(f) == in.end()) order.push_back(f);
        in[f].push_back(&e);
    }
    const int thumb_width = ThumbWidth(entries);
    // 60 pictures in 3 folders get a page a folder; 50 in 3 folders, or 60 in a single one, stay
    // on one page.
    const bool paged = order.size() > 1 && entries.size() > kGalleryOnePageMost;
    std::string index = Head(title, thumb_width) + "<header><h1>" + Html(title) + "</h1><p>" +
                        Count(entries.size());
    if (paged) index += " in " + std::to_string(order.size()) + " folders";
    index += "</p></header>\n";
    for (const std::string& f : order) {
        const std::vector<const GalleryEntry*>& pictures = in[f];
        // With pages, pictures lying in the gallery's folder itself still go on the index, since a
        // page of their own would have the index's file name.
        if (!paged || f.empty()) {
            // The heading is left out when all pictures lie directly in the gallery's folder;
            // beside other folders that group is called ".".
            if (!f.empty() || order.size() > 1) {
                index += "<h2>" + Html(f.empty() ? std::string(".") : f) + "</h2>\n";
            }
            index += "<section class=\"grid\">\n";
            for (const GalleryEntry* e : pictures) index += Figure(*e, folder);
            index += "</section>\n";
            continue;
        }
        // The folder's own page, and its first picture as its cover on the index.
        const std::string page_folder = (fs::path(folder) / f).string();
        std::string page = Head(title + ": " + f, thumb_width) + "<header><h1>" + Html(f) +
                           "</h1><p>" + Count(pictures.size()) + " &middot; <a href=\"" +
                           Url(Relative((fs::path(folder) / "index.html").string(), page_folder)) +
                           "\">all folders of " + Html(title) +
                           "</a></p></header>\n"
                           "<section class=\"grid\">\n";
        for (const GalleryEntry* e : pictures) page += Figure(*e, page_folder);
        page += "</section>\n</body>\n</html>\n";
        // The first failure ends the run: pages written so far stay, and the index is not touched.
        if (!WritePage((fs::path(page_folder) / "index.html").string(), page, error)) return false;
    }
    if (paged) {
        index += "<h2>Folders</h2>\n<section class=\"grid\">\n";
        for (const std::string& f : order) {
            // These pictures were already shown in full above.
            if (f.empty()) continue;
            // front() is valid because a folder enters the map only together with a picture.
            const GalleryEntry& cover = *in[f].front();
            // f is already relative to the folder of the index, so it needs no Relative.
            const std::string link = Html(Url(f + "/index.html"));
            index += "<figure><a href=\"" + link + "\">";
            if (!cover.thumbnail.empty()) {
                index += "<img src=\"" + Html(Url(Relative(cover.thumbnail, folder))) + "\"";
                if (cover.facts.thumb_width > 0) {
                    index += " width=\"" + std::to_string(cover.facts.thumb_width) +
                             "\" height=\"" + std::to_string(cover.facts.thumb_height) + "\"";
                }
                index += " alt=\"" + Html(f) + "\" loading=\"lazy\">";
            }
            index += "</a><figcaption><span class=\"title\"><a href=\"" + link + "\">" + Html(f) +
                     "</a></span><span>" + Count(in[f].size()) + "</span></figcaption></figure>\n";
        }
        index += "</section>\n";
    }
    index += "</body>\n</html>\n";
    return WritePage((fs::path(folder) / "index.html").string(), index, error);
}

}  // namespace render
