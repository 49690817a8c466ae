// The render sub-command: the detailed set computed at each angle of the options and drawn as
// the main window would show it, written to the output file(s). Needs an application object
// (any platform; the program uses the offscreen one) and no window.
#pragma once

#include "ProgramOptions.h"

// Renders and writes every frame; errors go to standard error as one line each. The exit
// status: 0 when every file is written, 1 otherwise (a file already written stays whole).
int RunRender(const TProgramOptions& Options);
