#include "machine/dos_names.h"

#include <algorithm>
#include <cstring>

namespace pc {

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

bool DosWildcardMatch(std::string_view pattern, std::string_view dos_name) {
    std::string p = Spread(pattern), n = Spread(dos_name);
    for (size_t i = 0; i < 11; ++i) {
        if (p[i] != '?' && p[i] != n[i]) return false;
    }
    return true;
}

std::string DirectoryNames::MakeAlias(const std::string& host_name) const {
    // The base from the part before the last dot, the extension from after it; leading
    // dots (host hidden files) and characters DOS refuses are left out.
    std::string upper = UpperDos(host_name);
    size_t start = upper.find_first_not_of('.');
    if (start == std::string::npos) start = upper.size();
    std::string body = upper.substr(start);
    size_t dot = body.rfind('.');
    std::string base_src = body.substr(0, dot);
    std::string ext_src = dot == std::string::npos ? "" : body.substr(dot + 1);
    std::string base, ext;
    for (char c : base_src) {
        if (IsDosNameChar(c)) base += c;
    }
    for (char c : ext_src) {
        if (IsDosNameChar(c) && ext.size() < 3) ext += c;
    }
    if (base.empty()) base = "_";
    for (int n = 1; n < 1000000; ++n) {
        std::string tail = "~" + std::to_string(n);
        std::string candidate = base.substr(0, 8 - tail.size()) + tail;
        if (!ext.empty()) candidate += "." + ext;
        if (host_of_dos_.count(candidate) == 0) return candidate;
    }
    return "_";  // a million aliases in one directory: never in practice
}

void DirectoryNames::Add(const std::vector<std::string>& host_names,
                         const std::vector<std::string>& programs) {
    std::vector<std::string> fresh;
    for (const std::string& name : host_names) {
        if (dos_of_host_.count(name) == 0) fresh.push_back(name);
    }
    std::sort(fresh.begin(), fresh.end());
    fresh.erase(std::unique(fresh.begin(), fresh.end()), fresh.end());
    std::vector<std::string> need_alias;
    for (const std::string& name : fresh) {
        bool program = name.find('.') == std::string::npos &&
                       std::find(programs.begin(), programs.end(), name) != programs.end();
        std::optional<std::string> fit = FitEightDotThree(program ? name + ".EXE" : name);
        if (fit && host_of_dos_.count(*fit) == 0) {
            dos_of_host_[name] = *fit;
            host_of_dos_[*fit] = name;
        } else {
            need_alias.push_back(name);
        }
    }
    for (const std::string& name : need_alias) {
        bool program = name.find('.') == std::string::npos &&
                       std::find(programs.begin(), programs.end(), name) != programs.end();
        std::string alias = MakeAlias(program ? name + ".EXE" : name);
        dos_of_host_[name] = alias;
        host_of_dos_[alias] = name;
    }
}

std::optional<std::string> DirectoryNames::DosNameOf(const std::string& host_name) const {
    auto it = dos_of_host_.find(host_name);
    if (it == dos_of_host_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> DirectoryNames::HostNameOf(std::string_view dos_name) const {
    auto it = host_of_dos_.find(UpperDos(dos_name));
    if (it == host_of_dos_.end()) return std::nullopt;
    return it->second;
}

}  // namespace pc
