// The render sub-command: the detailed set computed at each angle of the options and drawn as
// the main window would show it, written to the output file(s). The orbits are drawn as they
// are computed (deep/), never stored: memory is the picture's buffers and a constant, whatever
// the orbit length. Needs an application object (any platform; the program uses the offscreen
// one) and no window.
#pragma once

#include <atomic>

#include "ProgramOptions.h"

// The exit status of a command stopped by SIGINT or SIGTERM (128 + SIGINT, as shells report).
inline constexpr int StoppedStatus = 130;

// Makes SIGINT and SIGTERM set the returned flag (and do nothing else) from now on.
const std::atomic<bool>& CatchStopSignals();

// Renders and writes every frame; errors go to standard error as one line each. The exit
// status: 0 when every file is written, 1 otherwise (a file already written stays whole),
// StoppedStatus when stopped by a signal (the file being computed is not written).
int RunRender(const TProgramOptions& Options);
