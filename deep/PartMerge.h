// Merging the shards of a deep picture into the buffers of the whole picture.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "DeepPart.h"

// A set of parts that cannot be merged; the message says why, naming the parts.
class EDeepMerge : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Merges parts one at a time, so that only the sum and the part at hand are in memory: per
// pixel the highest orbit index and the sum of the hits, bit for bit what a single render of
// all orbits gives.
class TDeepPartMerger {
 public:
  // Adds a part, named Name in messages (its file name, say). Refuses, with EDeepMerge, a part
  // that is not complete, one whose parameters differ from the first part's (naming the
  // fields), one of another shard count, and a shard already added.
  void Add(TDeepPart Part, const std::string& Name);
  // The whole picture (shard 0 of 1). Refuses, with EDeepMerge, when no part was added or
  // shards are missing (naming them).
  TDeepPart Result();

 private:
  TDeepPart FWhole;
  std::vector<std::string> FNames;  // by shard; empty where none was added yet
  std::size_t FAdded = 0;
};

// The merger over Parts, named Names[k] or "part k+1".
TDeepPart MergeDeepParts(const std::vector<TDeepPart>& Parts,
                         const std::vector<std::string>& Names = {});
