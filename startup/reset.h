// Every Kolbrin module back to the state a fresh process starts in, the run-time library's
// included: what tests, benchmarks, fuzz targets and the batch renderer call (with their
// machine current) before they run Kolbrin's routines again in the same process.
#pragma once

void I_ResetModules();
