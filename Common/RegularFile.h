// Opening a file the program reads as data: only a regular file is taken, so that a FIFO, a
// device or a folder given by mistake (or on purpose) is refused at once instead of blocking
// the reader or feeding it endless bytes.
#pragma once

#include <cstdint>
#include <string>

// A descriptor of Path opened for reading, or -1 with Error set to one line: "cannot be read
// (why)", "a folder, not a file", "not a regular file (a FIFO)" and the like. The open does not
// block on a FIFO. Size is the file's size in bytes.
int OpenRegularFile(const std::string& Path, std::string& Error, std::int64_t& Size);
