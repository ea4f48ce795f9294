/*
 * Passes KOLBRIN_Main to the host runner and returns its result as exit status.
 */
#include "host/program.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
    static const char* const kOwnOptions[] = {"--ansi", nullptr};
    return host::Run(argc, argv, {"KOLBRIN.EXE", KOLBRIN_Main, kOwnOptions});
}
