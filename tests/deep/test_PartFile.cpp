// Part files: an exact round trip, a reading NumPy understands, and a clear refusal of files
// that are not sound parts.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <sstream>
#include <string>

#include "DeepRenderer.h"
#include "DeepTestSupport.h"
#include "NpzArchive.h"
#include "PartFile.h"

namespace {

std::string TempPath(const std::string& Name) { return testing::TempDir() + "part-" + Name; }

std::string FileBytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& Path, const std::string& Bytes) {
  std::ofstream(Path, std::ios::binary) << Bytes;
}

// Shard 2 of 5 of a clipped, shaded picture in a view whose edges need all 80 bits.
TDeepPart SamplePart() {
  TDeepParams params = DeepParams(1.3284, 300, 90, 70);
  params.View = {-1.0L / 3, 1.25L + 1e-19L, -0.8L, 0.7L / 3};
  params.Clip = TDeepClip{{-0.6, 0.9}, {0.1 + 0.2, -0.4}};
  params.Shading = true;
  params.Shard = 2;
  params.Shards = 5;
  params.Seed = 4000000000u;
  return Render(params, 0);
}

TEST(PartFile, ReadsBackWhatWasWritten) {
  const TDeepPart part = SamplePart();
  const std::string path = TempPath("round-trip.npz");
  WriteDeepPart(path, part);
  const TDeepPart read = ReadDeepPart(path);
  EXPECT_TRUE(DifferingParams(read.Params, part.Params).empty());
  EXPECT_EQ(read.Params.Shard, 2);
  EXPECT_EQ(read.Params.Shards, 5);
  EXPECT_TRUE(read.Buffers == part.Buffers);
  EXPECT_TRUE(read.Complete);

  // Without shading there is no hits member; an empty picture is a part too.
  TDeepPart plain = part;
  plain.Params.Shading = false;
  plain.Buffers.CountsHits = false;
  plain.Buffers.Hits.clear();
  TDeepPart empty = plain;
  empty.Params.Width = 0;
  empty.Buffers = MakeIndexBuffers(0, 70, false);
  for (const TDeepPart& p : {plain, empty}) {
    WriteDeepPart(path, p);
    EXPECT_FALSE(TNpzReader(path).Has("hits.npy"));
    EXPECT_TRUE(ReadDeepPart(path).Buffers == p.Buffers);
  }
}

// A stop asked while a part is read ends the read of its arrays (a few MiB at a time) with
// EReadStopped, no part; without one the part is read whole.
TEST(PartFile, AStopEndsTheReadOfALargePart) {
  TDeepPart part;
  part.Params = DeepParams(kHalfPi, 1, 1200, 1000);  // 4.8 MB of index, more than a piece
  part.Buffers = MakeIndexBuffers(1200, 1000, false);
  part.Buffers.Index[1199999] = 17;
  part.Complete = true;
  const std::string path = TempPath("large.npz");
  WriteDeepPart(path, part);
  std::atomic<bool> stop{true};
  EXPECT_THROW(ReadDeepPart(path, &stop), EReadStopped);
  stop = false;
  EXPECT_TRUE(ReadDeepPart(path, &stop).Buffers == part.Buffers);
}

// The first Python 3 that has NumPy, or an empty string.
std::string PythonWithNumpy() {
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    const std::string command = std::string(python) + " -c 'import numpy' > /dev/null 2>&1";
    if (std::system(command.c_str()) == 0) return python;
  }
  return {};
}

TEST(PartFile, NumpyLoadsTheArraysAndTheParameters) {
  const std::string python = PythonWithNumpy();
  if (python.empty()) GTEST_SKIP() << "no Python 3 with NumPy";
  const TDeepPart part = SamplePart();
  const std::string path = TempPath("numpy.npz"), script = TempPath("numpy.py"),
                    out = TempPath("numpy.txt");
  WriteDeepPart(path, part);
  WriteBytes(script, R"(import json, struct, sys, zipfile
import numpy as np
assert zipfile.ZipFile(sys.argv[1]).testzip() is None
z = np.load(sys.argv[1])
index, hits, p = z['index'], z['hits'], json.loads(z['params.json'])
assert index.dtype == np.int32 and index.shape == (p['height'], p['width'])
assert hits.dtype == np.uint32 and hits.shape == index.shape
assert struct.unpack('>d', bytes.fromhex(p['angle_bits']))[0] == p['angle']
print(int(index.astype(np.int64).sum()), int(hits.astype(np.int64).sum()), int(index[3, 5]),
      p['shard'], p['shards'], p['seed'], p['length'], p['clip'][2], float(p['view'][0]))
)");
  ASSERT_EQ(std::system((python + " " + script + " " + path + " > " + out).c_str()), 0);
  const std::vector<std::int32_t>& index = part.Buffers.Index;
  const std::vector<std::uint32_t>& hits = part.Buffers.Hits;
  std::ostringstream expected;
  expected << std::accumulate(index.begin(), index.end(), 0LL) << ' '
           << std::accumulate(hits.begin(), hits.end(), 0LL) << ' ' << index[3 * 90 + 5]
           << " 2 5 4000000000 300 0.30000000000000004 -0.3333333333333333\n";
  EXPECT_EQ(FileBytes(out), expected.str());
}

// A part file rewritten with its parameters' text changed by Edit, the arrays kept.
void WriteEdited(const std::string& From, const std::string& To,
                 const std::function<void(std::string&)>& Edit) {
  const TDeepPart part = ReadDeepPart(From);
  std::string json = TNpzReader(From).ReadBytes("params.json", 1 << 16);
  Edit(json);
  TNpzWriter writer(To);
  writer.AddBytes("params.json", json);
  writer.AddArray("index.npy", "<i4", 4, 70, 90, part.Buffers.Index.data());
  writer.AddArray("hits.npy", "<u4", 4, 70, 90, part.Buffers.Hits.data());
  writer.Finish();
}

void Replace(std::string& Text, const std::string& From, const std::string& To) {
  const std::size_t at = Text.find(From);
  ASSERT_NE(at, std::string::npos) << From;
  Text.replace(at, From.size(), To);
}

TEST(PartFile, RefusesFilesThatAreNotSoundParts) {
  const std::string good = TempPath("good.npz");
  WriteDeepPart(good, SamplePart());
  const std::string bytes = FileBytes(good);
  struct TCase {
    std::string Name;
    std::function<void(const std::string& Path)> Make;
    std::string Message;
  };
  const std::vector<TCase> cases = {
      {"NotAnArchive", [](const std::string& p) { WriteBytes(p, "index, hits\n"); },
       "not a ZIP archive"},
      {"Truncated", [&](const std::string& p) { WriteBytes(p, bytes.substr(0, bytes.size() / 2)); },
       "not a ZIP archive"},
      {"DamagedIndex",
       [&](const std::string& p) {
         std::string damaged = bytes;
         damaged[bytes.find("NUMPY") + 200] ^= 1;
         WriteBytes(p, damaged);
       },
       "member 'index.npy' fails its CRC"},
      {"OtherVersion",
       [&](const std::string& p) {
         WriteEdited(good, p,
                     [](std::string& j) { Replace(j, "\"version\": 1", "\"version\": 2"); });
       },
       "part file format version 2 (this program reads version 1)"},
      {"OtherFormat",
       [&](const std::string& p) {
         WriteEdited(good, p, [](std::string& j) { Replace(j, "quadrelle-deep-part", "other"); });
       },
       "not a part file"},
      {"AngleBitsDisagree",
       [&](const std::string& p) {
         WriteEdited(good, p,
                     [](std::string& j) { Replace(j, "\"angle\": 1.3284", "\"angle\": 1.3285"); });
       },
       "parameter \"angle_bits\" does not match \"angle\""},
      {"ShardBeyondShards",
       [&](const std::string& p) {
         WriteEdited(good, p, [](std::string& j) { Replace(j, "\"shard\": 2", "\"shard\": 5"); });
       },
       "parameter \"shard\" out of range"},
      {"OtherShape",
       [&](const std::string& p) {
         WriteEdited(good, p, [](std::string& j) { Replace(j, "\"width\": 90", "\"width\": 45"); });
       },
       "array 'index.npy' is not of shape (70, 45)"},
      {"NoHits",
       [&](const std::string& p) {
         const TDeepPart part = ReadDeepPart(good);
         TNpzWriter writer(p);
         writer.AddBytes("params.json", TNpzReader(good).ReadBytes("params.json", 1 << 16));
         writer.AddArray("index.npy", "<i4", 4, 70, 90, part.Buffers.Index.data());
         writer.Finish();
       },
       "no member 'hits.npy'"},
      {"IndexBeyondTheGrid",
       [&](const std::string& p) {
         TDeepPart part = ReadDeepPart(good);
         part.Buffers.Index[17] = 10201;
         WriteDeepPart(p, part);
       },
       "an orbit index out of range in index.npy"},
  };
  for (const TCase& c : cases) {
    const std::string path = TempPath(c.Name + ".npz");
    c.Make(path);
    try {
      ReadDeepPart(path);
      ADD_FAILURE() << c.Name << ": read";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), "'" + path + "': " + c.Message) << c.Name;
    }
  }

  TDeepPart stopped = SamplePart();
  stopped.Complete = false;
  EXPECT_THROW(WriteDeepPart(TempPath("stopped.npz"), stopped), std::runtime_error);
}

}  // namespace
