// Module start-ups of the plot-control tests.
#include "DrawJobs.h"
#include "FloatingPoint.h"
#include "TestMain.h"

void TestProgramStartup() {
  SetFloatingPointState();
  StartupDrawJobs();
}

void TestProgramShutdown() { ShutdownDrawJobs(); }
