// DOS names for host files: 8.3 names, upper-cased when a host name fits, an alias made
// from the name alone otherwise (docs/machine.md), never two entries of one directory with
// the same DOS name.
#pragma once
#include <functional>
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

// The alias of a host name that does not fit 8.3, from the name alone: up to three of its
// characters DOS allows, "~", four letters and digits of a hash of the whole name, and up to
// three characters of its extension ("long picture.ansi" -> "LON~K2X9.ANS"). A salt above 0
// gives the alternatives for the rare collision.
std::string DosAliasOf(std::string_view host_name, bool program = false, int salt = 0);

// The names of one host directory. A name's DOS name depends on that name alone: upper-cased
// when it fits 8.3 (a host program without an extension as NAME.EXE), else its alias. Only
// a collision involves the other names, and is settled the same way every time: a name that
// fits wins over every alias; among host names wanting one fitting name, the one spelt
// exactly so wins, else the first in byte order; the others, and aliases that are taken,
// step through the salted aliases in byte order of their host names.
class DirectoryNames {
  public:
    // Asked only about host names without an extension: is it a program (NAME.EXE)?
    using IsProgram = std::function<bool(const std::string&)>;

    DirectoryNames() = default;
    explicit DirectoryNames(IsProgram is_program) : is_program_(std::move(is_program)) {}

    // The directory's host names, as read from it (any order; repeats are ignored).
    void SetNames(std::vector<std::string> host_names);
    // Adds host names, naming the programs among them (a test's way to build a directory).
    void Add(const std::vector<std::string>& host_names,
             const std::vector<std::string>& programs = {});
    bool Has(const std::string& host_name) const;

    std::optional<std::string> DosNameOf(const std::string& host_name) const;
    // Case-insensitive lookup of a DOS name.
    std::optional<std::string> HostNameOf(std::string_view dos_name) const;

  private:
    bool Program(const std::string& host_name) const;
    // The fitting DOS name a host name asks for, if any.
    std::optional<std::string> Wanted(const std::string& host_name) const;
    // Which host name holds a fitting DOS name.
    std::optional<std::string> FitHolder(const std::string& dos_name) const;
    // The aliases of every host name that does not hold a fitting name.
    const std::map<std::string, std::string>& Aliases() const;

    IsProgram is_program_;
    std::vector<std::string> names_;                            // sorted, unique
    std::map<std::string, std::vector<std::string>> by_upper_;  // names by their upper case
    std::vector<std::string> programs_;
    mutable std::map<std::string, std::optional<std::string>> wanted_;
    mutable bool aliases_made_ = false;
    mutable std::map<std::string, std::string> alias_of_host_;
    mutable std::map<std::string, std::string> host_of_alias_;
};

}  // namespace pc
