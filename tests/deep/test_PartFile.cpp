// Part files: an exact round trip, a reading NumPy understands, and a clear refusal of files
// that are not sound parts.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <sstream>
#include <string>

#include <sys/stat.h>

#include "DeepRenderer.h"
#include "DeepTestSupport.h"
#include "NpzArchive.h"
#include "PartFile.h"

namespace {

// The same Name gives the same path, so a test that writes twice under one name overwrites its own
// file. Tests that share the folder need distinct names.
std::string TempPath(const std::string& Name) { return testing::TempDir() + "part-" + Name; }

// Reads unformatted bytes, so whitespace and NULs survive. A file that cannot be opened gives an
// empty string, not an error.
std::string FileBytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& Path, const std::string& Bytes) {
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the caller reads it. Earlier content is truncated.
  std::ofstream(Path, std::ios::binary) << Bytes;
}

// Shard 2 of 5 of a clipped, shaded picture in a view whose edges need all 80 bits.
TDeepPart SamplePart() {
  TDeepParams params = DeepParams(1.3284, 300, 90, 70);
  // The order is XMIN, XMAX, YMIN, YMAX. At 1.25 neighbouring 80-bit values lie about 1.08e-19
  // apart, so adding 1e-19 moves the edge to the next one; a path through double would drop it.
  params.View = {-1.0L / 3, 1.25L + 1e-19L, -0.8L, 0.7L / 3};
  // The corners are (xmin, ymax) and (xmax, ymin). The sum 0.1 + 0.2 is the double written
  // 0.30000000000000004, so a writer with too few digits would be noticed.
  params.Clip = TDeepClip{{-0.6, 0.9}, {0.1 + 0.2, -0.4}};
  params.Shading = true;
  params.Shard = 2;
  params.Shards = 5;
  // Above 2147483647, so a seed passed through a signed 32-bit integer would not survive.
  params.Seed = 4000000000u;
  return Render(params, 0);
}

TEST(PartFile, ReadsBackWhatWasWritten) {
  const TDeepPart part = SamplePart();
  const std::string path = TempPath("round-trip.npz");
  WriteDeepPart(path, part);
  const TDeepPart read = ReadDeepPart(path);
  EXPECT_TRUE(DifferingParams(read.Params, part.Params).empty());
  // The shard numbers are compared on their own, so the test does not depend on whether
  // DifferingParams looks at them.
  EXPECT_EQ(read.Params.Shard, 2);
  EXPECT_EQ(read.Params.Shards, 5);
  EXPECT_TRUE(read.Buffers == part.Buffers);
  EXPECT_TRUE(read.Complete);

  // Without shading there is no hits member; an empty picture is a part too.
  TDeepPart plain = part;
  // Parameters and buffers must agree: the flag, CountsHits and the hits themselves are changed
  // together.
  plain.Params.Shading = false;
  plain.Buffers.CountsHits = false;
  plain.Buffers.Hits.clear();
  TDeepPart empty = plain;
  // Width 0 with height 70 still has a shape, (70, 0), but no elements.
  empty.Params.Width = 0;
  empty.Buffers = MakeIndexBuffers(0, 70, false);
  // Both parts go to the path that held the shaded one, so a hits member left from that file would
  // show here.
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
  // Marks the last of the 1200 x 1000 elements (1200000 - 1), so a read that lost its final piece
  // would not compare equal below.
  part.Buffers.Index[1199999] = 17;
  part.Complete = true;
  const std::string path = TempPath("large.npz");
  WriteDeepPart(path, part);
  // Raised before the read begins, so the exception does not depend on timing between threads.
  std::atomic<bool> stop{true};
  EXPECT_THROW(ReadDeepPart(path, &stop), EReadStopped);
  // The same file and the same flag, now lowered: handing over a flag must not by itself change
  // the result.
  stop = false;
  EXPECT_TRUE(ReadDeepPart(path, &stop).Buffers == part.Buffers);
}

// A stop asked while a part is written ends the write (a few MiB at a time) with
// EWriteStopped: the file there before stays as it was, and no temporary file is left.
TEST(PartFile, AStopEndsTheWriteAndLeavesTheFileAsItWas) {
  TDeepPart part;
  part.Params = DeepParams(kHalfPi, 1, 2400, 2000);  // 19 MB of index, a few pieces
  part.Buffers = MakeIndexBuffers(2400, 2000, false);
  part.Complete = true;
  const std::string path = TempPath("stopped-write.npz");
  // The old content need not be a part; plain text makes even a few bytes written too early
  // visible.
  WriteBytes(path, "as it was");
  std::atomic<bool> stop{true};
  EXPECT_THROW(WriteDeepPart(path, part, &stop), EWriteStopped);
  EXPECT_EQ(FileBytes(path), "as it was");
  // The suffix has to match the temporary name the writer uses, otherwise this check would hold
  // whatever was left behind.
  EXPECT_FALSE(std::ifstream(path + ".part-tmp").good());
  stop = false;
  // A write that is not stopped must replace the old text with a whole part.
  WriteDeepPart(path, part, &stop);
  EXPECT_TRUE(ReadDeepPart(path).Buffers == part.Buffers);
}

// The first Python 3 that has NumPy, or an empty string.
std::string PythonWithNumpy() {
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    const std::string command = std::string(python) + " -c 'import numpy' > /dev/null 2>&1";
    // The shell returns nonzero both when the interpreter is absent and when the import fails, so
    // zero means that both are there.
    if (std::system(command.c_str()) == 0) return python;
  }
  return {};
}

TEST(PartFile, NumpyLoadsTheArraysAndTheParameters) {
  const std::string python = PythonWithNumpy();
  // A machine without NumPy skips the test instead of failing it.
  if (python.empty()) GTEST_SKIP() << "no Python 3 with NumPy";
  const TDeepPart part = SamplePart();
  const std::string path = TempPath("numpy.npz"), script = TempPath("numpy.py"),
                    out = TempPath("numpy.txt");
  WriteDeepPart(path, part);
  // The script checks the file with Python's own readers: testzip verifies the CRCs, and NumPy
  // hands back the JSON member as raw bytes. The angle's bits are hex digits, most significant
  // byte first, hence '>d'. The view's edges are strings, so float() is needed before printing. A
  // failed assert makes the exit status nonzero.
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
  // Fatal, because without a successful run there is no output worth comparing.
  ASSERT_EQ(std::system((python + " " + script + " " + path + " > " + out).c_str()), 0);
  const std::vector<std::int32_t>& index = part.Buffers.Index;
  const std::vector<std::uint32_t>& hits = part.Buffers.Hits;
  std::ostringstream expected;
  // The start value 0LL makes accumulate add in 64 bits; a plain 0 would add in int. The arrays
  // are row by row, so NumPy's index[3, 5] is element 3 * 90 + 5 = 275.
  expected << std::accumulate(index.begin(), index.end(), 0LL) << ' '
           << std::accumulate(hits.begin(), hits.end(), 0LL) << ' ' << index[3 * 90 + 5]
           << " 2 5 4000000000 300 0.30000000000000004 -0.3333333333333333\n";
  EXPECT_EQ(FileBytes(out), expected.str());
}

// The parameters' text keeps its layout byte for byte, and values whose text is unusual (a
// signed zero written "-0", a double's smallest and an integral value in exponent form, an
// 80-bit edge beyond a double's range) read back bit for bit.
TEST(PartFile, WritesTheParametersInTheirLayoutAndReadsEveryBitBack) {
  TDeepPart part;
  TDeepParams& p = part.Params;
  // Compares equal to 0.0, so only the bit pattern, the sign bit alone, tells them apart.
  p.Angle = -0.0;
  p.Length = 123456789;
  p.Seed = 4000000000u;
  // XMAX is only 1e-4000 above XMIN: a valid rectangle in 80 bits, but both edges would be zero as
  // doubles and the view would be empty.
  p.View = {-0.0L, 1e-4000L, -1.5L, 0.7L / 3};
  // Still a rectangle in the (xmin, ymax), (xmax, ymin) order: -0 <= 5e-324 and 100000 <= 1e21.
  p.Clip = TDeepClip{{-0.0, 1e21}, {5e-324, 100000.0}};
  p.Width = 3;
  p.Height = 2;
  p.Shading = true;
  // Shards count from 0, so 10200 is the last of 10201.
  p.Shard = 10200;
  p.Shards = 10201;
  part.Buffers = MakeIndexBuffers(3, 2, true);
  // Element 4 of a picture 3 wide is row 1, column 1. An index of 10200 has to be accepted, while
  // 10201 is refused in the test of unsound parts.
  part.Buffers.Index[4] = 10200;
  // The largest unsigned 32-bit count; read as a signed number it would turn into -1.
  part.Buffers.Hits[4] = 4294967295u;
  part.Complete = true;
  const std::string path = TempPath("layout.npz");
  WriteDeepPart(path, part);
  // Key order, spacing and the final newline are all compared, so any change of layout fails here.
  // The view's edges are quoted, which keeps their digits from being rounded to doubles, while the
  // clip's values are plain numbers.
  EXPECT_EQ(TNpzReader(path).ReadBytes("params.json", 1 << 16),
            R"({
  "format": "quadrelle-deep-part",
  "version": 1,
  "angle": -0,
  "angle_bits": "8000000000000000",
  "length": 123456789,
  "seed": 4000000000,
  "view": ["-0", "1e-4000", "-1.5", "0.23333333333333333333"],
  "clip": [-0, 1e+21, 5e-324, 1e+05],
  "width": 3,
  "height": 2,
  "shading": true,
  "shard": 10200,
  "shards": 10201
}
)");
  const TDeepPart read = ReadDeepPart(path);
  EXPECT_TRUE(DifferingParams(read.Params, p).empty());
  EXPECT_EQ(read.Params.Shard, 10200);
  EXPECT_EQ(read.Params.Shards, 10201);
  EXPECT_TRUE(read.Buffers == part.Buffers);
}

// A part file rewritten with its parameters' text changed by Edit, the arrays kept.
void WriteEdited(const std::string& From, const std::string& To,
                 const std::function<void(std::string&)>& Edit) {
  // From must be a sound part with hits and 70 x 90 pixels, since the shapes below are fixed. The
  // archive is written anew around the edited text, so its CRCs fit and only the parameters can be
  // at fault.
  const TDeepPart part = ReadDeepPart(From);
  std::string json = TNpzReader(From).ReadBytes("params.json", 1 << 16);
  Edit(json);
  TNpzWriter writer(To);
  writer.AddBytes("params.json", json);
  // The shape stays (70, 90) whatever Edit does to the width or height, which is how a
  // disagreement between parameters and arrays is made.
  writer.AddArray("index.npy", "<i4", 4, 70, 90, part.Buffers.Index.data());
  writer.AddArray("hits.npy", "<u4", 4, 70, 90, part.Buffers.Hits.data());
  writer.Finish();
}

// Changes the first occurrence only, so From must be long enough to pick the intended one.
void Replace(std::string& Text, const std::string& From, const std::string& To) {
  const std::size_t at = Text.find(From);
  // Keeps a case from quietly testing the unedited text after the layout has changed. The
  // assertion leaves this helper only; the caller goes on.
  ASSERT_NE(at, std::string::npos) << From;
  Text.replace(at, From.size(), To);
}

TEST(PartFile, RefusesFilesThatAreNotSoundParts) {
  const std::string good = TempPath("good.npz");
  WriteDeepPart(good, SamplePart());
  const std::string bytes = FileBytes(good);
  // Make puts the unsound file, or nothing, at Path; Message is the whole text expected after the
  // quoted path and the colon.
  struct TCase {
    std::string Name;
    std::function<void(const std::string& Path)> Make;
    std::string Message;
  };
  // Each case spoils one thing and expects the message for just that. A ZIP's directory stands at
  // its end, so half a file has none and is no archive. A FIFO without a writer would block an
  // ordinary open, so it has to be recognised without waiting for data.
  const std::vector<TCase> cases = {
      {"NotAnArchive", [](const std::string& p) { WriteBytes(p, "index, hits\n"); },
       "not a ZIP archive"},
      {"Folder", [](const std::string& p) { std::filesystem::create_directories(p); },
       "a folder, not a file"},
      {"Fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       "not a regular file (a FIFO)"},
      {"Missing", [](const std::string&) {}, "cannot be read (No such file or directory)"},
      {"Truncated", [&](const std::string& p) { WriteBytes(p, bytes.substr(0, bytes.size() / 2)); },
       "not a ZIP archive"},
      {"DamagedIndex",
       [&](const std::string& p) {
         std::string damaged = bytes;
         // The N of the first .npy magic is byte 1 of its member, so 200 further on is byte 201,
         // past a 128-byte header and within the pixels. One flipped bit there leaves the
         // structure whole and only the CRC wrong.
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
         // The bits still spell 1.3284, so the two forms of the angle contradict each other.
         WriteEdited(good, p,
                     [](std::string& j) { Replace(j, "\"angle\": 1.3284", "\"angle\": 1.3285"); });
       },
       "parameter \"angle_bits\" does not match \"angle\""},
      {"ShardBeyondShards",
       [&](const std::string& p) {
         // With 5 shards the valid numbers are 0 to 4, so 5 is the first one refused.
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
         // The parameters still say that the picture is shaded, which makes hits.npy a required
         // member.
         writer.AddBytes("params.json", TNpzReader(good).ReadBytes("params.json", 1 << 16));
         writer.AddArray("index.npy", "<i4", 4, 70, 90, part.Buffers.Index.data());
         writer.Finish();
       },
       "no member 'hits.npy'"},
      {"HugePictureInAFewBytes",
       [&](const std::string& p) {
         // A few hundred bytes whose parameters and directory say 65535 x 16383 pixels: refused
         // before its buffers (4 GiB) are made.
         std::string json = TNpzReader(good).ReadBytes("params.json", 1 << 16);
         Replace(json, "\"width\": 90", "\"width\": 65535");
         Replace(json, "\"height\": 70", "\"height\": 16383");
         // Without shading no hits.npy is needed, so its absence cannot be the reason for the
         // refusal.
         Replace(json, "\"shading\": true", "\"shading\": false");
         {
           const std::int32_t one = 0;
           TNpzWriter writer(p);
           writer.AddBytes("params.json", json);
           // A real array of one element; its size in the directory is forged afterwards.
           writer.AddArray("index.npy", "<i4", 4, 1, 1, &one);
           writer.Finish();
         }
         std::string archive = FileBytes(p);
         // The last directory entry belongs to index.npy, which was added last. In a ZIP directory
         // entry the name starts 46 bytes in, and the check below confirms that the right entry
         // was found.
         const std::size_t central = archive.rfind("PK\x01\x02");
         ASSERT_EQ(archive.compare(central + 46, 9, "index.npy"), 0);
         // 65535 * 16383 * 4 + 128 = 4294639748, just below 2^32, so the claimed size fits the
         // 32-bit fields without wrapping.
         const std::uint32_t size = 65535u * 16383u * 4u + 128u;
         // Offsets 20 and 24 hold the compressed and the uncompressed size, low byte first. Both
         // are set alike, as for a stored member.
         for (std::size_t field : {central + 20, central + 24})
           for (int b = 0; b < 4; ++b) archive[field + b] = static_cast<char>(size >> (8 * b));
         WriteBytes(p, archive);
       },
       "member 'index.npy' is larger than the file holds"},
      {"IndexBeyondTheGrid",
       [&](const std::string& p) {
         TDeepPart part = ReadDeepPart(good);
         // The part is written without complaint and refused on reading, so this range is checked
         // by the reader.
         part.Buffers.Index[17] = 10201;
         WriteDeepPart(p, part);
       },
       "an orbit index out of range in index.npy"},
  };
  for (const TCase& c : cases) {
    const std::string path = TempPath(c.Name + ".npz");
    // Clears what an earlier run left: mkfifo fails on an existing path, and the missing file must
    // really be missing. remove_all also takes the folder case.
    std::filesystem::remove_all(path);
    // Outside the try, so an exception while preparing the file cannot pass for the expected
    // refusal.
    c.Make(path);
    try {
      ReadDeepPart(path);
      ADD_FAILURE() << c.Name << ": read";
    } catch (const std::runtime_error& error) {
      // The full text is compared, so the path has to be named too.
      EXPECT_EQ(std::string(error.what()), "'" + path + "': " + c.Message) << c.Name;
    }
  }

  // The writer refuses a part whose render did not finish, so it never becomes a file.
  TDeepPart stopped = SamplePart();
  stopped.Complete = false;
  EXPECT_THROW(WriteDeepPart(TempPath("stopped.npz"), stopped), std::runtime_error);
}

// Whether Text is Pattern, each "…" in Pattern standing for any text.
bool Matches(const std::string& Text, const std::string& Pattern) {
  // Several bytes in UTF-8, which is why the search moves on by gap.size() and not by 1.
  const std::string gap = "…";
  // The end of what is matched in Text, and the start of the next piece in Pattern.
  std::size_t at = 0, from = 0;
  for (;;) {
    const std::size_t next = Pattern.find(gap, from);
    const std::string piece = Pattern.substr(from, next == std::string::npos ? next : next - from);
    // The last piece must end Text without overlapping what is already matched. Without a gap,
    // from is still 0 and the sizes must be equal too. For "JSON: … at offset 100" the first piece
    // sets at to 6, then " at offset 100" must close the text; a pattern ending in a gap has an
    // empty last piece, which fits any end.
    if (next == std::string::npos)  // the last piece ends the text
      return Text.size() >= at + piece.size() &&
             Text.compare(Text.size() - piece.size(), piece.size(), piece) == 0 &&
             (from > 0 || Text.size() == piece.size());
    // The first piece is anchored at the start; a later one takes its earliest place, which leaves
    // the most text for the pieces after it.
    at = from == 0 ? (Text.compare(0, piece.size(), piece) == 0 ? 0 : std::string::npos)
                   : Text.find(piece, at);
    if (at == std::string::npos) return false;
    at += piece.size();
    from = next + gap.size();
  }
}

// Parameters that are not sound JSON, or not of the format, are refused with one line: "…" in
// a message stands for the parser's own words. What the parser would take silently (a
// duplicate key, a number that rounds to zero, a byte order mark) is refused too.
TEST(PartFile, RefusesHostileParametersWithOneLine) {
  const std::string good = TempPath("hostile-good.npz");
  WriteDeepPart(good, SamplePart());
  struct TCase {
    std::string Name;
    std::function<void(std::string& Json)> Edit;
    std::string Message;
  };
  auto replace = [](std::string From, std::string To) {
    // Captured by value, because the parameters are gone by the time the returned edit runs.
    return [From, To](std::string& j) { Replace(j, From, To); };
  };
  const std::string deep = std::string(10000, '[') + std::string(10000, ']');
  // Most edits change one value. NaN is reported at offset 64, where the angle's value starts: 2
  // bytes for the brace's line, 35 and 16 for the next two, 11 before the value.
  // OneKeyInTwoObjects shows that a key may recur in separate objects: it passes the duplicate
  // check and fails only as a clip. 4294967296 is 2^32, which would wrap to a width of 0 in 32
  // bits.
  const std::vector<TCase> cases = {
      {"DuplicateKey", replace("\"shard\": 2", "\"shard\": 0, \"shard\": 2"),
       "JSON: duplicate key \"shard\""},
      {"DuplicateKeyWithinAValue",
       replace("\"clip\": [", "\"clip\": [{\"a\": 1, \"b\": [], \"a\": 1}, "),
       "JSON: duplicate key \"a\""},
      {"OneKeyInTwoObjects", replace("\"clip\": [-0.6, 0.9,", "\"clip\": [{\"a\": 1}, {\"a\": 1},"),
       "parameter \"clip\" not of four numbers"},
      {"NaN", replace("1.3284,", "NaN,"), "JSON: … at offset 64"},
      {"Infinity", replace("-0.6,", "-Infinity,"), "JSON: … at offset …"},
      {"BeyondADouble", replace("1.3284,", "1e400,"), "JSON: … at offset …"},
      {"RoundsToZero", replace("1.3284,", "1e-400,"), "JSON: number underflow parsing '1e-400'"},
      {"IntegerBeyond64Bits", replace("4000000000,", "18446744073709551616,"),
       "parameter \"seed\" out of range"},
      {"IntegerBeyondItsRange", replace("\"width\": 90", "\"width\": 4294967296"),
       "parameter \"width\" out of range"},
      {"NegativeInteger", replace("\"length\": 300", "\"length\": -300"),
       "parameter \"length\" out of range"},
      {"FractionalInteger", replace("\"length\": 300", "\"length\": 3e2"),
       "parameter \"length\" out of range"},
      {"StringForInteger", replace("\"width\": 90", "\"width\": \"90\""),
       "parameter \"width\" of the wrong kind"},
      {"NumberForBool", replace("true", "1"), "parameter \"shading\" of the wrong kind"},
      {"NumberForString", replace("\"3ff541205bc01a37\"", "3"),
       "parameter \"angle_bits\" of the wrong kind"},
      {"NumbersForView", replace("\"-0.8\"", "-0.8"),
       "parameter \"view\" not of four finite numbers"},
      {"NaNInView", replace("\"-0.8\"", "\"nan\""), "parameter \"view\" not of four finite numbers"},
      {"InfinityInView", replace("\"-0.8\"", "\"-inf\""),
       "parameter \"view\" not of four finite numbers"},
      {"ReversedView", replace("\"-0.8\"", "\"0.5\""),
       "parameter \"view\" not a rectangle (XMIN < XMAX, YMIN < YMAX)"},
      {"EmptyView", replace("\"-0.8\"", "\"0.23333333333333333333\""),
       "parameter \"view\" not a rectangle (XMIN < XMAX, YMIN < YMAX)"},
      {"ViewTooWide",
       [](std::string& j) {
         // Each edge alone is finite in 80 bits, whose largest value is about 1.19e4932, but the
         // height, 2e4932, is not.
         Replace(j, "\"-0.8\"", "\"-1e4932\"");
         Replace(j, "\"0.23333333333333333333\"", "\"1e4932\"");
       },
       "parameter \"view\" too large"},
      {"ReversedClip", replace("-0.6,", "0.7,"),
       "parameter \"clip\" not a rectangle (xmin <= xmax, ymin <= ymax)"},
      {"LongUnknownKey", replace("\"width\"", "\"" + std::string(30000, 'k') + "\": 1, \"width\""),
       "parameter \"" + std::string(40, 'k') + "…\" unknown"},
      {"ThreeClipValues", replace("-0.6, ", ""), "parameter \"clip\" not of four values"},
      {"StringsForClip", replace("-0.6", "\"-0.6\""), "parameter \"clip\" not of four numbers"},
      {"Missing", replace("  \"seed\": 4000000000,\n", ""), "parameter \"seed\" missing"},
      {"Unknown", replace("\"width\"", "\"colour\": 1, \"width\""), "parameter \"colour\" unknown"},
      {"UnknownWithANewline", replace("\"width\"", "\"a\\nb\": 1, \"width\""),
       "parameter \"a\\nb\" unknown"},
      {"NotAnObject", [](std::string& j) { j = "[1, 2]"; }, "parameters are not an object"},
      {"NestedTenThousandDeep", replace("[-0.6", deep + ", [-0.6"), "JSON: too deeply nested"},
      {"OpenedTenThousandDeep", [&](std::string& j) { j = std::string(10000, '['); },
       "JSON: too deeply nested"},
      {"Truncated", [](std::string& j) { j.resize(100); }, "JSON: … at offset 100"},
      {"Empty", [](std::string& j) { j.clear(); }, "JSON: … at offset 0"},
      {"TextAfterTheValue", [](std::string& j) { j += "{}"; }, "JSON: … at offset …"},
      {"ByteOrderMark", [](std::string& j) { j = "\xEF\xBB\xBF" + j; },
       "JSON: a byte order mark at offset 0"},
      {"ControlCharacterInAString", replace("quadrelle-deep-part", "quadrelle\n-deep-part"),
       "JSON: … at offset …"},
  };
  for (const TCase& c : cases) {
    // The prefix keeps these files apart from those of the other refusal test, which also has
    // cases named Missing and Truncated.
    const std::string path = TempPath("hostile-" + c.Name + ".npz");
    WriteEdited(good, path, c.Edit);
    try {
      ReadDeepPart(path);
      ADD_FAILURE() << c.Name << ": read";
    } catch (const std::runtime_error& error) {
      const std::string message = error.what();
      // A newline from the input has to arrive escaped, as in UnknownWithANewline, or the message
      // would take two lines.
      EXPECT_TRUE(message.find('\n') == std::string::npos &&
                  Matches(message, "'" + path + "': " + c.Message))
          << c.Name << ": " << message;
      // Needed beside Matches, whose gap would also accept all 30000 letters of LongUnknownKey.
      EXPECT_LT(message.size(), path.size() + 200) << c.Name;  // a short excerpt of the input
    }
  }
}

}  // namespace
