// Writes packs for tests and samples with libarchive: ordinary members, and the hostile
// kinds a pack may hold (names that climb out, links, duplicates, encrypted members, huge
// members of zeros).
#pragma once
#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace packmake {

// Describes pack members as plain values and turns a list of them into an archive file. The small
// builders fill in one Entry each, and Write streams the entries through one libarchive writer in
// list order. Names and link targets are handed to libarchive without a check here, and repeated
// names are not merged. Write reports failure through its returned text, and a failed call can
// leave a partial file at the path.
struct Entry {
    enum class Kind { File, Directory, Symlink, Hardlink };
    Kind kind = Kind::File;
    std::string name;    // stored as given, hostile or not
    std::string data;    // a file's bytes
    std::string target;  // a link's target
    uint64_t zeros = 0;  // when not 0: the file is this many zero bytes
    bool encrypted = false;
};

inline Entry File(std::string name, std::string data) {
    Entry e;
    e.name = std::move(name);
    e.data = std::move(data);
    return e;
}
inline Entry Directory(std::string name) {
    Entry e;
    e.kind = Entry::Kind::Directory;
    e.name = std::move(name);
    return e;
}
// The target need not name an entry in the list; a hard link is made only when asked for.
inline Entry Link(std::string name, std::string target, bool hard = false) {
    Entry e;
    e.kind = hard ? Entry::Kind::Hardlink : Entry::Kind::Symlink;
    e.name = std::move(name);
    e.target = std::move(target);
    return e;
}
// A count of 0 gives an ordinary empty file, since Write then falls back to the empty data.
inline Entry Zeros(std::string name, uint64_t count) {
    Entry e;
    e.name = std::move(name);
    e.zeros = count;
    return e;
}
// The flag acts on the pack, not the member: one such entry makes Write encrypt a zip, while the
// other formats ignore it and store the data in plain form.
inline Entry Secret(std::string name, std::string data) {
    Entry e = File(std::move(name), std::move(data));
    e.encrypted = true;
    return e;
}

// With any encrypted entry, a zip is encrypted whole (the writer sets it per pack).
// format: "zip", "7z", "tar", "tgz" or "cpio". Returns an error text, "" when written.
inline std::string Write(const std::string& path, const std::string& format,
                         const std::vector<Entry>& entries) {
    archive* a = archive_write_new();
    int rc = ARCHIVE_OK;
    bool secret = false;
    // The whole list is scanned first because encryption is set on the writer before the file is
    // opened.
    for (const Entry& e : entries) secret = secret || e.encrypted;
    if (format == "zip") {
        rc = archive_write_set_format_zip(a);
        archive_write_set_option(a, "zip", "compression-level", "1");
        if (secret) {
            archive_write_set_option(a, "zip", "encryption", "zipcrypt");
            archive_write_set_passphrase(a, "secret");
        }
    } else if (format == "7z") {
        rc = archive_write_set_format_7zip(a);
    } else if (format == "tar" || format == "tgz") {
        rc = archive_write_set_format_pax_restricted(a);
        if (format == "tgz") archive_write_add_filter_gzip(a);
    } else if (format == "cpio") {
        rc = archive_write_set_format_cpio_newc(a);
    } else {
        archive_write_free(a);
        return "unknown format " + format;
    }
    if (rc != ARCHIVE_OK || archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK) {
        // The text is copied before the free, as libarchive's string belongs to the writer.
        std::string why = archive_error_string(a) ? archive_error_string(a) : "cannot write";
        archive_write_free(a);
        return why;
    }
    std::string error;
    // One shared block feeds the zero-filled members, so a huge one costs no more memory than a
    // small one.
    const std::string block(64 * 1024, '\0');
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_mtime(entry, 1700000000, 0);
        switch (e.kind) {
            case Entry::Kind::File:
                archive_entry_set_filetype(entry, AE_IFREG);
                archive_entry_set_perm(entry, 0644);
                // The size goes into the header ahead of the data, so it must match what is
                // written below; zeros wins over data in both places.
                archive_entry_set_size(entry, int64_t(e.zeros ? e.zeros : e.data.size()));
                break;
            case Entry::Kind::Directory:
                archive_entry_set_filetype(entry, AE_IFDIR);
                archive_entry_set_perm(entry, 0755);
                break;
            case Entry::Kind::Symlink:
                archive_entry_set_filetype(entry, AE_IFLNK);
                archive_entry_set_perm(entry, 0777);
                archive_entry_set_symlink(entry, e.target.c_str());
                break;
            case Entry::Kind::Hardlink:
                // libarchive knows a hard link by its target field, not by a file type, and no
                // data follows it.
                archive_entry_set_filetype(entry, AE_IFREG);
                archive_entry_set_perm(entry, 0644);
                archive_entry_set_hardlink(entry, e.target.c_str());
                break;
        }
        // ARCHIVE_WARN still counts as written; only the lower codes, failed and fatal, stop the
        // pack.
        if (archive_write_header(a, entry) < ARCHIVE_WARN) {
            error = archive_error_string(a) ? archive_error_string(a) : "header refused";
        } else if (e.kind == Entry::Kind::File && e.zeros) {
            // A count of 150000 goes out as 65536, 65536 and 18928 bytes.
            for (uint64_t left = e.zeros; left > 0 && error.empty();) {
                const size_t n = size_t(left < block.size() ? left : block.size());
                if (archive_write_data(a, block.data(), n) < 0) error = "data refused";
                left -= n;
            }
        } else if (e.kind == Entry::Kind::File && !e.data.empty()) {
            if (archive_write_data(a, e.data.data(), e.data.size()) < 0) error = "data refused";
        }
        // Freed before the break, so a failed entry is released too.
        archive_entry_free(entry);
        if (!error.empty()) break;
    }
    // Closing writes what the format keeps for the end, so it can fail after every entry
    // succeeded; an earlier error is kept as the likelier cause.
    if (archive_write_close(a) != ARCHIVE_OK && error.empty()) error = "close failed";
    archive_write_free(a);
    return error;
}

}  // namespace packmake
