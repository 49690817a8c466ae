// Part files: a deep picture's buffers (TDeepPart) with the parameters they were computed
// for, so that the shards of one picture, computed anywhere, can be merged and checked.
//
// The file is an uncompressed .npz archive (NpzArchive.h) that NumPy reads directly:
//   params.json  the parameters, a JSON object (np.load gives its bytes):
//     "format": "quadrelle-deep-part", "version": 1,
//     "angle": α (the shortest decimal that reads back as the same double),
//     "angle_bits": α's 64 bits as 16 hexadecimal digits,
//     "length", "seed", "width", "height", "shard", "shards": integers,
//     "shading": true or false,
//     "view": [XMIN, XMAX, YMIN, YMAX] as strings, each the shortest decimal that reads back
//       as the same 80-bit extended real,
//     "clip": null, or [xmin, ymax, xmax, ymin] (TopLeft.X, TopLeft.Y, BottomRight.X,
//       BottomRight.Y) as numbers, each the shortest decimal of its double;
//   index.npy    int32, shape (height, width): the highest orbit index reaching each pixel
//                (0 … 10200 in grid order), −1 where none does;
//   hits.npy     uint32, shape (height, width), only when "shading": the points per pixel.
#pragma once

#include <atomic>
#include <string>

#include "DeepPart.h"

inline constexpr int DeepPartFormatVersion = 1;

// Writes Part (which must be Complete) to Path, through a temporary file beside it that
// replaces Path only when whole. std::runtime_error with a message on failure; EWriteStopped
// when Stop turned true (a few MiB at a time are written between looks), the temporary file
// removed and Path untouched.
void WriteDeepPart(const std::string& Path, const TDeepPart& Part,
                   const std::atomic<bool>* Stop = nullptr);

// The parameters of a part file from their JSON text (params.json). std::runtime_error naming
// what is wrong.
TDeepParams ParseDeepParams(const std::string& Json);

// The parameters a part file declares (its params.json), no array read. std::runtime_error
// whose message names Path and what is wrong.
TDeepParams ReadDeepPartParams(const std::string& Path);

// Reads a part file (Complete). std::runtime_error whose message names Path and what is wrong:
// not a part file, another format version, a damaged member, parameters out of range, an
// array of the wrong type or shape, an orbit index out of range. With a Stop flag, a set flag
// ends the read of a large array within a few MiB with EReadStopped (NpzArchive.h).
TDeepPart ReadDeepPart(const std::string& Path, const std::atomic<bool>* Stop = nullptr);
