/*
 * Hands KOLBRIN_Main to the host under the name KOLBRIN.EXE.
 */
#include "host/program.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
    return host::Run(argc, argv, {"KOLBRIN.EXE", KOLBRIN_Main});
}
