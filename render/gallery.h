// The gallery: static HTML pages of a batch's pictures in the output folder (index.html,
// and one page a folder or pack when there are many), each picture a thumbnail linking to
// its PNG, with its SAUCE title, author, group and date and its size. The pages work from
// file:// and from any web server: no scripts, no external assets, relative links only.
#pragma once
#include <string>
#include <vector>

#include "render/render_job.h"

namespace render {

struct GalleryEntry {
    std::string name;       // how messages name the file
    std::string png;        // its PNG, a path beneath the gallery's folder
    std::string thumbnail;  // its thumbnail there
    PictureFacts facts;
};

// More pictures than this in more than one folder: a page a folder, the index lists them.
constexpr size_t kGalleryOnePageMost = 50;

// Writes `folder`/index.html (and the folders' pages) for the entries, in their order.
// Never writes over a file that is not one of its own pages. False with *error.
bool WriteGallery(const std::string& folder, const std::string& title,
                  const std::vector<GalleryEntry>& entries, std::string* error);

// A PNG file's width and height from its header; false when it is no PNG.
bool ReadPngSize(const std::string& path, int* width, int* height);

// Text of a SAUCE field (code page 437, trailing blanks and NULs dropped) as UTF-8.
std::string SauceText(const std::string& cp437);

// "CCYYMMDD" as "YYYY-MM-DD"; empty when it is not a date.
std::string SauceDate(const std::string& date);

}  // namespace render
