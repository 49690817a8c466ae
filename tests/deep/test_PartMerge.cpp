// Merging shards: the single render's buffers bit for bit, and a clear refusal of any set of
// parts that is not one picture's shards, each once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeepRenderer.h"
#include "DeepTestSupport.h"
#include "PartFile.h"
#include "PartMerge.h"

namespace {

// Three shards, computed on different numbers of threads and passed through part files, merge
// in any order into exactly the buffers of one render of all orbits.
TEST(PartMerge, ThreeShardsMakeTheSingleRender) {
  TDeepParams params = DeepParams(1.3284, 400, 120, 80);
  params.Shading = true;
  const TDeepPart single = Render(params, 2);

  TDeepPartMerger merger;
  for (int shard : {2, 0, 1}) {
    TDeepParams p = params;
    p.Shard = shard;
    p.Shards = 3;
    const std::string path = testing::TempDir() + "merge-shard-" + std::to_string(shard) + ".npz";
    WriteDeepPart(path, Render(p, shard + 1));
    merger.Add(ReadDeepPart(path), path);
  }
  const TDeepPart whole = merger.Result();
  EXPECT_TRUE(whole.Buffers == single.Buffers);
  EXPECT_TRUE(DifferingParams(whole.Params, params).empty());
  EXPECT_EQ(whole.Params.Shard, 0);
  EXPECT_EQ(whole.Params.Shards, 1);
  EXPECT_TRUE(whole.Complete);
}

TDeepPart Part(int Shard, int Shards) {
  TDeepPart part;
  part.Params.Angle = kHalfPi;
  part.Params.Length = 100;
  part.Params.View = {-1, 1, -1, 1};
  part.Params.Width = 3;
  part.Params.Height = 2;
  part.Params.Shard = Shard;
  part.Params.Shards = Shards;
  part.Buffers = MakeIndexBuffers(3, 2, false);
  part.Complete = true;
  return part;
}

struct TRefusal {
  std::string Name;
  std::vector<TDeepPart> Parts;
  std::string Message;
};

std::vector<TRefusal> Refusals() {
  TDeepPart longer = Part(1, 3), otherSeedAndView = Part(1, 3), stopped = Part(1, 3);
  longer.Params.Length = 101;
  otherSeedAndView.Params.Seed = 2;
  otherSeedAndView.Params.View[3] = 1.0000000000000000001L;  // differs in the 80-bit value only
  stopped.Complete = false;
  return {
      {"None", {}, "no parts to merge"},
      {"OtherLength",
       {Part(0, 3), longer, Part(2, 3)},
       "'part 2' is a part of another picture than 'part 1': they differ in length"},
      {"OtherSeedAndView", {Part(0, 3), otherSeedAndView}, "they differ in seed and view"},
      {"OtherSplit",
       {Part(0, 3), Part(1, 4)},
       "'part 2' is shard 1 of 4 but 'part 1' one of 3: parts of different splits"},
      {"ShardTwice",
       {Part(0, 3), Part(1, 3), Part(1, 3)},
       "shard 1 of 3 is given twice: 'part 2' and 'part 3'"},
      {"ShardMissing", {Part(2, 3), Part(0, 3)}, "shard 1 of 3 is missing"},
      {"ShardsMissing", {Part(3, 5)}, "shards 0, 1, 2 and 4 of 5 are missing"},
      {"Stopped", {Part(0, 3), stopped}, "'part 2' is incomplete: its render was stopped"},
  };
}

TEST(PartMerge, RefusesWhatIsNotOnePicturesShardsEachOnce) {
  for (const TRefusal& refusal : Refusals()) {
    try {
      MergeDeepParts(refusal.Parts);
      ADD_FAILURE() << refusal.Name << ": merged";
    } catch (const EDeepMerge& error) {
      EXPECT_NE(std::string(error.what()).find(refusal.Message), std::string::npos)
          << refusal.Name << ": " << error.what();
    }
  }
}

}  // namespace
