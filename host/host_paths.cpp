/*
 * Expands the home directory in command-line words and stops at the first host path that does not
 * exist.
 */
#include "host/host_paths.h"

#include <sys/stat.h>

#include <cstdlib>

namespace host {

std::string ExpandHome(const std::string& word) {
    if (word.size() >= 2 && word[0] == '~' && word[1] == '/') {
        // Without HOME the word stays as typed, tilde included.
        if (const char* home = std::getenv("HOME")) return std::string(home) + word.substr(1);
    }
    return word;
}

bool CheckHostPaths(const std::vector<std::string>& words, std::string* error) {
    for (const std::string& word : words) {
        if (word.empty() || word[0] == '-') continue;  // a switch: the program's own
        if (word.find('/') == std::string::npos) continue;
        if (word.find_first_of("*?") != std::string::npos) continue;  // a mask
        struct stat st {};
        // The expanded path is tested, but the message shows the word as the user typed it.
        if (::stat(ExpandHome(word).c_str(), &st) != 0) {
            *error = word + ": no such file or directory";
            return false;
        }
    }
    return true;
}

}  // namespace host
