// The continue sub-command: the symmetric periodic orbits followed over a range of angles,
// printed as CSV (one row per step) or JSON (each branch's steps and events) on standard output
// or to -o FILE. Needs no application object and no display.
#pragma once

#include <string>

#include "Continuation.h"
#include "ProgramOptions.h"

// The CSV text: the header `period,kind,angle,residue,s,x,y,branch,curve`, then one row per step
// of every branch in order; angle, residue, s, x and y with 17 significant digits (they read
// back to the same double), branch the branch's index from 0, curve "line" or "parabola".
std::string ContinuationCsv(const std::vector<Analysis::TBranch>& Branches);

// The JSON text: the request (angles, periods, window, line) and the branches, each with its
// period, curve, steps (angle, residue, s, x, y, kind) and events (event, period, angle, s,
// residue).
std::string ContinuationJson(const Analysis::TContinuationRequest& Request,
                             const std::vector<Analysis::TBranch>& Branches);

// The request the options describe.
Analysis::TContinuationRequest ContinuationRequestOf(const TProgramOptions& Options);

// Follows and prints (or writes -o FILE). The exit status: 0 when written; 1 when the file
// cannot be written; StoppedStatus (nothing written) when stopped by SIGINT or SIGTERM.
int RunContinue(const TProgramOptions& Options);
