// The orbit files for other programs: the .npy header and records byte by byte, the CSV texts
// (digits, decimal point, numbering) and the refusals.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <charconv>
#include <clocale>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "HenonMap.h"
#include "PointExport.h"

namespace {

// The .npy preamble of a point file, the same for any count.
constexpr std::size_t kPreamble = 192;

// A file that cannot be opened gives an empty array, the same as an empty file, so the callers'
// checks of size or content fail for a missing file too.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// split() gives one empty piece after a final newline, and that one alone is dropped: "a\nb\n"
// gives a and b. Blank lines further up stay and count, so the tests of the number of lines notice
// them.
std::vector<std::string> Lines(const QByteArray& bytes) {
  std::vector<std::string> lines;
  for (const QByteArray& line : bytes.split('\n')) lines.push_back(line.toStdString());
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// Commas become newlines so that Lines can split the fields. An empty last field is dropped with
// it: "1,2," gives two fields, not three.
std::vector<std::string> Fields(const std::string& line) {
  return Lines(QByteArray::fromStdString(line).replace(',', '\n'));
}

// from_chars reads a decimal point under every locale and stops at the first character that does
// not fit. The check of ptr therefore fails for "0,1", where it stops at the comma, and for
// trailing characters.
long double ParseExtended(const std::string& text) {
  long double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
  return value;
}

// Zeros before the first other digit do not count, later ones do, and the exponent is left out:
// "-0.0120e-05" has 3 digits.
int SignificantDigits(const std::string& text) {
  int digits = 0;
  bool leading = true;
  for (char c : text) {
    if (c == 'e' || c == 'E') break;
    if (c < '0' || c > '9') continue;
    if (c != '0') leading = false;
    if (!leading) ++digits;
  }
  return digits;
}

// GoogleTest makes a new fixture for each test, so each has its own folder, removed with its files
// when FDir is destroyed.
class PointExport : public ::testing::Test {
 protected:
  QString Path(const char* name) const { return FDir.filePath(QString::fromLatin1(name)); }
  QTemporaryDir FDir;
};

}  // namespace

TEST(PointExportText, NumbersHaveTheirDigitsAndADotWhateverTheLocale) {
  // The program runs under the user's locale: a German one must not put commas into the
  // files (they would split the CSV fields).
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // The name is copied because a later setlocale call may overwrite the string the pointer leads
  // to.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // where the machine has it
  struct TCase {
    long double Value;
    const char* Extended;  // 21 significant digits, trailing zeros dropped
    const char* Double;    // 17
  };
  // The first two rows are different extended values that round to the same double, so only their
  // 21-digit texts differ. In the next two the 21st digit is a zero and is dropped, which leaves
  // 20.
  const TCase cases[] = {
      {0.1L, "0.100000000000000000001", "0.10000000000000001"},
      {static_cast<long double>(0.1), "0.100000000000000005551", "0.10000000000000001"},
      {static_cast<long double>(-1.0 / 3), "-0.33333333333333331483", "-0.33333333333333331"},
      {static_cast<long double>(1e-5), "1.0000000000000000818e-05", "1.0000000000000001e-05"},
      {0.5L, "0.5", "0.5"},
      {-1000, "-1000", "-1000"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ExtendedText(c.Value), c.Extended);
    EXPECT_EQ(DoubleText(static_cast<double>(c.Value)), c.Double);
    EXPECT_EQ(ParseExtended(ExtendedText(c.Value)), c.Value) << c.Extended;
  }
  // Both locales belong to the whole process and would otherwise carry over into the tests that
  // run later.
  std::setlocale(LC_NUMERIC, previous.c_str());
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST(PointExportText, EveryExtendedValueReadsBackBitForBit) {
  // Values with all 64 bits of the mantissa in use: 21 digits are needed, 20 would not do.
  long double value = 1.0L / 3;
  for (int i = 0; i < 2000; ++i) {
    const std::string text = ExtendedText(value);
    ASSERT_EQ(ParseExtended(text), value) << text;
    ASSERT_LE(SignificantDigits(text), 21) << text;
    // Each step stretches the distance from the fixed point 9/7 by 1.7. From 1/3 the values run to
    // −1/3, −1.47 and on past −1e6, where the reciprocal brings them back near zero, so the loop
    // goes through many magnitudes instead of overflowing.
    value = value * 1.7L - 0.9L;
    if (value > 1e6L || value < -1e6L) value = 1 / value;
  }
}

TEST(PointExportText, ColourIsRedGreenBlueFromTheHighByteDown) {
  // Stored as TColor (red in the low byte); written as the pixel's 0xRRGGBB.
  EXPECT_EQ(PointColour(0x00332211), 0x112233u);
  EXPECT_EQ(PointColour(0x00FF0000), 0x0000FFu);
  EXPECT_EQ(PointColour(0x010000FF), 0xFF0000u);  // above the three bytes: not a colour
}

TEST(PointExportText, FileKindIsTheExtensionInAnyCase) {
  EXPECT_EQ(PointFileKindOf(QStringLiteral("a/b.npy")), TPointFileKind::Npy);
  EXPECT_EQ(PointFileKindOf(QStringLiteral("b.NPY")), TPointFileKind::Npy);
  EXPECT_EQ(PointFileKindOf(QStringLiteral("b.Csv")), TPointFileKind::Csv);
  EXPECT_EQ(PointFileKindOf(QStringLiteral("b.npz")), TPointFileKind::Unknown);
  // The name spells an extension but has no dot, so it has none.
  EXPECT_EQ(PointFileKindOf(QStringLiteral("npy")), TPointFileKind::Unknown);
}

TEST(PointExportNpy, PreambleIsVersion1AlignedTo64BytesOfOneLengthForAnyCount) {
  // One length whatever the count: the header is written again once the count is known.
  for (const std::uint64_t count :
       {std::uint64_t{0}, std::uint64_t{7}, std::uint64_t{9999999999999999},
        std::numeric_limits<std::uint64_t>::max()}) {
    const std::string p = PointsNpyPreamble(count);
    ASSERT_EQ(p.size(), kPreamble);
    // The length is given because the text ends in a zero byte, at which a plain C string would
    // stop one byte short.
    EXPECT_EQ(p.substr(0, 8), std::string("\x93NUMPY\x01\x00", 8));
    // Bytes 8 and 9 hold the length of what follows them, so the 10 bytes up to there are not
    // counted: 192 − 10 = 182.
    EXPECT_EQ(std::size_t(std::uint8_t(p[8]) | std::uint8_t(p[9]) << 8), kPreamble - 10);  // LE
    EXPECT_EQ(p.back(), '\n');
    // The dictionary starts at byte 10 and its brace is included: with the brace at index e, the
    // length is e − 10 + 1 = e − 9.
    const std::string dict = p.substr(10, p.find('}') - 9);
    EXPECT_EQ(dict,
              "{'descr': [('x', '<f8'), ('y', '<f8'), ('colour', '<u4'), ('orbit', '<u4')], "
              "'fortran_order': False, 'shape': (" +
                  std::to_string(count) + ",), }");
    // Only spaces stand between the dictionary and the final newline. They take up the difference
    // in digits, from 1 for a count of 0 to 20 for the largest.
    EXPECT_EQ(p.find_first_not_of(' ', 10 + dict.size()), kPreamble - 1);
  }
}

TEST_F(PointExport, NpyRecordsArePackedLittleEndianPointsInOrderWithTheirOrbit) {
  TKvRealVectorList points;
  points.PushPoint(0.1, -2.5, 0x00332211);     // TColor: red 0x11, green 0x22, blue 0x33
  points.push_back({});                        // not a point: left out
  points.push_back(RealVector2(1.0L / 3, 7));  // x, y without a colour; x is not a double
  points.PushPoint(-1e-300, 1e300, 0x00FFFFFF);
  // Orbit 0 the first point and the gap, orbit 1 none, orbit 2 the rest.
  WritePoints(Path("p.npy"), points, {2, 2, 4});
  const QByteArray bytes = FileBytes(Path("p.npy"));
  // Ends are places in the list, with the gap counted: {2, 2, 4} gives orbit 0 entries 0 and 1,
  // orbit 2 entries 2 and 3. The gap is not written, so three records remain, each 8 + 8 + 4 + 4 =
  // 24 bytes without padding.
  ASSERT_EQ(bytes.size(), kPreamble + 3 * 24);
  EXPECT_EQ(bytes.left(kPreamble).toStdString(), PointsNpyPreamble(3));
  struct TRecord {
    double X, Y;
    std::uint32_t Colour, Orbit;
  };
  const TRecord expected[] = {{0.1, -2.5, 0x112233, 0},
                              {static_cast<double>(1.0L / 3), 7, 0, 2},
                              {-1e-300, 1e300, 0xFFFFFF, 2}};
  for (int i = 0; i < 3; ++i) {
    const char* record = bytes.constData() + kPreamble + 24 * i;
    double x, y;
    std::uint32_t colour, orbit;
    // The fields are copied out because a place in a byte buffer need not be aligned for a double.
    std::memcpy(&x, record, 8);
    std::memcpy(&y, record + 8, 8);
    std::memcpy(&colour, record + 16, 4);
    std::memcpy(&orbit, record + 20, 4);
    EXPECT_EQ(x, expected[i].X) << i;
    EXPECT_EQ(y, expected[i].Y) << i;
    EXPECT_EQ(colour, expected[i].Colour) << i;
    EXPECT_EQ(orbit, expected[i].Orbit) << i;
  }
  // Little-endian bytes: 0.1 is 0x3FB999999999999A.
  EXPECT_EQ(bytes.mid(kPreamble, 8).toHex().toStdString(), "9a9999999999b93f");
  // Colour 0x112233 with its lowest byte first, then the four zero bytes of orbit 0.
  EXPECT_EQ(bytes.mid(kPreamble + 16, 8).toHex().toStdString(), "3322110000000000");
}

TEST_F(PointExport, OrbitEndsMustDivideTheSet) {
  TKvRealVectorList points;
  points.PushPoint(1, 2, 3);
  points.PushPoint(4, 5, 6);
  // For two points the ends may not be missing, stop short, go past the set or decrease; the last
  // must equal the number of entries. Equal neighbours are allowed and mean an empty orbit.
  const std::vector<TOrbitEnds> refused = {{}, {1}, {3}, {2, 1, 2}, {1, 3}};
  for (const TOrbitEnds& ends : refused)
    EXPECT_THROW(WritePoints(Path("e.npy"), points, ends), std::invalid_argument);
  EXPECT_FALSE(QFile::exists(Path("e.npy")));
}

TEST_F(PointExport, LargeSetsAreWrittenWhole) {
  // Many times the writer's buffer: every record arrives, in order.
  constexpr std::size_t kCount = 200000;
  TKvRealVectorList points;
  for (std::size_t i = 0; i < kCount; ++i)
    points.PushPoint(double(i), -double(i), double(i & 0xFF));
  const TOrbitEnds ends = {kCount / 2, kCount};
  WritePoints(Path("big.npy"), points, ends);
  WritePoints(Path("big.csv"), points, ends);
  const QByteArray npy = FileBytes(Path("big.npy"));
  ASSERT_EQ(std::size_t(npy.size()), kPreamble + 24 * kCount);
  double last;
  // Only x of the last record is read, at byte 192 + 24 · 199999; a lost or doubled record would
  // already change the size.
  std::memcpy(&last, npy.constData() + kPreamble + 24 * (kCount - 1), 8);
  EXPECT_EQ(last, double(kCount - 1));
  const std::vector<std::string> csv = Lines(FileBytes(Path("big.csv")));
  ASSERT_EQ(csv.size(), kCount + 1);
  // The last index is 199999 = 781 · 256 + 63, so its colour is 63 in the red byte, written as 63
  // · 65536 = 4128768.
  EXPECT_EQ(csv.back(), "199999,-199999,4128768,1");  // colour 0x3F as red, the second orbit
}

TEST_F(PointExport, SetCsvHasSeventeenDigitsAndTheColour) {
  TKvRealVectorList points;
  // The low byte 3 is red and is written highest: 3 · 65536 + 2 · 256 + 1 = 197121.
  points.PushPoint(0.1, -1.0 / 3, 0x00010203);
  points.PushPoint(2, 1e-7, 0);
  WritePoints(Path("s.csv"), points, {1, 2});
  EXPECT_EQ(Lines(FileBytes(Path("s.csv"))),
            (std::vector<std::string>{"x,y,colour,orbit",
                                      "0.10000000000000001,-0.33333333333333331,197121,0",
                                      "2,9.9999999999999995e-08,0,1"}));
}

TEST_F(PointExport, PickedOrbitsAreNumberedFromTheirStart) {
  // ComputeOrbit is not given an angle, so it has to be set before the orbits are computed.
  SetAngle(1.3);
  std::vector<TPickedOrbit> orbits(2);
  orbits[0].Start = {0.1, 0.2};
  ComputeOrbit(orbits[0].Start, 30, 0xFF, orbits[0].Orbit);
  orbits[1].Start = {5, 5};  // escapes within a few steps
  ComputeOrbit(orbits[1].Start, 30, 0xFF, orbits[1].Orbit);
  const std::size_t escaped = orbits[1].Orbit.RealVectors.size();
  ASSERT_EQ(orbits[0].Orbit.RealVectors.size(), 30u);
  ASSERT_LT(escaped, 30u);

  WritePickedOrbitsCsv(Path("o.csv"), orbits);
  const std::vector<std::string> lines = Lines(FileBytes(Path("o.csv")));
  // The header, then for each orbit its start and its images: RealVectors does not hold the start,
  // so 30 images make 31 rows.
  ASSERT_EQ(lines.size(), 1 + 31 + 1 + escaped);
  EXPECT_EQ(lines[0], "orbit,step,x,y");
  EXPECT_EQ(lines[1], "0,0,0.100000000000000005551,0.200000000000000011102");
  std::size_t row = 1;
  for (std::size_t k = 0; k < orbits.size(); ++k) {
    const TKvRealVectorList& images = orbits[k].Orbit.RealVectors;
    // Step 0 is the start and step n is image n − 1, hence the <=. The row runs on across the
    // orbits while the step begins again at 0.
    for (std::size_t step = 0; step <= images.size(); ++step, ++row) {
      const std::vector<std::string> f = Fields(lines[row]);
      ASSERT_EQ(f.size(), 4u) << lines[row];
      EXPECT_EQ(f[0], std::to_string(k));
      EXPECT_EQ(f[1], std::to_string(step));
      const long double x = step == 0 ? orbits[k].Start.X : images.Element(step - 1, 0);
      const long double y = step == 0 ? orbits[k].Start.Y : images.Element(step - 1, 1);
      EXPECT_EQ(ParseExtended(f[2]), x) << lines[row];
      EXPECT_EQ(ParseExtended(f[3]), y) << lines[row];
    }
  }
  SetAngle(1.5707963267948966);
}

TEST_F(PointExport, NoOrbitsGiveTheHeaderAlone) {
  WritePickedOrbitsCsv(Path("none.csv"), {});
  EXPECT_EQ(FileBytes(Path("none.csv")).toStdString(), "orbit,step,x,y\n");
  // An empty list of ends fits an empty set, while a set with points refuses it.
  WritePoints(Path("none.npy"), TKvRealVectorList(), {});
  EXPECT_EQ(FileBytes(Path("none.npy")).toStdString(), PointsNpyPreamble(0));
}

TEST_F(PointExport, FailuresNameTheFileAndLeaveNothing) {
  TKvRealVectorList points;
  points.PushPoint(1, 2, 3);
  const QString missing = Path("no-such-folder/p.npy");
  // The message is examined, so the exception is caught by hand. An invalid_argument is no
  // runtime_error and would not be caught here: a file that cannot be written is reported
  // differently from a refused argument.
  try {
    WritePoints(missing, points, {1});
    FAIL() << "written";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("no-such-folder/p.npy"), std::string::npos)
        << error.what();
  }
  EXPECT_THROW(WritePoints(Path("p.txt"), points, {1}), std::invalid_argument);
  EXPECT_FALSE(QFile::exists(Path("p.txt")));
}
