// A float32 array written as a NumPy .npy file (version 1.0, little-endian '<f4', C order), for
// np.load.
#pragma once

#include <QString>

// Writes the Rows × Cols array Values (row by row) to FileName through a temporary file that
// replaces the target only when complete. Raises std::runtime_error ("Cannot write the file
// ...") when the file cannot be written.
void WriteNpyFloat32(const QString& FileName, int Rows, int Cols, const float* Values);
