// The one test entry shared by every test program. A program that needs module start-ups
// defines TestProgramStartup / TestProgramShutdown; the defaults do nothing.
#pragma once

// Runs after the application object exists, before the first test.
void TestProgramStartup();
// Runs after the last test, while the application object still exists.
void TestProgramShutdown();
