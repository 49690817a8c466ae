/*
 * Computes the orbits of the grid group by group and hands each finished group to the file writer
 * in grid order. The threads fill separate slots of one shared vector, so they need no lock, and
 * the writer is used by the calling thread alone. The stop flag is read before each group and once
 * more before the commit, so a stop returns false without reaching Commit.
 */
#include "RenderPoints.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "OrbitBatch.h"
#include "OrbitGrid.h"
#include "PointExport.h"
#include "Workers.h"

namespace {

constexpr std::uint64_t kGroupBytes = std::uint64_t{256} << 20;
constexpr std::uint64_t kBytesPerPoint = sizeof(TKvRealVectorList::Record);

}  // namespace

bool WriteSetPoints(const QString& FileName, const TDeepParams& Params, int Threads,
                    const std::atomic<bool>* Stop, const std::vector<TColor>* Colours,
                    const std::function<QString()>& BeforeCommit) {
  const std::vector<TColor> colours = Colours ? *Colours : DeepColours(Params);
  if (colours.size() != std::size_t(TOrbitGrid::Cells))
    throw std::invalid_argument("one colour per orbit of the grid is needed");
  TMapPoint clip[2];
  if (Params.Clip) {
    clip[0] = Params.Clip->TopLeft;
    clip[1] = Params.Clip->BottomRight;
  }
  // More threads than cores would only share them.
  const int threads = std::clamp(Threads > 0 ? Threads : CoreCount(), 1, CoreCount());
  // Orbits per thread and group: as many as the memory allows, from one to a row.
  const std::uint64_t orbitBytes =
      std::max<std::uint64_t>(1, std::uint64_t(Params.Length)) * kBytesPerPoint;
  // With 8 threads each share is 32 MiB, so orbits of 1 MiB give 32 per thread, while an orbit
  // larger than the share still gives 1.
  const int perThread =
      int(std::clamp<std::uint64_t>(kGroupBytes / threads / orbitBytes, 1, TOrbitGrid::Side));
  TPointFileWriter writer(FileName);
  std::vector<TKvRealVectorList> orbits;
  for (int first = 0; first < TOrbitGrid::Cells; first += perThread * threads) {
    if (Stop && Stop->load()) return false;
    const int count = std::min(TOrbitGrid::Cells - first, perThread * threads);
    orbits.resize(std::size_t(count));
    // Rounded up, as the last group may be short: 10 orbits at 4 per thread make 3 parts, the last
    // with 2.
    const int parts = (count + perThread - 1) / perThread;
    RunOnThreads(parts, [&](int part) {
      const int begin = part * perThread, end = std::min(count, begin + perThread);
      std::vector<TOrbitJob> jobs(std::size_t(end - begin));
      for (int k = begin; k < end; ++k) {
        TOrbitJob& job = jobs[std::size_t(k - begin)];
        job.Start = TOrbitGrid::Start(first + k);
        job.Color = int(colours[std::size_t(first + k)]);
        job.Points = &orbits[std::size_t(k)];
      }
      ComputeOrbits(jobs.data(), jobs.size(), Params.Length, Params.Clip ? clip : nullptr);
    });
    for (int k = 0; k < count; ++k) {
      TKvRealVectorList& orbit = orbits[std::size_t(k)];
      writer.AddSet(orbit, std::uint32_t(first + k));
      orbit = TKvRealVectorList();
    }
  }
  if (Stop && Stop->load()) return false;
  if (BeforeCommit) {
    const QString error = BeforeCommit();
    // Thrown before Commit, so the target file is not replaced.
    if (!error.isEmpty()) throw std::runtime_error(error.toLocal8Bit().toStdString());
  }
  writer.Commit();
  return true;
}
