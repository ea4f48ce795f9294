// The wildcard matcher behind the include, exclude and external masks and the program search.
#include <cstdint>

#include "browser/filelist.h"

namespace {

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

}  // namespace

// "?" takes one character, "*" any run of them. A "*" with more mask after it never lets the
// rest of the mask try the empty end of the name, so "*.*" wants a dot and "A**" wants a
// character after the A.
//
// Only the latest "*" is ever retried: if the rest of the mask fails from every place that
// star can reach, moving an earlier star on only starts the later one further along, so the
// walk is linear in practice and never explodes on masks such as "*a*a*a*b".
int16_t DIR_MatchMask(const char* name, const char* mask) {
    if (mask == nullptr || name == nullptr) return 0;
    const char* star_rest = nullptr;  // mask text after the latest "*"
    const char* star_name = nullptr;  // where that star's rest was last tried
    for (;;) {
        char c = *mask;
        if (c == '*') {
            if (mask[1] == '\0') return 1;
            if (*name == '\0') return 0;
            star_rest = ++mask;
            star_name = name;
            continue;
        }
        bool step_ok;
        if (c == '\0') {
            if (*name == '\0') return 1;
            step_ok = false;
        } else {
            if (*name == '\0') return 0;  // no later place for a star can do better
            step_ok = c == '?' || Lower(c) == Lower(*name);
        }
        if (step_ok) {
            ++mask;
            ++name;
            continue;
        }
        if (star_rest == nullptr) return 0;
        ++star_name;
        if (*star_name == '\0') return 0;
        mask = star_rest;
        name = star_name;
    }
}
