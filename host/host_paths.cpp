/*
 * Decides which command-line words must name something that exists on the host. CheckHostPaths
 * sorts words by their form, asks stat about the rest after "~/" is expanded, tries
 * ReadsAsDosSwitch on those stat cannot find, and stops at the first word left over.
 */
#include "host/host_paths.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>

namespace host {

std::string ExpandHome(const std::string& word) {
    if (word.size() >= 2 && word[0] == '~' && word[1] == '/') {
        if (const char* home = std::getenv("HOME")) return std::string(home) + word.substr(1);
    }
    return word;
}

bool ReadsAsDosSwitch(const std::string& word) {
    if (word.size() < 2 || word[0] != '/') return false;
    // isalpha is undefined for a negative char, so the byte is made unsigned first.
    const unsigned char letter = static_cast<unsigned char>(word[1]);
    if (!std::isalpha(letter) && letter != '?') return false;
    if (word.size() == 2) return true;
    // The search starts past the leading slash: "/M:S768" reads as a switch, "/M:/tmp" does not.
    return word[2] == ':' && word.find('/', 1) == std::string::npos;
}

bool CheckHostPaths(const std::vector<std::string>& words, std::string* error) {
    for (const std::string& word : words) {
        if (word.empty() || word[0] == '-') continue;  // a switch: the program's own
        if (word.find('/') == std::string::npos) continue;
        if (word.find_first_of("*?") != std::string::npos) continue;  // a mask
        struct stat st {};
        const bool exists = ::stat(ExpandHome(word).c_str(), &st) == 0;
        if (!exists && ReadsAsDosSwitch(word)) continue;  // /H, /A, /M:S768: the program's
        if (!exists) {
            *error = word + ": no such file or directory";
            return false;
        }
    }
    return true;
}

}  // namespace host
