// Test helper: runs a program through the real host, in this process, with these words (the
// program's name first, then host options and the program's own words). Standard output is
// dropped; standard error comes back through *err.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/program.h"

inline int RunHeadless(std::vector<std::string> words, const host::ProgramInfo& program,
                       std::string* err) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = host::Run(int(words.size()), argv.data(), program);
    testing::internal::GetCapturedStdout();
    *err = testing::internal::GetCapturedStderr();
    return status;
}
