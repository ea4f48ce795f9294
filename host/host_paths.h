// Words of the program's command line that name host files: "~/" expanded, and the check
// that a word written as a host path names something that exists.
#pragma once
#include <string>
#include <vector>

namespace host {

// "~/x" -> "$HOME/x"; any other word as it is.
std::string ExpandHome(const std::string& word);

// A DOS switch written with "/": "/" and one letter or "?", alone or followed by ":" and a
// word without "/" ("/H", "/?", "/M:S768").
bool ReadsAsDosSwitch(const std::string& word);

// A word is a host path when it holds a "/" (DOS names use "\") or begins with "~/".
// Such a word without wildcards must name an existing file or directory; otherwise
// *error is "PATH: no such file or directory" and the result false. A word that names
// nothing but reads as a DOS switch is a switch. Other words (DOS names, masks, switches)
// are the program's business.
bool CheckHostPaths(const std::vector<std::string>& words, std::string* error);

}  // namespace host
