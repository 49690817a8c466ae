// Orbit points written out for other programs (NumPy, pandas, spreadsheets).
//
// Three files, each written through a temporary file that replaces the target only when
// complete; an error throws std::runtime_error ("Cannot write the file <name>: <why>."):
//  - picked orbits, CSV: the header "orbit,step,x,y", then one line per point. orbit numbers
//    the orbits from 0 in the order they were picked; step 0 is the orbit's start (the point
//    picked) and step k its k-th image; x and y are the extended values with 21 significant
//    digits (trailing zeros dropped, as printf's %.21Lg), which read back to the same extended
//    value (and, parsed as float64, to the double nearest it);
//  - a point set, NumPy (.npy, format 1.0): a one-dimensional structured array of dtype
//    [('x', '<f8'), ('y', '<f8'), ('colour', '<u4'), ('orbit', '<u4')] (24 bytes a record,
//    packed), the header padded to a multiple of 64 bytes (128 for any count below 10^16);
//    orbit is the index of the point's orbit in the set, for the grid's sets the start's cell
//    (0 to 10200; see TOrbitGrid::Start);
//  - a point set, CSV: the header "x,y,colour,orbit", x and y with 17 significant digits (they
//    read back to the same float64; trailing zeros dropped), colour and orbit decimal integers.
// The colour of a point is 0xRRGGBB as a uint32: red in bits 16–23, green in 8–15, blue in
// 0–7 (the pixel it is drawn with, less its opaque top byte). Numbers use "." as the decimal
// point whatever the locale. Points are written as they are read: memory stays bounded by a
// small buffer, whatever the size of the set.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "HenonMap.h"
#include "KvStruct.h"

// One picked orbit: its start and its images, as ComputeOrbit stores them ([x, y, colour]).
struct TPickedOrbit {
  TMapPoint Start;
  TKvSet Orbit;
};

// Where each orbit of a set ends: the index of the record after its last (OrbitGrid.h).
using TOrbitEnds = std::vector<std::size_t>;

// The kinds of file a set of points can be written as, told by the name's extension
// (".npy" or ".csv", in any case); Unknown for any other.
enum class TPointFileKind { Unknown, Npy, Csv };
TPointFileKind PointFileKindOf(const QString& FileName);

// The 0xRRGGBB colour of a point whose colour is stored as the real C (TColor, 0x00BBGGRR).
std::uint32_t PointColour(TKvR C);

// Text of an extended value with 21 significant digits (exponent form below 1e-4 and from
// 1e21 on, as printf's %g), "." as the decimal point.
std::string ExtendedText(TKvR Value);
// Text of a double with 17 significant digits, the same form.
std::string DoubleText(double Value);

void WritePickedOrbitsCsv(const QString& FileName, const std::vector<TPickedOrbit>& Orbits);

// A set of points written as they come, as .npy or .csv by the name's extension.
class TPointFileWriter {
 public:
  // Opens the temporary file; std::invalid_argument for a name of neither kind.
  explicit TPointFileWriter(const QString& FileName);
  ~TPointFileWriter();  // without Commit, the target stays as it was
  TPointFileWriter(const TPointFileWriter&) = delete;
  TPointFileWriter& operator=(const TPointFileWriter&) = delete;

  void Add(double X, double Y, std::uint32_t Colour, std::uint32_t Orbit);
  // Every point of Points, all of orbit Orbit: each entry with an x and a y, its colour 0 when
  // it has none (other entries, such as empty vectors, are not points and are left out).
  void AddSet(const TKvRealVectorList& Points, std::uint32_t Orbit);
  // Every point of Points (as AddSet), the records before Ends[0] of orbit 0, those from
  // Ends[k - 1] to before Ends[k] of orbit k. std::invalid_argument unless Ends is
  // non-decreasing and ends at Points.size().
  void AddOrbits(const TKvRealVectorList& Points, const TOrbitEnds& Ends);
  std::uint64_t Count() const { return FCount; }
  // Completes the file (the .npy header gets the count) and puts it in the target's place.
  void Commit();

  class TFile;  // the temporary file and its buffer (PointExport.cpp)

 private:
  void AddRange(const TKvRealVectorList& Points, std::size_t First, std::size_t Last,
                std::uint32_t Orbit);

  TPointFileKind FKind;
  std::unique_ptr<TFile> FFile;
  std::uint64_t FCount = 0;
};

// Throws std::invalid_argument unless Ends divides Points into orbits (see AddOrbits).
void CheckOrbitEnds(const TKvRealVectorList& Points, const TOrbitEnds& Ends);

// Every point of Points with its orbit (as TPointFileWriter::AddOrbits) to FileName, .npy or
// .csv; Ends is checked before the file is opened.
void WritePoints(const QString& FileName, const TKvRealVectorList& Points, const TOrbitEnds& Ends);

// The preamble of a .npy file of Count points: magic, version 1.0, header length, header
// padded with spaces and ended by a newline, a multiple of 64 bytes in all.
std::string PointsNpyPreamble(std::uint64_t Count);
