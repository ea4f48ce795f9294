// The machine profile's host options (--cpu, --memory, --mount, ...): how words from the
// command line set the fields of a pc::Profile, and their help lines.
#pragma once
#include <string>

#include "machine/profile.h"

namespace host {

// Reads one "--name=value" profile option into the profile. Returns false with a message
// when the option is a profile option with a bad value; sets *known to whether it was one.
bool ApplyProfileOption(pc::Profile& profile, const std::string& option, bool* known,
                        std::string* error);
// The help lines for the profile options.
const char* ProfileOptionsHelp();

}  // namespace host
