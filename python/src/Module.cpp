// _quadrelle: the compiled part of the Python module. It checks types and shapes only; the
// values are checked by the package's Python layer (quadrelle/__init__.py), which tells bad
// arguments in the command line's words. Every long computation runs through RunReleased
// (GIL released, interruptible); arrays are handed to NumPy with the buffer they were computed
// in, owned by a capsule.
#include <pybind11/numpy.h>
#include <pybind11/operators.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <QFile>
#include <QImage>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "Calls.h"
#include "Continuation.h"
#include "DeepPart.h"
#include "HeapMemory.h"
#include "HenonKernel.h"
#include "HenonMap.h"
#include "Indicators.h"
#include "MainPicture.h"
#include "ManifoldChoice.h"
#include "Manifolds.h"
#include "OrbitBatch.h"
#include "OrbitGrid.h"
#include "ParameterChart.h"
#include "PeriodicOrbits.h"
#include "PointExport.h"
#include "SceneLayers.h"
#include "SceneLimits.h"
#include "SceneOptions.h"
#include "SceneRender.h"
#include "SessionFile.h"
#include "Workers.h"

namespace py = pybind11;
using QuadrellePy::RunReleased;
using QuadrellePy::TCallProgress;

namespace {

// Computations that step the process-wide angle (the grid's stored orbits, picked orbits) take
// turns; everything else runs at an angle of its own.
std::mutex gAngleLock;

using TPoints = py::array_t<double, py::array::c_style | py::array::forcecast>;

// A vector's buffer as an array of Shape, owned by the array (no copy).
template <typename T>
py::array_t<T> Give(std::vector<T>&& Values, const std::vector<py::ssize_t>& Shape) {
  // The vector moves to the heap so that its buffer outlives this call. Moving keeps the buffer
  // where it is, so nothing is copied even for very large results. The product of Shape must equal
  // the number of values, which is not checked here.
  auto* owner = new std::vector<T>(std::move(Values));
  // The capsule becomes the array's base object. NumPy drops its reference when the last array or
  // view on the buffer goes, and only then is the vector deleted.
  py::capsule base(owner, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  return py::array_t<T>(Shape, owner->data(), base);
}

// The points of an (..., 2) array, checked.
void CheckPoints(const TPoints& Points) {
  // The number of axes is tested first because a zero-dimensional array has no last axis to ask
  // about. A plain (2,) array passes and counts as a single point.
  if (Points.ndim() < 1 || Points.shape(Points.ndim() - 1) != 2)
    throw py::value_error("points: the array's last axis must hold x and y (length 2)");
}

// Copies the extents into a vector that the caller may change, as MapPoints does when it turns the
// last axis into a matrix.
std::vector<py::ssize_t> ShapeOf(const py::array& A) {
  return std::vector<py::ssize_t>(A.shape(), A.shape() + A.ndim());
}

// Applies Each to every point of an array of any leading shape. Each gets the map, the point and a
// pointer to its own Out doubles in the result, and must fill them all. It runs without the GIL,
// so it must not touch Python objects.
template <typename F>
py::array_t<double> MapPoints(double Alpha, const TPoints& Points, int Out, F&& Each) {
  CheckPoints(Points);
  const Analysis::TMap map(Alpha);
  // size() counts numbers, not points: an array of shape (3, 4, 2) holds 24 numbers and so 12
  // points.
  const std::size_t count = std::size_t(Points.size() / 2);
  std::vector<double> out(count * std::size_t(Out));
  // TPoints forces a contiguous row-major array of doubles, converting the caller's if needed, so
  // point k is at in[2k] and in[2k + 1] whatever the leading axes are. The reference in Points
  // keeps the buffer alive while the GIL is released.
  const double* in = Points.data();
  {
    py::gil_scoped_release released;
    for (std::size_t k = 0; k < count; ++k)
      Each(map, Analysis::TPoint{in[2 * k], in[2 * k + 1]}, &out[k * std::size_t(Out)]);
  }
  // The leading axes are kept, so the result lines up with the input point by point.
  std::vector<py::ssize_t> shape = ShapeOf(Points);
  // Four numbers per point are a 2 by 2 matrix: input of shape (5, 2) gives first (5, 2) and then
  // (5, 2, 2). With Out = 2 the input's shape already fits.
  if (Out == 4) {
    shape.back() = 2;
    shape.push_back(2);
  }
  return Give(std::move(out), shape);
}

// Builds (period, kind, residue, rotation p, rotation q, symmetric, points) for one orbit, with
// the points as an (n, 2) array. The caller must hold the GIL. The Python side reads the tuple by
// position, so the order is part of the interface.
py::tuple OrbitTuple(const Analysis::TPeriodicOrbit& Orbit) {
  std::vector<double> points;
  points.reserve(Orbit.Points.size() * 2);
  for (const Analysis::TPoint& p : Orbit.Points) {
    // The coordinates are narrowed to double here, x and y alternating, which is the row-major
    // layout that the shape {n, 2} below describes.
    points.push_back(double(p.X));
    points.push_back(double(p.Y));
  }
  const py::ssize_t n = py::ssize_t(Orbit.Points.size());
  return py::make_tuple(Orbit.Period, Analysis::KindName(Orbit.Kind), double(Orbit.Residue),
                        Orbit.RotationP, Orbit.RotationQ, Orbit.Symmetric,
                        Give(std::move(points), {n, 2}));
}

// Keeps the order in which the search returned the orbits. Like OrbitTuple it needs the GIL, so it
// is called after a computation has ended and not inside it.
py::list OrbitList(const std::vector<Analysis::TPeriodicOrbit>& Orbits) {
  py::list list;
  for (const Analysis::TPeriodicOrbit& orbit : Orbits) list.append(OrbitTuple(orbit));
  return list;
}

// Turns an unknown name into a ValueError. The callers use it while they fill their options or
// request, so a wrong name is refused before a computation starts.
Analysis::EIndicator IndicatorOf(const std::string& Name) {
  const std::optional<Analysis::EIndicator> indicator = Analysis::IndicatorFromName(Name);
  if (!indicator)
    throw py::value_error("'" + Name + "' is not fli, megno, digits, rotation or escape");
  return *indicator;
}

// The decimal number Value prints as (its shortest text, Python's repr) in extended precision:
// a view of Python floats means the edges the command line reads from the same digits.
TKvR Decimal(double Value) {
  // The shortest text that reads back as the same double has at most 24 characters, so 64 leave
  // ample room.
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, Value);
  // The plain conversion is the fallback: from_chars leaves its target unchanged when it fails.
  // Normally 0.1 is printed as "0.1" and read again as the extended number nearest to one tenth,
  // not as the double 0.1 with its rounding error widened.
  TKvR result = Value;
  if (written.ec == std::errc()) std::from_chars(text, written.ptr, result);
  return result;
}

// The order of the edges is x min, x max, y min, y max, as BoundedAreas and the orbit searches
// read them back.
std::array<TKvR, 4> ViewOf(const std::array<double, 4>& View) {
  return {Decimal(View[0]), Decimal(View[1]), Decimal(View[2]), Decimal(View[3])};
}

// The way back to Python: the edges are rounded to double, in the same order as ViewOf takes them.
py::tuple ViewTuple(const std::array<TKvR, 4>& View) {
  return py::make_tuple(double(View[0]), double(View[1]), double(View[2]), double(View[3]));
}

// The scene of the options over Base, as `render`'s options make it; ValueError with the
// refusal.
TScene MakeScene(const TScene* Base, std::optional<double> Angle,
                 std::optional<std::uint32_t> Seed, std::optional<std::array<int, 2>> Size,
                 std::optional<std::array<double, 4>> View, std::optional<int> Length,
                 std::optional<bool> Density, std::optional<std::string> Field,
                 std::optional<std::string> ColourBy, std::optional<int> Steps,
                 std::optional<double> Manifolds, std::optional<std::array<int, 2>> Periodic) {
  // An argument that was None leaves its option unset, so ApplySceneOptions can tell "not given"
  // from a value that happens to equal a default.
  TSceneOptions o;
  o.Angle = Angle;
  o.Seed = Seed;
  if (Size) {
    o.Width = (*Size)[0];
    o.Height = (*Size)[1];
    // The flag is set together with the two numbers, since width and height alone do not show
    // whether the caller chose them.
    o.SizeGiven = true;
  }
  if (View) o.View = ViewOf(*View);
  o.Length = Length;
  if (Density) {
    // Density has three states: None leaves both fields alone, while False sets ShadeGiven with
    // ShadeDensity false and so asks explicitly for no density shading.
    o.ShadeGiven = true;
    o.ShadeDensity = *Density;
  }
  if (Field) o.Field = IndicatorOf(*Field);
  if (ColourBy) o.ColourBy = IndicatorOf(*ColourBy);
  o.Steps = Steps;
  o.ManifoldArc = Manifolds;
  o.Periodic = Periodic;
  // Without a base, at the program's default angle (not whatever the last picked orbits set).
  if (!Base && !o.Angle) o.Angle = std::numbers::pi / 2;
  // ApplySceneOptions reports a refusal as text, and an empty string means success. The scene it
  // filled is returned only in that case.
  TScene scene;
  const QString error = ApplySceneOptions(o, Base, scene);
  if (!error.isEmpty()) throw py::value_error(error.toStdString());
  return scene;
}

// Computes Scene's results (stoppable, with progress) under the angle lock when it has picked
// orbits.
void Compute(const TScene& Scene, TSceneResults& Results, int Threads,
             const std::atomic<bool>& Stop, TCallProgress& Progress) {
  // The run options hold the address of Stop and callbacks that refer to Progress. Both belong to
  // the caller and outlive the ComputeScene call below, which is the only use of run.
  TSceneRunOptions run;
  run.Threads = Threads;
  run.Stop = &Stop;
  run.Progress = [&Progress](const TDeepProgress& p) {
    // All and Done are separate atomics, so a reader on another thread may briefly see the new
    // total beside the old count. That matters only for display.
    Progress.All = long(p.Orbits);
    Progress.Done = long(p.OrbitsDone);
  };
  // The indicator's progress goes into the same pair as the orbits' progress, so the Python
  // callback sees one (done, all) whichever part of the scene is being computed.
  run.FieldProgress = [&Progress](long done, long all) {
    Progress.All = all;
    Progress.Done = done;
  };
  // The lock is created open and taken only for a scene with picked orbits, which steps the shared
  // angle. Other scenes ask for an angle of their own and can run side by side. Its destructor
  // releases it on return and on an exception. Compute runs on RunReleased's thread, so waiting
  // here does not hold the GIL.
  std::unique_lock<std::mutex> angle(gAngleLock, std::defer_lock);
  if (Scene.Orbits.empty())
    run.OwnAngle = true;
  else
    angle.lock();
  ComputeScene(Scene, Results, run);
}

// Turns the 32-bit picture (rows without padding) into packed R, G, B bytes inside its own
// buffer, from the front: pixel i moves from bytes 4i..4i+3 to 3i..3i+2, which it is read before
// it overwrites. The first 3 * width * height bytes are then the (height, width, 3) array. A new
// buffer would cost more than the conversion: its pages are all fresh.
const std::uint8_t* PackRgbInPlace(QImage& Picture) {
  // bits() detaches the image from any copy that shares its data, so the packing changes this
  // picture alone.
  std::uint8_t* bytes = Picture.bits();
  const std::size_t count = std::size_t(Picture.width()) * std::size_t(Picture.height());
  // The loop must run forwards. Pixel 2 is read from bytes 8 to 11 and written to bytes 6 to 8,
  // while pixel 3 still lies untouched from byte 12 on. Running backwards would overwrite pixels
  // that have not been read yet.
  for (std::size_t i = 0; i < count; ++i) {
    // The whole pixel is copied out first because source and target overlap near the start: pixel
    // 0 is read from bytes 0 to 3 and written to bytes 0 to 2.
    std::uint32_t pixel;
    std::memcpy(&pixel, bytes + 4 * i, 4);
    // The shifts work on the pixel's value, not on its bytes in memory, so the machine's byte
    // order does not matter. 0xFF102030 becomes the bytes 0x10, 0x20, 0x30, and the top byte is
    // dropped.
    bytes[3 * i] = std::uint8_t(pixel >> 16);
    bytes[3 * i + 1] = std::uint8_t(pixel >> 8);
    bytes[3 * i + 2] = std::uint8_t(pixel);
  }
  return bytes;
}

// The picture of Scene as (height, width, 3) uint8.
py::array_t<std::uint8_t> RenderScene(const TScene& Scene, bool Axes, int Threads,
                                      const py::object& Progress) {
  // This has to happen here, on the calling thread and with the GIL held, because the drawing
  // below already runs on RunReleased's thread.
  QuadrellePy::EnsureGuiApplication();
  // The worker fills these variables and the calling thread reads them only after RunReleased has
  // returned, so they need no lock.
  QImage picture;
  const std::uint8_t* pixels = nullptr;
  bool stopped = false;
  RunReleased(
      [&](const std::atomic<bool>& stop, TCallProgress& progress) {
        // The results live inside the worker's function, so their memory is freed there and never
        // while the calling thread holds the GIL again.
        TSceneResults results;
        Compute(Scene, results, Threads, stop, progress);
        // After a stop the results may be incomplete, so nothing is drawn from them and the
        // picture stays null.
        if (stop.load()) {
          stopped = true;
          return;
        }
        picture = DrawScene(Scene, results, Axes);
        // A null image is treated as a failed allocation. RunReleased passes the exception on and
        // Python sees a MemoryError.
        if (picture.isNull()) throw std::bad_alloc();
        // The results are dropped before the conversion, which may need a second picture of the
        // same size. Keeping both would raise the peak memory use.
        results = TSceneResults{};
        // PackRgbInPlace relies on this format: 32 bits a pixel, with red in bits 16 to 23, green
        // in bits 8 to 15 and blue in the lowest 8. Rows of 4-byte pixels also have no padding.
        if (picture.format() != QImage::Format_RGB32)
          picture = picture.convertToFormat(QImage::Format_RGB32);
        pixels = PackRgbInPlace(picture);
      },
      Progress);
  if (stopped) throw py::error_already_set();  // not reached: RunReleased raised the signal
  // Width and height are read before the image is moved away, because a moved-from image no longer
  // has them.
  const py::ssize_t w = picture.width(), h = picture.height();
  // Moving the image keeps its buffer: the array is handed over without a copy.
  auto* owner = new QImage(std::move(picture));
  py::capsule base(owner, [](void* p) { delete static_cast<QImage*>(p); });
  // Rows come first, as NumPy expects of pictures. The array covers the first three quarters of
  // the buffer, and the rest stays allocated until the array is freed.
  return py::array_t<std::uint8_t>({h, w, py::ssize_t(3)}, pixels, base);
}

// The indicator map's values of Scene (which has one) as (height, width) float32.
py::array_t<float> FieldOfScene(const TScene& Scene, int Threads, const py::object& Progress) {
  // The test comes before the request is built, because SceneFieldRequest describes the map that
  // the scene must have.
  if (!Scene.IndicatorMap) throw py::value_error("the scene has no field");
  const Analysis::TFieldRequest request = SceneFieldRequest(Scene, Threads);
  Analysis::TField field;
  RunReleased(
      [&](const std::atomic<bool>& stop, TCallProgress& progress) {
        // When the computation is stopped the field may be incomplete, but RunReleased then
        // raises, so the values never reach the array below.
        Analysis::ComputeField(request, field, &stop, {}, [&progress](long done, long all) {
          progress.All = all;
          progress.Done = done;
        });
      },
      Progress);
  // The height is the first axis, so the values must lie row by row with the width running
  // fastest.
  return Give(std::move(field.Values), {field.Height, field.Width});
}

// The chart of Indicator over the angles A0..A1 (across) and the line's S0..S1 (up) as
// (height, width) float32, as `quadrelle chart -o FILE.npy` writes it.
py::array_t<float> ChartValues(const std::string& Indicator, double A0, double A1, double S0,
                               double S1, int Width, int Height, int Steps, int Threads,
                               const py::object& Progress) {
  Analysis::TChartRequest request;
  request.Indicator = IndicatorOf(Indicator);
  request.AngleMin = A0;
  request.AngleMax = A1;
  request.LineMin = S0;
  request.LineMax = S1;
  request.Width = Width;
  request.Height = Height;
  request.Steps = Steps;
  request.Threads = Threads;
  Analysis::TField chart;
  RunReleased(
      [&](const std::atomic<bool>& stop, TCallProgress& progress) {
        // The total is known beforehand and set once. The callback therefore ignores the total it
        // is given and stores only the count.
        progress.All = Width;
        Analysis::ComputeChart(request, chart, &stop,
                               [&progress](long done, long) { progress.Done = done; });
      },
      Progress);
  return Give(std::move(chart.Values), {chart.Height, chart.Width});
}

// The bounded area at each of Angles over View (none: the default view fitted to the size), as
// `quadrelle area` prints it: the angles, the areas and the shares, float64 arrays.
py::tuple BoundedAreas(const std::vector<double>& Angles, int Steps,
                       std::optional<std::array<double, 4>> View, int Width, int Height,
                       int Threads, const py::object& Progress) {
  // A given view is read through its decimal digits like any other window. Without one, the
  // default view is fitted to the proportions of Width and Height.
  const MainPicture::TView view =
      View ? ViewOf(*View) : MainPicture::FitView(MainPicture::DefaultView, QSize(Width, Height));
  // One request serves all the angles and only Alpha changes between them, so the areas are
  // measured over the same window, grid and number of steps and can be compared.
  Analysis::TFieldRequest request;
  request.Steps = Steps;
  request.Width = Width;
  request.Height = Height;
  request.XMin = view[0];
  request.XMax = view[1];
  request.YMin = view[2];
  request.YMax = view[3];
  request.Threads = Threads;
  std::vector<double> angles, areas, shares;
  RunReleased(
      [&](const std::atomic<bool>& stop, TCallProgress& progress) {
        progress.All = long(Angles.size());
        // The angles are taken one after another, and Threads applies within each of them.
        // Progress therefore counts whole angles.
        for (double alpha : Angles) {
          request.Alpha = alpha;
          const std::optional<Analysis::TBoundedArea> area = Analysis::BoundedArea(request, &stop);
          // No area means the computation was given up. The three vectors are filled together only
          // after this test, so they always have equal lengths.
          if (!area) return;
          angles.push_back(area->Angle);
          areas.push_back(area->Area);
          shares.push_back(area->Share);
          progress.Done = long(angles.size());
        }
      },
      Progress);
  // The length is taken before the moves below, which empty the vectors, and serves for all three
  // arrays.
  const py::ssize_t n = py::ssize_t(angles.size());
  return py::make_tuple(Give(std::move(angles), {n}), Give(std::move(areas), {n}),
                        Give(std::move(shares), {n}));
}

// The grid's orbits as the window stores them: records (x, y, colour, orbit) in grid order, as
// render --points writes them, and the orbit (grid cell) of each point.
py::tuple GridOrbits(const TScene& Scene, int Threads, const py::object& Progress) {
  const TDeepParams params = SceneDeepParams(Scene);
  // The colours are looked up by cell number further down, so either choice must supply one for
  // each grid cell.
  const std::vector<TColor> colours =
      Scene.Fades > 0 ? FadedGridColours(Scene.Seed, Scene.Fades) : DeepColours(params);
  // There is one list per grid cell, created before the threads start. Each job writes to the list
  // of its own cell and the outer vector never grows, so the threads need no lock.
  std::vector<TKvRealVectorList> orbits(std::size_t(TOrbitGrid::Cells));
  RunReleased(
      [&](const std::atomic<bool>& stop, TCallProgress& progress) {
        // The corners are copied into an array because ComputeOrbits takes a pointer to them.
        // Without a clip that pointer is null and the array is not used.
        TMapPoint clip[2];
        if (params.Clip) {
          clip[0] = params.Clip->TopLeft;
          clip[1] = params.Clip->BottomRight;
        }
        // The lock is held until the last row is done. SetAngle changes the process-wide angle,
        // and another computation setting its own in between would mix orbits of two angles in one
        // result.
        const std::lock_guard angle(gAngleLock);
        SetAngle(params.Angle);
        progress.All = TOrbitGrid::Side;
        // Zero or a negative number of threads means one for each core.
        const int threads = Threads > 0 ? Threads : CoreCount();
        // A row of the grid at a time, spread over the threads.
        for (int row = 0; row < TOrbitGrid::Side && !stop.load(); ++row) {
          RunOnThreads(threads, [&](int part) {
            // Each part ends where the next begins, so no cell is missed or taken twice even when
            // the row does not divide evenly. With a side of 10 and 4 threads the parts start at
            // 0, 2, 5 and 7 and take 2, 3, 2 and 3 cells. With more threads than cells some parts
            // are empty.
            const int begin = row * TOrbitGrid::Side + part * TOrbitGrid::Side / threads;
            const int end = row * TOrbitGrid::Side + (part + 1) * TOrbitGrid::Side / threads;
            std::vector<TOrbitJob> jobs;
            for (int cell = begin; cell < end; ++cell)
              jobs.push_back({TOrbitGrid::Start(cell), int(colours[std::size_t(cell)]),
                              &orbits[std::size_t(cell)]});
            ComputeOrbits(jobs.data(), jobs.size(), params.Length, params.Clip ? clip : nullptr);
          });
          progress.Done = row + 1;
        }
      },
      Progress);
  // The points are counted first so that both arrays are allocated once, at their final size.
  std::size_t count = 0;
  for (const TKvRealVectorList& orbit : orbits) count += orbit.size();
  struct TRecord {
    // Without padding x is at byte 0, y at 8, the colour at 16 and the orbit at 20. The NumPy type
    // built below describes exactly this layout, so a change here needs the same change there.
    double X, Y;
    std::uint32_t Colour, Orbit;
  } __attribute__((packed));
  static_assert(sizeof(TRecord) == 24);
  std::vector<TRecord> records(count);
  std::vector<std::int32_t> index(count);
  {
    py::gil_scoped_release released;
    // k runs on through all the orbits, while i starts again for each. The points therefore follow
    // each other in grid order without gaps.
    std::size_t k = 0;
    for (std::size_t cell = 0; cell < orbits.size(); ++cell) {
      TKvRealVectorList& orbit = orbits[cell];
      for (std::size_t i = 0; i < orbit.size(); ++i, ++k) {
        const TKvRealVectorList::Record& r = orbit.Records()[i];
        // A compact record holds x, y and the colour value directly and is copied without building
        // an array. This is the short way for what may be millions of points.
        if (TKvRealVectorList::IsCompactRecord(r)) {
          records[k] = {r.v[0], r.v[1], PointColour(r.v[2]), std::uint32_t(cell)};
        } else {
          // Other records are fetched as a whole array of numbers and rounded to double. Such a
          // point may have no third value, and its colour is then 0.
          const TKvRArray v = orbit.Get(i);
          records[k] = {double(v.at(0)), double(v.at(1)), v.size() > 2 ? PointColour(v[2]) : 0,
                        std::uint32_t(cell)};
        }
        index[k] = std::int32_t(cell);
      }
      // Each orbit is freed as soon as it is copied, so memory shrinks during the loop instead of
      // holding both forms to the end.
      orbit = TKvRealVectorList();
    }
  }
  // The GIL is held again from here on, as building Python objects requires. The order and widths
  // of the fields must match TRecord.
  py::list fields;
  fields.append(py::make_tuple("x", "<f8"));
  fields.append(py::make_tuple("y", "<f8"));
  fields.append(py::make_tuple("colour", "<u4"));
  fields.append(py::make_tuple("orbit", "<u4"));
  py::object dtype = py::module_::import("numpy").attr("dtype")(fields);
  // Give cannot be used here, because py::array_t needs an element type known to pybind11. The
  // buffer is handed over in the same way, with the type built at run time and a stride of one
  // record, 24 bytes.
  auto* owner = new std::vector<TRecord>(std::move(records));
  py::capsule base(owner, [](void* p) { delete static_cast<std::vector<TRecord>*>(p); });
  py::array points(py::dtype::from_args(dtype), {py::ssize_t(count)}, {py::ssize_t(sizeof(TRecord))},
                   owner->data(), base);
  return py::make_tuple(points, Give(std::move(index), {py::ssize_t(count)}));
}

}  // namespace

// Runs once, when Python first imports the module. The functions declare their argument names but
// no defaults, so the Python layer has to pass every argument, None included. The order of the
// py::arg names must follow the C++ parameters, as pybind11 pairs them by position.
PYBIND11_MODULE(_quadrelle, m) {
  m.doc() = "The compiled part of quadrelle; use the quadrelle package.";
  KeepSomeFreedHeapMemory();

  // The Python layer checks values, and these are the program's own constants, so its checks
  // cannot drift away from the numbers used here.
  py::dict limits;
  limits["max_orbit_length"] = SceneLimits::MaxOrbitLength;
  limits["max_streamed_length"] = SceneLimits::MaxStreamedLength;
  limits["max_search_period"] = SceneLimits::MaxSearchPeriod;
  limits["max_newton_period"] = SceneLimits::MaxNewtonPeriod;
  limits["max_indicator_steps"] = SceneLimits::MaxIndicatorSteps;
  limits["max_manifold_arc"] = SceneLimits::MaxManifoldArc;
  limits["max_start"] = SceneLimits::MaxStart;
  limits["max_angle"] = SceneLimits::MaxAngle;
  limits["max_continuation_span"] = SceneLimits::MaxContinuationSpan;
  limits["max_plot_side"] = SceneLimits::MaxPlotSide;
  limits["max_chart_angle"] = SceneLimits::MaxChartAngle;
  limits["max_area_angles"] = SceneLimits::MaxAreaAngles;
  limits["max_picture_bytes"] = SceneLimits::MaxPictureBytes;
  limits["default_length"] = MainPicture::DefaultHighResLength;
  limits["default_field_steps"] = DefaultFieldSteps;
  m.attr("limits") = limits;
  // The same angle that MakeScene uses when it has neither a base nor an angle.
  m.attr("default_angle") = std::numbers::pi / 2;

  m.def(
      "step",
      [](double alpha, const TPoints& points) {
        // Two numbers per point keep the input's shape. The map's result is rounded to double only
        // when it is stored.
        return MapPoints(alpha, points, 2, [](const Analysis::TMap& map, Analysis::TPoint p, double* out) {
          const Analysis::TPoint q = map.Step(p);
          out[0] = double(q.X);
          out[1] = double(q.Y);
        });
      },
      py::arg("angle"), py::arg("points"));
  m.def(
      "inverse",
      [](double alpha, const TPoints& points) {
        return MapPoints(alpha, points, 2, [](const Analysis::TMap& map, Analysis::TPoint p, double* out) {
          const Analysis::TPoint q = map.Inverse(p);
          out[0] = double(q.X);
          out[1] = double(q.Y);
        });
      },
      py::arg("angle"), py::arg("points"));
  m.def(
      "jacobian",
      [](double alpha, const TPoints& points) {
        return MapPoints(alpha, points, 4, [](const Analysis::TMap& map, Analysis::TPoint p, double* out) {
          const Analysis::TMatrix2 j = map.Jacobian(p);
          // The entries are stored row by row, so for each point A, B, C, D become [0, 0], [0, 1],
          // [1, 0] and [1, 1] of its matrix.
          out[0] = double(j.A);
          out[1] = double(j.B);
          out[2] = double(j.C);
          out[3] = double(j.D);
        });
      },
      py::arg("angle"), py::arg("points"));

  // The start and its images as the window's orbits step (rounded to double at every step),
  // ending at the last image before an escape.
  m.def(
      "orbit",
      [](double alpha, double x, double y, long n) {
        // Sine and cosine are computed once and passed to every step. The process-wide angle is
        // not involved, so this needs no gAngleLock.
        const HenonKernel::TSinCos sc = HenonKernel::SinCosOf(alpha);
        std::vector<double> points;
        {
          py::gil_scoped_release released;
          // Room for the start and n images, two numbers each: n = 3 reserves 8 doubles. The
          // pushes below then never reallocate. n must not be negative, since it is converted to
          // an unsigned size.
          points.reserve(std::size_t(n + 1) * 2);
          TMapPoint p{x, y};
          points.push_back(p.X);
          points.push_back(p.Y);
          for (long k = 0; k < n; ++k) {
            p = HenonKernel::Step(p, sc.Sin, sc.Cos);
            // An escaped step returns the marker in both coordinates. The test comes before the
            // point is stored, so the marker itself never appears in the result.
            if (p.X == HenonEscapeMarker && p.Y == HenonEscapeMarker) break;
            points.push_back(p.X);
            points.push_back(p.Y);
          }
          // An early escape leaves most of the reserved room unused, and the array would keep it
          // for as long as it lives.
          points.shrink_to_fit();
        }
        // The array has between 1 and n + 1 rows, as the start is stored even when its first image
        // escapes.
        const py::ssize_t k = py::ssize_t(points.size() / 2);
        return Give(std::move(points), {k, 2});
      },
      py::arg("angle"), py::arg("x"), py::arg("y"), py::arg("n"));

  m.def(
      "fixed_points",
      [](double alpha) { return OrbitList(Analysis::FixedPoints(Analysis::TMap(alpha))); },
      py::arg("angle"));

  m.def(
      "periodic_orbits",
      [](double alpha, int pmin, int pmax, const std::array<double, 4>& window, int threads,
         const py::object& progress) {
        Analysis::TOrbitSearch search;
        search.PeriodMin = pmin;
        search.PeriodMax = pmax;
        const std::array<TKvR, 4> edges = ViewOf(window);
        search.XMin = edges[0];
        search.XMax = edges[1];
        search.YMin = edges[2];
        search.YMax = edges[3];
        search.Threads = threads;
        Analysis::TOrbitSearchResult result;
        RunReleased(
            [&](const std::atomic<bool>& stop, TCallProgress& p) {
              // The worker assigns the result and the calling thread reads it after RunReleased
              // returns. The Python tuples are built only then, with the GIL held.
              result = Analysis::FindSymmetricOrbits(Analysis::TMap(alpha), search, &stop,
                                                     [&p](int done, int all) {
                                                       p.All = all;
                                                       p.Done = done;
                                                     });
            },
            progress);
        return OrbitList(result.Orbits);
      },
      py::arg("angle"), py::arg("period_min"), py::arg("period_max"), py::arg("window"),
      py::arg("threads"), py::arg("progress"));

  // The branches of `quadrelle continue`: [(period, curve, (angle, residue, s, x, y) arrays,
  // kinds, [(event, angle, s, residue)])].
  m.def(
      "continue_orbits",
      [](int pmin, int pmax, double from, double to, const std::optional<std::array<double, 2>>& line,
         const std::array<double, 4>& window, int threads, const py::object& progress) {
        Analysis::TContinuationRequest request;
        request.PeriodMin = pmin;
        request.PeriodMax = pmax;
        request.AngleFrom = from;
        request.AngleTo = to;
        // Without a line the request's Line stays unset, which leaves the range to ContinueOrbits.
        if (line) request.Line = std::make_pair<TKvR, TKvR>((*line)[0], (*line)[1]);
        const std::array<TKvR, 4> edges = ViewOf(window);
        request.XMin = edges[0];
        request.XMax = edges[1];
        request.YMin = edges[2];
        request.YMax = edges[3];
        request.Threads = threads;
        Analysis::TContinuationResult result;
        RunReleased(
            [&](const std::atomic<bool>& stop, TCallProgress& p) {
              result = Analysis::ContinueOrbits(request, &stop, [&p](int done, int all) {
                p.All = all;
                p.Done = done;
              });
            },
            progress);
        py::list branches;
        for (const Analysis::TBranch& branch : result.Branches) {
          const std::size_t n = branch.Steps.size();
          // The five arrays and the list of kinds share one index: entry k of each belongs to step
          // k of the branch.
          std::vector<double> angle(n), residue(n), s(n), x(n), y(n);
          py::list kinds;
          for (std::size_t k = 0; k < n; ++k) {
            const Analysis::TBranchStep& step = branch.Steps[k];
            angle[k] = step.Angle;
            residue[k] = double(step.Residue);
            s[k] = double(step.S);
            x[k] = double(step.Point.X);
            y[k] = double(step.Point.Y);
            kinds.append(Analysis::KindName(step.Kind));
          }
          // Events carry an angle, s and residue of their own instead of an index into the steps,
          // so this list has its own length.
          py::list events;
          for (const Analysis::TBranchEventAt& event : branch.Events)
            events.append(py::make_tuple(Analysis::EventName(event.Event), event.Angle,
                                         double(event.S), double(event.Residue)));
          const py::ssize_t size = py::ssize_t(n);
          branches.append(py::make_tuple(
              branch.Period, Analysis::CurveName(branch.Curve),
              py::make_tuple(Give(std::move(angle), {size}), Give(std::move(residue), {size}),
                             Give(std::move(s), {size}), Give(std::move(x), {size}),
                             Give(std::move(y), {size})),
              kinds, events));
        }
        return branches;
      },
      py::arg("period_min"), py::arg("period_max"), py::arg("angle_from"), py::arg("angle_to"),
      py::arg("line"), py::arg("window"), py::arg("threads"), py::arg("progress"));

  m.def(
      "find_orbit",
      [](double alpha, double x, double y, int period) {
        Analysis::TNewtonResult found;
        {
          // Here the GIL is simply released on the calling thread, without RunReleased, so this
          // call reports no progress and runs no signal handlers until it ends.
          py::gil_scoped_release released;
          found = Analysis::FindOrbitNear(Analysis::TMap(alpha), {x, y}, period);
        }
        // By now the GIL is held again, which OrbitTuple needs. A failed search gives its reason
        // as the text of the ValueError.
        if (!found.Ok) throw py::value_error(found.Reason);
        return OrbitTuple(found.Orbit);
      },
      py::arg("angle"), py::arg("x"), py::arg("y"), py::arg("period"));

  // The branches as `quadrelle manifold` names and prints them: [(name, (n, 2) array)].
  m.def(
      "manifold",
      [](double alpha, bool atH, double x, double y, int period, double arc, bool unstable,
         bool stable, int threads, const py::object& progress) {
        const Analysis::TMap map(alpha);
        Analysis::TPeriodicOrbit orbit;
        std::string why;
        // The orbit is settled before the thread starts, so a bad choice is refused at once with
        // its own reason. GrowManifolds can still fail later and is checked separately.
        if (!ChooseManifoldOrbit(map, atH, x, y, period, orbit, why)) throw py::value_error(why);
        Analysis::TManifoldRequest request;
        request.Params.ArcLength = arc;
        request.Unstable = unstable;
        request.Stable = stable;
        request.Threads = threads;
        Analysis::TManifoldResult result;
        // The progress argument is left unused, so its numbers never change and the callback is
        // not called. RunReleased still makes the computation interruptible.
        RunReleased(
            [&](const std::atomic<bool>& stop, TCallProgress&) {
              result = Analysis::GrowManifolds(map, orbit, request, &stop);
            },
            progress);
        if (!result.Ok) throw py::value_error(result.Reason);
        py::list branches;
        for (Analysis::TManifoldBranch& branch : result.Branches) {
          // The name is the kind, then the side, then the orbit's point if there are several. On
          // an orbit of period 3, the positive side at point 2 gets the kind's name followed by
          // "+/2".
          std::string name = Analysis::ManifoldKindName(branch.Kind);
          name += branch.Side > 0 ? '+' : '-';
          if (orbit.Period > 1) name += "/" + std::to_string(branch.OrbitPoint);
          std::vector<double> points(branch.Points.size() * 2);
          // The points are copied as raw pairs of doubles, which is valid only while TCurvePoint
          // is exactly two of them. The assertion below stops the build if that changes.
          std::memcpy(points.data(), branch.Points.data(), points.size() * sizeof(double));
          static_assert(sizeof(Analysis::TCurvePoint) == 2 * sizeof(double));
          // Releases the branch's own points right after the copy, so that two copies exist for
          // only one branch at a time.
          branch.Points = {};
          const py::ssize_t n = py::ssize_t(points.size() / 2);
          branches.append(py::make_tuple(name, Give(std::move(points), {n, 2})));
        }
        return branches;
      },
      py::arg("angle"), py::arg("at_h"), py::arg("x"), py::arg("y"), py::arg("period"),
      py::arg("arc"), py::arg("unstable"), py::arg("stable"), py::arg("threads"),
      py::arg("progress"));

  // Python sees a scene mostly through read-only properties, and make_scene derives a changed one
  // from a base. Only the two symmetry switches can be set in place.
  py::class_<TScene>(m, "Scene")
      .def(py::init<>())
      .def(py::self == py::self)
      .def("copy", [](const TScene& s) { return s; })
      // The scene without what is drawn over the picture (periodic orbits, manifolds, symmetry
      // curves), for drawing those as vector graphics.
      .def("without_overlays",
           [](const TScene& s) {
             // The work is done on a copy, so the caller's scene keeps its overlays. The symmetry
             // line, the picked orbits and the indicator map are left as they are.
             TScene bare = s;
             bare.Periodic.reset();
             bare.NewtonOrbits.clear();
             bare.Manifolds.reset();
             bare.SymmetryCurves = false;
             return bare;
           })
      .def_property_readonly("angle", [](const TScene& s) { return s.Angle; })
      .def_property_readonly("length", [](const TScene& s) { return s.DetailedLength(); })
      .def_property_readonly("view", [](const TScene& s) { return ViewTuple(s.View); })
      .def_property_readonly("size", [](const TScene& s) {
        // Width comes first here, while the arrays of pictures and fields have the height first.
        return py::make_tuple(s.PlotWidth, s.PlotHeight);
      })
      .def_property_readonly("seed", [](const TScene& s) { return s.Seed; })
      .def_property_readonly("density_shading", [](const TScene& s) { return s.DensityShading; })
      .def_property_readonly("colour_by", [](const TScene& s) -> py::object {
        if (!s.ColourBy) return py::none();
        return py::str(Analysis::IndicatorName(*s.ColourBy));
      })
      .def_property_readonly("field", [](const TScene& s) -> py::object {
        if (!s.IndicatorMap) return py::none();
        return py::str(Analysis::IndicatorName(s.IndicatorMap->Indicator));
      })
      .def_property_readonly("steps", [](const TScene& s) -> py::object {
        // The map's step count takes precedence when a scene has both a map and colouring by an
        // indicator. A scene with neither has no steps to report.
        if (s.IndicatorMap) return py::int_(s.IndicatorMap->Steps);
        if (s.ColourBy) return py::int_(ColourBySteps(s));
        return py::none();
      })
      .def_property_readonly("periodic", [](const TScene& s) -> py::object {
        if (!s.Periodic) return py::none();
        return py::make_tuple(s.Periodic->PeriodMin, s.Periodic->PeriodMax);
      })
      .def_property_readonly("periodic_window", [](const TScene& s) -> py::object {
        if (!s.Periodic) return py::none();
        return ViewTuple(s.Periodic->Window);
      })
      .def_property_readonly("manifolds", [](const TScene& s) -> py::object {
        if (!s.Manifolds) return py::none();
        return py::float_(s.Manifolds->Arc);
      })
      .def_property_readonly("newton_orbits", [](const TScene& s) {
        // The list is built anew at each access, so changing it in Python does not change the
        // scene.
        py::list list;
        for (const TSceneNewtonOrbit& o : s.NewtonOrbits)
          list.append(py::make_tuple(o.X, o.Y, o.Period));
        return list;
      })
      .def_property_readonly("picked_orbits", [](const TScene& s) {
        py::list list;
        for (const TSceneOrbit& o : s.Orbits) list.append(py::make_tuple(o.X, o.Y, o.Length));
        return list;
      })
      .def_property(
          "symmetry_line", [](const TScene& s) { return s.SymmetryLine; },
          [](TScene& s, bool on) { s.SymmetryLine = on; })
      .def_property(
          "symmetry_curves", [](const TScene& s) { return s.SymmetryCurves; },
          [](TScene& s, bool on) { s.SymmetryCurves = on; })
      .def("to_json", [](const TScene& s) { return SessionToJson(s).toStdString(); })
      .def_static("from_json", [](const std::string& text) {
        // The scene is filled in place and returned only if the reader reports no error, so Python
        // never gets a half-read one.
        TScene s;
        const QString error = SessionFromJson(QByteArray::fromStdString(text), s);
        if (!error.isEmpty()) throw py::value_error(error.toStdString());
        return s;
      });

  m.def(
      "make_scene",
      [](const TScene* base, std::optional<double> angle, std::optional<std::uint32_t> seed,
         std::optional<std::array<int, 2>> size, std::optional<std::array<double, 4>> view,
         std::optional<int> length, std::optional<bool> density, std::optional<std::string> field,
         std::optional<std::string> colourBy, std::optional<int> steps,
         std::optional<double> manifolds, std::optional<std::array<int, 2>> periodic) {
        // A base of None arrives as a null pointer, which makes MakeScene start from the defaults.
        // A given base is only read, and the result is a new scene.
        return MakeScene(base, angle, seed, size, view, length, density, field, colourBy, steps,
                         manifolds, periodic);
      },
      py::arg("base").none(true), py::arg("angle"), py::arg("seed"), py::arg("size"),
      py::arg("view"), py::arg("length"), py::arg("density"), py::arg("field"),
      py::arg("colour_by"), py::arg("steps"), py::arg("manifolds"), py::arg("periodic"));

  m.def(
      "load_scene",
      [](const std::string& path) {
        TScene s;
        const QString name = QFile::decodeName(path.c_str());
        QString error = ReadSessionFile(name, s);
        if (error.isEmpty()) {
          // A file can be read correctly and still hold a scene that is refused for showing. That
          // second message gets the file's name put in front here, while an error from reading is
          // passed on as it is.
          error = SessionShowRefusal(s);
          if (!error.isEmpty()) error = name + QStringLiteral(": ") + error;
        }
        if (!error.isEmpty()) throw py::value_error(error.toStdString());
        return s;
      },
      py::arg("path"));
  m.def(
      "save_scene",
      [](const TScene& s, const std::string& path) {
        const QString error = WriteSessionFile(QFile::decodeName(path.c_str()), s);
        // A failed write raises RuntimeError, unlike the ValueError for a file that cannot be
        // loaded, since here the arguments are not what is wrong.
        if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
      },
      py::arg("scene"), py::arg("path"));

  // From here on named functions are bound directly. They are entered with the GIL held and
  // release it themselves inside RunReleased.
  m.def("render_scene", &RenderScene, py::arg("scene"), py::arg("axes"), py::arg("threads"),
        py::arg("progress"));
  m.def("field_values", &FieldOfScene, py::arg("scene"), py::arg("threads"),
        py::arg("progress"));
  m.def("chart_values", &ChartValues, py::arg("indicator"), py::arg("a0"), py::arg("a1"),
        py::arg("s0"), py::arg("s1"), py::arg("width"), py::arg("height"), py::arg("steps"),
        py::arg("threads"), py::arg("progress"));
  // none(true) states that the view may be None, which BoundedAreas takes as the fitted default
  // view.
  m.def("bounded_areas", &BoundedAreas, py::arg("angles"), py::arg("steps"),
        py::arg("view").none(true), py::arg("width"), py::arg("height"), py::arg("threads"),
        py::arg("progress"));
  m.def("grid_orbits", &GridOrbits, py::arg("scene"), py::arg("threads"), py::arg("progress"));
}
