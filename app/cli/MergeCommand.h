// The merge sub-command: the part files of `quadrelle render --shard K/N` (one for each K)
// joined into the picture the single render of the same options writes, bit for bit.
#pragma once

#include "ProgramOptions.h"

// Reads the parts one at a time, merges them and writes Options.Output (.png or .bmp). The exit
// status: 0 when written; 2 when a part cannot be read or the parts do not make one whole
// picture (the reason on standard error); 1 when the picture cannot be written; 130 when
// stopped by SIGINT or SIGTERM. No file is written unless the picture is whole.
int RunMerge(const TProgramOptions& Options);
