// Module start-ups of the GUI tests, as the program runs them.
#include "Startup.h"
#include "TestMain.h"

void TestProgramStartup() { StartupModules(); }
void TestProgramShutdown() { ShutdownModules(); }
