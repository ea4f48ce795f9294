// DOS names for host files: 8.3 names, upper-cased when a host name fits, a stable alias
// (LONGNA~1.ANS) otherwise, never two entries of one directory with the same DOS name.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// A character DOS allows in a file name (after upper-casing).
bool IsDosNameChar(char c);
// The name upper-cased, when it is a valid 8.3 name as it stands; else nothing.
std::optional<std::string> FitEightDotThree(std::string_view host_name);
// Upper-cases ASCII letters.
std::string UpperDos(std::string_view name);
// DOS wildcard matching, as the directory search does it: the pattern and the name are
// each spread into 8 + 3 characters, and "?" matches any character there ("*" fills its
// part with "?"). So "*.*" matches every name, also one without a dot.
bool DosWildcardMatch(std::string_view pattern, std::string_view dos_name);

// The names of one host directory. Assignments stay as made for the whole run.
class DirectoryNames {
  public:
    // Gives every new host name its DOS name: names that fit first, then aliases. A host
    // program without an extension (among `programs`) shows as NAME.EXE.
    void Add(const std::vector<std::string>& host_names,
             const std::vector<std::string>& programs = {});
    std::optional<std::string> DosNameOf(const std::string& host_name) const;
    // Case-insensitive lookup of a DOS name.
    std::optional<std::string> HostNameOf(std::string_view dos_name) const;

  private:
    std::string MakeAlias(const std::string& host_name) const;
    std::map<std::string, std::string> dos_of_host_;
    std::map<std::string, std::string> host_of_dos_;  // keyed by the upper-cased DOS name
};

}  // namespace pc
