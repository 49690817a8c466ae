// A float32 array written as a NumPy .npy file (version 1.0, little-endian '<f4', C order), for
// np.load.
#pragma once

#include <QString>
#include <cstddef>
#include <string>

// The preamble of a .npy file of version 1.0: the magic, the version, the header's length and
// the header {'descr': Descr, 'fortran_order': False, 'shape': Shape, }, padded with spaces to
// a multiple of 64 bytes and ended by a newline; at least MinimumSize bytes in all.
std::string NpyPreamble(const std::string& Descr, const std::string& Shape,
                        std::size_t MinimumSize = 0);

// Writes the Rows × Cols array Values (row by row) to FileName through a temporary file that
// replaces the target only when complete. Raises std::runtime_error ("Cannot write the file
// ...") when the file cannot be written.
void WriteNpyFloat32(const QString& FileName, int Rows, int Cols, const float* Values);
