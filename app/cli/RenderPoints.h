// The points of the set a render draws, written to a file as they are computed.
#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <vector>

#include "DeepPart.h"

// Computes the orbits of Params's grid (its length, colours and clip; every shard) in grid
// order, a group of orbits at a time on Threads threads (0: one per core), and writes their
// points to FileName (.npy or .csv, see PointExport.h): the points, their order and colours are
// those of the window's stored set of the same angle, length and seed. Memory holds a group of
// orbits (about 256 MiB, at least one orbit of each thread), whatever the set's size. The
// process-wide angle must be Params.Angle. Colours, when given, replace the orbits' colours
// (TColor, one per orbit of the grid, as --colour-by paints them). False when Stop was set
// first: then nothing is written. Throws as TPointFileWriter does. BeforeCommit, when given, is
// called once every point is written and just before the file takes the target's place (the
// other outputs of the command are written there, so that a stop leaves them all untouched);
// an error it returns is thrown instead of committing.
bool WriteSetPoints(const QString& FileName, const TDeepParams& Params, int Threads,
                    const std::atomic<bool>* Stop, const std::vector<TColor>* Colours = nullptr,
                    const std::function<QString()>& BeforeCommit = {});
