/*
 * Maps the host names of one directory to DOS 8.3 names and back. A name that fits once
 * upper-cased keeps that form, and where several host names want the same form, FitHolder picks
 * the one that gets it; the others, and names that don't fit, get an alias with a "~" and a code
 * hashed from the host name. SetNames and Add supply the listing on which all lookups rest. Fits
 * and aliases are worked out on demand and kept until the listing changes.
 */
#include "machine/dos_names.h"

#include <algorithm>
#include <cstring>

namespace pc {

// Lower case is refused, so callers upper-case first. The test for 0 is needed because strchr also
// finds the terminating null of its string.
bool IsDosNameChar(char c) {
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= '0' && c <= '9') return true;
    return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

std::string UpperDos(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return out;
}

// Splits at the first dot, so a second dot lands in the extension and is refused there as a
// character: "a.b.c" gives the extension "B.C" and no fit.
std::optional<std::string> FitEightDotThree(std::string_view host_name) {
    std::string upper = UpperDos(host_name);
    size_t dot = upper.find('.');
    std::string base = upper.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : upper.substr(dot + 1);
    // ".DSC" (no base, an extension) is a name DOS makes, e.g. a directory's description
    // file at a root; any other name needs a base.
    if ((base.empty() && dot != 0) || base.size() > 8 || ext.size() > 3) return std::nullopt;
    if (dot != std::string::npos && ext.empty()) return std::nullopt;  // "NAME." is not a name
    for (char c : base + ext) {
        if (!IsDosNameChar(c)) return std::nullopt;
    }
    return upper;
}

namespace {

// "PIC.ANS" -> "PIC     ANS"; "*" fills the rest of its part with "?".
std::string Spread(std::string_view name) {
    std::string out(11, ' ');
    size_t dot = name.rfind('.');
    // The directory entries "." and ".." have no extension; their dots stay in the base part.
    if (name == "." || name == "..") dot = std::string_view::npos;
    std::string_view base = name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
    auto fill = [&out](std::string_view part, size_t at, size_t width) {
        for (size_t i = 0; i < width && i < part.size(); ++i) {
            if (part[i] == '*') {
                for (size_t j = i; j < width; ++j) out[at + j] = '?';
                return;
            }
            char c = part[i];
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
            out[at + i] = c;
        }
    };
    fill(base, 0, 8);
    fill(ext, 8, 3);
    return out;
}

}  // namespace

// Both sides are compared as 11 padded characters, so "?" also matches the blank after a short
// name: "PIC?.ANS" finds "PIC.ANS". "*" alone leaves the extension blank and finds only names
// without one.
bool DosWildcardMatch(std::string_view pattern, std::string_view dos_name) {
    std::string p = Spread(pattern), n = Spread(dos_name);
    for (size_t i = 0; i < 11; ++i) {
        if (p[i] != '?' && p[i] != n[i]) return false;
    }
    return true;
}

namespace {

constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// The number of different four-digit codes in base 36: 1,679,616.
constexpr uint32_t kAliasCodes = 36u * 36 * 36 * 36;

uint32_t NameHash(std::string_view name, int salt) {
    uint32_t h = 2166136261u;  // FNV-1a
    auto mix = [&h](uint8_t byte) {
        h ^= byte;
        h *= 16777619u;
    };
    for (char c : name) mix(uint8_t(c));
    if (salt > 0) {
        // Salt 0 adds nothing to the hash. For the others, the zero byte keeps the salt apart from
        // the characters of the name.
        mix(0);
        for (int s = salt; s > 0; s >>= 8) mix(uint8_t(s));
    }
    return h;
}

}  // namespace

// "Long Name.text" becomes "LON~", four code digits and ".TEX". Three base characters, the tilde
// and the code make up exactly the eight allowed.
std::string DosAliasOf(std::string_view host_name, bool program, int salt) {
    // The base from the part before the last dot, the extension from after it; leading
    // dots (host hidden files) and characters DOS refuses are left out.
    std::string upper = UpperDos(host_name);
    if (program) upper += ".EXE";
    size_t start = upper.find_first_not_of('.');
    if (start == std::string::npos) start = upper.size();
    std::string body = upper.substr(start);
    size_t dot = body.rfind('.');
    std::string base_src = body.substr(0, dot);
    std::string ext_src = dot == std::string::npos ? "" : body.substr(dot + 1);
    std::string base, ext;
    for (char c : base_src) {
        if (IsDosNameChar(c) && c != '~' && base.size() < 3) base += c;
    }
    for (char c : ext_src) {
        if (IsDosNameChar(c) && ext.size() < 3) ext += c;
    }
    if (base.empty()) base = "_";
    // The hash takes the host name as spelt, not in upper case, so names that differ only in case
    // start from different hashes.
    uint32_t code = NameHash(host_name, salt) % kAliasCodes;
    std::string tail = "~";
    for (int i = 0; i < 4; ++i) {
        tail += kDigits[code % 36];
        code /= 36;
    }
    return base + tail + (ext.empty() ? "" : "." + ext);
}

void DirectoryNames::SetNames(std::vector<std::string> host_names) {
    // Has searches by halves and FitHolder relies on byte order, so the names must be sorted.
    // Sorting also lets the same listing in another order compare equal below and keep the results
    // already worked out.
    std::sort(host_names.begin(), host_names.end());
    host_names.erase(std::unique(host_names.begin(), host_names.end()), host_names.end());
    if (host_names == names_) return;
    names_ = std::move(host_names);
    by_upper_.clear();
    for (const std::string& name : names_) by_upper_[UpperDos(name)].push_back(name);
    wanted_.clear();
    aliases_made_ = false;
    alias_of_host_.clear();
    host_of_alias_.clear();
}

void DirectoryNames::Add(const std::vector<std::string>& host_names,
                         const std::vector<std::string>& programs) {
    std::vector<std::string> all = names_;
    all.insert(all.end(), host_names.begin(), host_names.end());
    programs_.insert(programs_.end(), programs.begin(), programs.end());
    wanted_.clear();
    SetNames(std::move(all));
}

bool DirectoryNames::Has(const std::string& host_name) const {
    return std::binary_search(names_.begin(), names_.end(), host_name);
}

// Only names without a dot can count as programs. The host callback, which may be unset, is asked
// last.
bool DirectoryNames::Program(const std::string& host_name) const {
    if (host_name.find('.') != std::string::npos) return false;
    if (std::find(programs_.begin(), programs_.end(), host_name) != programs_.end()) return true;
    return is_program_ && is_program_(host_name);
}

std::optional<std::string> DirectoryNames::Wanted(const std::string& host_name) const {
    auto it = wanted_.find(host_name);
    if (it != wanted_.end()) return it->second;
    std::optional<std::string> fit = FitEightDotThree(host_name);
    // A name without an extension that fits asks the host whether it is a program.
    if (fit && host_name.find('.') == std::string::npos && Program(host_name)) {
        fit = FitEightDotThree(host_name + ".EXE");
    }
    // A failed fit is kept too, so the host is asked about a name only once until wanted_ is
    // cleared.
    wanted_[host_name] = fit;
    return fit;
}

// Of "README", "Readme" and "readme", the first holds README.TXT's kind of claim by exact
// spelling; without it "Readme" wins, as capitals sort before small letters.
std::optional<std::string> DirectoryNames::FitHolder(const std::string& dos_name) const {
    const std::string upper = UpperDos(dos_name);
    std::optional<std::string> holder;
    auto consider = [&](const std::string& name) {
        if (Wanted(name) != upper) return false;
        if (name == upper) {  // spelt exactly so
            holder = name;
            return true;
        }
        if (!holder || name < *holder) holder = name;  // else the first in byte order
        return false;
    };
    if (auto it = by_upper_.find(upper); it != by_upper_.end()) {
        for (const std::string& name : it->second) {
            if (consider(name)) return holder;
        }
    }
    // A program without an extension asks for NAME.EXE.
    const std::string exe = ".EXE";
    // A program "tool" is filed under "TOOL" in by_upper_, so it has to be looked up without the
    // extension. If "tool.exe" exists as well, both want TOOL.EXE and "tool" gets it, being first
    // in byte order.
    if (upper.size() > exe.size() &&
        upper.compare(upper.size() - exe.size(), exe.size(), exe) == 0) {
        if (auto it = by_upper_.find(upper.substr(0, upper.size() - exe.size()));
            it != by_upper_.end()) {
            for (const std::string& name : it->second) {
                if (name.find('.') == std::string::npos && consider(name)) return holder;
            }
        }
    }
    return holder;
}

const std::map<std::string, std::string>& DirectoryNames::Aliases() const {
    if (aliases_made_) return alias_of_host_;
    aliases_made_ = true;
    // Fitting names that hold one can only clash with an alias when they contain "~".
    std::vector<std::string> pending;
    std::map<std::string, bool> taken;
    for (const std::string& name : names_) {
        const bool may_fit =
            FitEightDotThree(name).has_value() ||
            (name.find('.') == std::string::npos && FitEightDotThree(name + ".EXE").has_value());
        if (may_fit) {
            std::optional<std::string> wanted = Wanted(name);
            // A name that holds its own fit needs no alias; one that lost it to another name goes
            // on to pending.
            if (wanted && FitHolder(*wanted) == name) {
                if (wanted->find('~') != std::string::npos) taken[*wanted] = true;
                continue;
            }
        }
        pending.push_back(name);
    }
    // The first salt whose alias is free, in byte order of the host names; a name loses
    // its plain alias only to one that comes before it.
    for (const std::string& name : pending) {
        const bool program = Program(name);
        for (int salt = 0;; ++salt) {
            std::string alias = DosAliasOf(name, program, salt);
            // A clash tries the next salt, which gives a new code. Salt 1000 is accepted whatever
            // it yields, so the loop ends.
            if (taken.count(alias) != 0 && salt < 1000) continue;
            taken[alias] = true;
            alias_of_host_[name] = alias;
            host_of_alias_[alias] = name;
            break;
        }
    }
    return alias_of_host_;
}

std::optional<std::string> DirectoryNames::DosNameOf(const std::string& host_name) const {
    if (!Has(host_name)) return std::nullopt;
    std::optional<std::string> wanted = Wanted(host_name);
    // Tried before the aliases, so a directory whose names all fit never has to build them.
    if (wanted && FitHolder(*wanted) == host_name) return wanted;
    const auto& aliases = Aliases();
    auto it = aliases.find(host_name);
    if (it == aliases.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> DirectoryNames::HostNameOf(std::string_view dos_name) const {
    const std::string upper = UpperDos(dos_name);
    // A real name that fits goes before an alias of the same spelling.
    if (FitEightDotThree(upper)) {
        if (std::optional<std::string> holder = FitHolder(upper)) return holder;
    }
    // Every alias contains a "~", so without one the alias table need not be built.
    if (upper.find('~') == std::string::npos) return std::nullopt;
    Aliases();
    auto it = host_of_alias_.find(upper);
    if (it == host_of_alias_.end()) return std::nullopt;
    return it->second;
}

}  // namespace pc
