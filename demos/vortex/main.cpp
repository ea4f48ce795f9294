/*
 * Runs vortex::Main through the host runner under the name VORTEX.EXE.
 */
#include "demos/vortex/vortex.h"
#include "host/program.h"

int main(int argc, char** argv) {
    return host::Run(argc, argv, {"VORTEX.EXE", vortex::Main});
}
