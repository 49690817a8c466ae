// Writes the orbit files of PointExport.h for the Python test, with references beside them:
// every value as C's hexadecimal text (exact) and every colour in decimal.
//   point_files DIR
// DIR/picked.csv, picked_ref.txt (orbit step x y): two picked orbits at α = 1.3, one escaping,
//   and a third whose values are extended reals that are not doubles (x y: the double nearest);
// DIR/set.npy, set.csv, set_ref.txt (x y colour orbit): awkward values, then the window's detailed
//   set of length 20 at α = π/2 with colour seed 7 (as `render --length 20 --seed 7` draws);
// DIR/grid.npy: that detailed set alone.
#include <QCoreApplication>
#include <cstdio>
#include <exception>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "HenonMap.h"
#include "OrbitGrid.h"
#include "PointExport.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "point_files: %s\n", what);
  std::exit(1);
}

FILE* Open(const QString& path) {
  FILE* file = std::fopen(path.toLocal8Bit().constData(), "w");
  if (!file) Fail("cannot write a reference");
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2) Fail("usage: point_files DIR");
  const QString dir = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
  try {
    SetAngle(1.3);
    std::vector<TPickedOrbit> orbits(3);
    orbits[0].Start = {0.1, 0.2};
    ComputeOrbit(orbits[0].Start, 200, 0xFF, orbits[0].Orbit);
    orbits[1].Start = {4.5, -3};
    ComputeOrbit(orbits[1].Start, 200, 0xFF, orbits[1].Orbit);
    orbits[2].Start = {-0.0, 5e-324};
    for (int k = 1; k <= 5; ++k)
      orbits[2].Orbit.RealVectors.push_back(RealVector3(1.0L / (3 * k), -2.0L / (7 * k), 0xFF));
    WritePickedOrbitsCsv(dir + QStringLiteral("picked.csv"), orbits);
    FILE* ref = Open(dir + QStringLiteral("picked_ref.txt"));
    for (std::size_t k = 0; k < orbits.size(); ++k) {
      std::fprintf(ref, "%zu 0 %a %a\n", k, orbits[k].Start.X, orbits[k].Start.Y);
      const TKvRealVectorList& images = orbits[k].Orbit.RealVectors;
      for (std::size_t i = 0; i < images.size(); ++i)
        std::fprintf(ref, "%zu %zu %a %a\n", k, i + 1, double(images.Element(i, 0)),
                     double(images.Element(i, 1)));
    }
    std::fclose(ref);

    SetAngle(std::numbers::pi / 2);
    TKvRealVectorList grid;
    TOrbitGrid generator(20, nullptr);
    generator.SetColourSeed(7u);
    if (!generator.Run(
            2, [] { return false; }, [](int) {}, grid))
      Fail("grid stopped");
    const TOrbitEnds gridEnds = generator.OrbitEnds();
    WritePoints(dir + QStringLiteral("grid.npy"), grid, gridEnds);

    TKvRealVectorList set;
    const double big = std::numeric_limits<double>::max();
    set.PushPoint(-0.0, 5e-324, 0x00332211);
    set.PushPoint(big, -big, 0x00FFFFFF);
    set.PushPoint(std::numbers::pi, -1.5, 0);
    set.PushPoint(1.0 / 3, 0.1, 0x00010000);
    set.AppendMoved(std::move(grid));
    // The awkward points are orbits 0 to 3, the grid's orbits 4 on.
    TOrbitEnds setEnds = {1, 2, 3, 4};
    for (const std::size_t end : gridEnds) setEnds.push_back(4 + end);
    WritePoints(dir + QStringLiteral("set.npy"), set, setEnds);
    WritePoints(dir + QStringLiteral("set.csv"), set, setEnds);
    ref = Open(dir + QStringLiteral("set_ref.txt"));
    const TKvRealVectorList::Record* records = set.Records();
    std::size_t orbit = 0;
    for (std::size_t i = 0; i < set.size(); ++i) {
      while (setEnds[orbit] <= i) ++orbit;
      std::fprintf(ref, "%a %a %u %zu\n", records[i].v[0], records[i].v[1],
                   PointColour(records[i].v[2]), orbit);
    }
    std::fclose(ref);
  } catch (const std::exception& error) {
    Fail(error.what());
  }
  return 0;
}
