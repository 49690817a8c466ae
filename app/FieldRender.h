// render --field: the indicator map of the view, every pixel's centre iterated --steps steps
// (Analysis::ComputeField), written per frame as its values (.npy, float32, shape (height,
// width), row 0 the top row, NaN where undefined) or as the coloured picture with its colour bar
// (and H's manifolds with --manifolds).
#pragma once

#include "ProgramOptions.h"

// Renders and writes every frame of the options (those of its shard of a sweep); the exit
// status as RunRender's.
int RenderFields(const TProgramOptions& Options);
