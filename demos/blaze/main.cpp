/*
 * Runs blaze::Main through the host runner under the name BLAZE.EXE.
 */
#include "demos/blaze/blaze.h"
#include "host/program.h"

int main(int argc, char** argv) {
    return host::Run(argc, argv, {"BLAZE.EXE", blaze::Main});
}
