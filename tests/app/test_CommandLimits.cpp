// The commands run as processes against their limits: work beyond a limit of SceneLimits is
// refused before it starts, with one line naming the limit; a stop signal ends every long
// command within moments, status 130, with no temporary file and every output whole or
// untouched.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include "HenonMap.h"
#include "KvStruct.h"
#include "NpzArchive.h"
#include "RunProgram.h"
#include "Scene.h"
#include "SceneLayers.h"
#include "SceneLimits.h"
#include "SceneRender.h"
#include "SessionFile.h"
#include "Workers.h"

namespace {

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The names of the files in Directory, sorted, one string.
std::string Files(const QString& directory) {
  return QDir(directory)
      .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)
      .join(QLatin1Char(' '))
      .toStdString();
}

// A session of Count picked orbits of Length points each, started on a line near the origin.
TScene PickedSession(int Count, int Length) {
  TScene scene;
  scene.Angle = 1.3;
  scene.PlotWidth = 320;
  scene.PlotHeight = 200;
  scene.Length = 10;
  for (int k = 0; k < Count; ++k)
    scene.Orbits.push_back({0.01 + 0.5 * k / Count, 0.02, Length, TColor(0x102030 + k)});
  return scene;
}

class CommandLimits : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir.filePath(name); }
  QString Session(const TScene& scene, const QString& name) const {
    const QString path = Path(name);
    EXPECT_TRUE(WriteSessionFile(path, scene).isEmpty());
    return path;
  }
  QTemporaryDir dir;
};

// Each request beyond a limit is refused before any work: status 2, one line on standard
// error that names the limit, nothing written. (The picked orbits' case took minutes and
// gigabytes before it was checked; a picture too wide for PNG was rendered and then failed.)
TEST_F(CommandLimits, WorkBeyondALimitIsRefusedAtOnceWithOneLine) {
  const QString out = Path(QStringLiteral("out.png"));
  const QString manyPicked =
      Session(PickedSession(SceneLimits::MaxPickedOrbits, SceneLimits::MaxOrbitLength),
              QStringLiteral("many.quadrelle"));
  struct TCase {
    QStringList Arguments;
    QString Named;  // the limit the line names
  };
  const TCase cases[] = {
      {{QStringLiteral("render"), QStringLiteral("--session"), manyPicked, QStringLiteral("-o"),
        out},
       QString::number(SceneLimits::MaxPickedPoints)},
      {{QStringLiteral("render"), QStringLiteral("--length"), QStringLiteral("1"),
        QStringLiteral("--size"), QStringLiteral("1000001x1"), QStringLiteral("-o"), out},
       QString::number(SceneLimits::MaxPngSide)},
      {{QStringLiteral("render"), QStringLiteral("--size"), QStringLiteral("1x1000001"),
        QStringLiteral("--angle"), QStringLiteral("1:2:3"), QStringLiteral("-o"),
        Path(QStringLiteral("f-%02d.png"))},
       QString::number(SceneLimits::MaxPngSide)},
      {{QStringLiteral("render"), QStringLiteral("--size"), QStringLiteral("32768x32769"),
        QStringLiteral("-o"), Path(QStringLiteral("out.bmp"))},
       QStringLiteral("1 GiB")},
      {{QStringLiteral("render"), QStringLiteral("--size"), QStringLiteral("32768x32769"),
        QStringLiteral("--field"), QStringLiteral("fli"), QStringLiteral("-o"),
        Path(QStringLiteral("out.npy"))},
       QStringLiteral("1 GiB")},
      {{QStringLiteral("render"), QStringLiteral("--length"),
        QString::number(SceneLimits::MaxStreamedLength + 1), QStringLiteral("-o"), out},
       QString::number(SceneLimits::MaxStreamedLength)},
      {{QStringLiteral("render"), QStringLiteral("--field"), QStringLiteral("fli"),
        QStringLiteral("--steps"), QString::number(SceneLimits::MaxIndicatorSteps + 1),
        QStringLiteral("-o"), out},
       QString::number(SceneLimits::MaxIndicatorSteps)},
      {{QStringLiteral("render"), QStringLiteral("--periodic"),
        QStringLiteral("1:%1").arg(SceneLimits::MaxSearchPeriod + 1), QStringLiteral("-o"), out},
       QString::number(SceneLimits::MaxSearchPeriod)},
      {{QStringLiteral("render"), QStringLiteral("--manifolds"), QStringLiteral("1000.5"),
        QStringLiteral("-o"), out},
       QString::number(SceneLimits::MaxManifoldArc)},
      {{QStringLiteral("render"), QStringLiteral("--shard"),
        QStringLiteral("0/%1").arg(SceneLimits::MaxShards + 1), QStringLiteral("--seed"),
        QStringLiteral("1"), QStringLiteral("-o"), Path(QStringLiteral("p.npz"))},
       QString::number(SceneLimits::MaxShards)},
      {{QStringLiteral("render"), QStringLiteral("--threads"), QStringLiteral("1025"),
        QStringLiteral("-o"), out},
       QStringLiteral("1024")},
      {{QStringLiteral("orbits"), QStringLiteral("--period"),
        QStringLiteral("1:%1").arg(SceneLimits::MaxSearchPeriod + 1)},
       QString::number(SceneLimits::MaxSearchPeriod)},
      {{QStringLiteral("manifold"), QStringLiteral("--point"), QStringLiteral("0.1,0.2"),
        QStringLiteral("--period"), QString::number(SceneLimits::MaxNewtonPeriod + 1)},
       QString::number(SceneLimits::MaxNewtonPeriod)},
      {{QStringLiteral("manifold"), QStringLiteral("--length"), QStringLiteral("1001")},
       QString::number(SceneLimits::MaxManifoldArc)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Arguments.join(QLatin1Char(' ')).toStdString());
    QElapsedTimer clock;
    clock.start();
    const TProgramRun run = RunProgram(c.Arguments);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err.count(QLatin1Char('\n')), 1) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.startsWith(QLatin1String("quadrelle: "))) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(c.Named)) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.isEmpty());
    EXPECT_EQ(Files(dir.path()), "many.quadrelle");
  }
  // Parts that make a picture too wide for PNG: merge refuses it before drawing.
  const QString wide = Path(QStringLiteral("wide.npz"));
  ASSERT_EQ(RunProgram({QStringLiteral("render"), QStringLiteral("--shard"), QStringLiteral("0/1"),
                        QStringLiteral("--seed"), QStringLiteral("1"), QStringLiteral("--length"),
                        QStringLiteral("1"), QStringLiteral("--size"), QStringLiteral("1000001x1"),
                        QStringLiteral("-o"), wide})
                .Status,
            0);
  const TProgramRun merged = RunProgram({QStringLiteral("merge"), wide, QStringLiteral("-o"), out});
  EXPECT_EQ(merged.Status, 2);
  EXPECT_EQ(merged.Err.count(QLatin1Char('\n')), 1) << merged.Err.toStdString();
  EXPECT_TRUE(merged.Err.contains(QString::number(SceneLimits::MaxPngSide)))
      << merged.Err.toStdString();
  EXPECT_FALSE(QFile::exists(out));

  // A part whose parameters declare a picture above the picture's limit (its arrays are a few
  // bytes): refused from what it declares, before an array is read or made.
  std::string params;
  {
    TNpzReader reader(QFile::encodeName(wide).toStdString());
    params = reader.ReadBytes("params.json", 1 << 16);
  }
  const auto replace = [&](const std::string& from, const std::string& to) {
    const std::size_t at = params.find(from);
    ASSERT_NE(at, std::string::npos) << params;
    params.replace(at, from.size(), to);
  };
  replace("\"width\": 1000001", "\"width\": 40000");
  replace("\"height\": 1", "\"height\": 40000");
  const QString huge = Path(QStringLiteral("huge.npz"));
  {
    TNpzWriter writer(QFile::encodeName(huge).toStdString());
    writer.AddBytes("params.json", params);
    const std::int32_t index[4] = {-1, -1, -1, -1};
    writer.AddArray("index.npy", "<i4", 4, 2, 2, index);
    writer.Finish();
  }
  const QString bmp = Path(QStringLiteral("out.bmp"));
  const TProgramRun declared = RunProgram({QStringLiteral("merge"), huge, QStringLiteral("-o"), bmp});
  EXPECT_EQ(declared.Status, 2);
  EXPECT_EQ(declared.Err.count(QLatin1Char('\n')), 1) << declared.Err.toStdString();
  EXPECT_TRUE(declared.Err.contains(QStringLiteral("40000x40000")) &&
              declared.Err.contains(QString::number(SceneLimits::MaxPictureBytes >> 20)))
      << declared.Err.toStdString();
  EXPECT_FALSE(QFile::exists(bmp));
}

// The picked orbits' set is their union as SetUnion merges them one by one (the set's first
// points kept unique, so an orbit picked twice adds nothing there), built in one buffer; a
// raised stop flag gives none.
TEST(PickedOrbits, SetIsTheUnionOfTheOrbitsInOneBuffer) {
  SetAngle(1.3);
  std::vector<TSceneOrbit> orbits = PickedSession(6, 700).Orbits;
  orbits.push_back(orbits[0]);  // again, in another colour
  orbits.back().Colour = 0xABCDEF;
  orbits.push_back(orbits[1]);       // again, the same
  orbits.push_back({5, 5, 100, 7});  // escapes at once: no points
  TKvSet expected;
  for (const TSceneOrbit& start : orbits) {
    TKvSet orbit, merged;
    ComputeOrbit(TMapPoint{start.X, start.Y}, start.Length, int(start.Colour), orbit);
    SetUnion(expected, orbit, merged);
    expected = std::move(merged);
  }
  const std::optional<TKvSet> set = PickedOrbitsSet(orbits);
  ASSERT_TRUE(set);
  const TKvRealVectorList& got = set->RealVectors;
  ASSERT_EQ(got.size(), expected.RealVectors.size());
  for (std::size_t k = 0; k < got.size(); ++k)
    ASSERT_EQ(got.Get(k), expected.RealVectors.Get(k)) << k;

  const std::atomic<bool> stop{true};
  EXPECT_FALSE(PickedOrbitsSet(orbits, &stop));
}

// A render uses at most a thread per core, and no more threads than the memory budget holds
// buffers for. Through the program: asked for 256 threads of a 4096x4096 picture under a 2 GB
// address-space limit, it renders (each further thread took 64 MiB of buffers, 16 GiB in all,
// and the render failed for want of memory).
TEST(RenderThreads, AreCappedByTheCoresAndTheBufferBudget) {
  EXPECT_EQ(DetailedThreads(256, 1920, 1080, false), CoreCount());
  EXPECT_EQ(DetailedThreads(0, 1920, 1080, true), CoreCount());
  EXPECT_EQ(DetailedThreads(1, 1920, 1080, true), 1);
  // Buffers of 1 GiB: one thread.
  EXPECT_EQ(DetailedThreads(1024, 16384, 16384, false), 1);
  EXPECT_EQ(DetailedThreads(1024, 16384, 8192, true), 1);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#else
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("big.bmp"));
  QProcess process;
  process.setProgram(QStringLiteral("/bin/sh"));
  process.setArguments({QStringLiteral("-c"),
                        QStringLiteral("ulimit -v 2000000 && exec \"$0\" render --threads 256 "
                                       "--size 4096x4096 --length 1 --no-axes -o \"$1\""),
                        QStringLiteral(QUADRELLE_EXECUTABLE), out});
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  process.setProcessEnvironment(environment);
  process.start();
  ASSERT_TRUE(process.waitForFinished(120000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  EXPECT_TRUE(QFile::exists(out));
#endif
}

// A full disk is told as such ("No space left on device", the system's reason), whichever
// file fails, and a render whose points do not fit leaves its picture unwritten too. Needs a
// small tmpfs, mounted where the test may (as root); skipped elsewhere.
TEST_F(CommandLimits, AFullDiskIsToldAsSuch) {
  const QString full = Path(QStringLiteral("full"));
  ASSERT_TRUE(QDir().mkdir(full));
  if (QProcess::execute(QStringLiteral("mount"),
                        {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                         QStringLiteral("size=64k"), QStringLiteral("tmpfs"), full}) != 0)
    GTEST_SKIP() << "no tmpfs could be mounted";
  const QStringList small = {QStringLiteral("render"), QStringLiteral("--length"),
                             QStringLiteral("100"), QStringLiteral("--size"),
                             QStringLiteral("640x480")};
  const QString picture = Path(QStringLiteral("picture.png"));
  const QStringList cases[] = {
      small + QStringList{QStringLiteral("-o"), full + QStringLiteral("/a.png")},
      small + QStringList{QStringLiteral("-o"), full + QStringLiteral("/a.bmp")},
      small + QStringList{QStringLiteral("--shard"), QStringLiteral("0/1"),
                          QStringLiteral("--seed"), QStringLiteral("1"), QStringLiteral("-o"),
                          full + QStringLiteral("/a.npz")},
      small + QStringList{QStringLiteral("--points"), full + QStringLiteral("/p.npy"),
                          QStringLiteral("-o"), picture},
  };
  for (const QStringList& arguments : cases) {
    SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
    const TProgramRun run = RunProgram(arguments);
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(run.Err.contains(QLatin1String("No space left on device")))
        << run.Err.toStdString();
    EXPECT_EQ(run.Err.count(QLatin1Char('\n')), 1) << run.Err.toStdString();
    EXPECT_EQ(Files(full), "");
  }
  EXPECT_FALSE(QFile::exists(picture));
  QProcess::execute(QStringLiteral("umount"), {full});
}

// Every long command stopped by SIGINT about half a second in ends within moments with status
// 130, leaves no temporary file, and leaves the files it was to write as they were (a picture
// and its points alike; a part whose write was under way).
TEST_F(CommandLimits, StopSignalEndsEveryLongCommandAndLeavesTheOutputsAsTheyWere) {
  // A session whose picked orbits are at the limit of their points, over a long picture.
  TScene picked = PickedSession(100, SceneLimits::MaxOrbitLength);
  picked.Deep = TSceneDeep{SceneLimits::MaxStreamedLength, false};
  const QString session = Session(picked, QStringLiteral("picked.quadrelle"));
  // The two parts of a split for merge, large enough that reading and drawing them take a while.
  // (One part given twice would be refused, which may come before the signal.)
  const QString part = Path(QStringLiteral("part.npz"));
  const QString otherPart = Path(QStringLiteral("part-1.npz"));
  for (const auto& [shard, path] : {std::pair{QStringLiteral("0/2"), part},
                                    std::pair{QStringLiteral("1/2"), otherPart}})
    ASSERT_EQ(RunProgram({QStringLiteral("render"), QStringLiteral("--shard"), shard,
                          QStringLiteral("--seed"), QStringLiteral("3"), QStringLiteral("--length"),
                          QStringLiteral("1"), QStringLiteral("--size"),
                          QStringLiteral("6000x6000"), QStringLiteral("-o"), path})
                  .Status,
              0);
  const QString out = Path(QStringLiteral("out.png"));
  const QString points = Path(QStringLiteral("points.npy"));
  const QString newPart = Path(QStringLiteral("new.npz"));
  const QString long_ = QString::number(SceneLimits::MaxStreamedLength);
  struct TCase {
    const char* Name;
    QStringList Arguments;
    // The signal comes this long after the start: within the command's work, which for the
    // periodic search on one thread is about half a second on an idle machine.
    int SignalAfterMs = 500;
  };
  const TCase cases[] = {
      {"render, a picture",
       {QStringLiteral("render"), QStringLiteral("--length"), long_, QStringLiteral("--size"),
        QStringLiteral("320x200"), QStringLiteral("-o"), out}},
      {"render, a sweep",
       {QStringLiteral("render"), QStringLiteral("--angle"), QStringLiteral("1:2:4"),
        QStringLiteral("--length"), long_, QStringLiteral("--size"), QStringLiteral("320x200"),
        QStringLiteral("-o"), Path(QStringLiteral("frame-%d.png"))}},
      {"render, a field",
       {QStringLiteral("render"), QStringLiteral("--field"), QStringLiteral("megno"),
        QStringLiteral("--steps"), QString::number(SceneLimits::MaxIndicatorSteps),
        QStringLiteral("--size"), QStringLiteral("320x200"), QStringLiteral("-o"),
        Path(QStringLiteral("field.npy"))}},
      {"render, a session with picked orbits",
       {QStringLiteral("render"), QStringLiteral("--session"), session, QStringLiteral("-o"), out}},
      {"render, a picture and its points",
       {QStringLiteral("render"), QStringLiteral("--size"), QStringLiteral("64x64"),
        QStringLiteral("--length"), QStringLiteral("3000"), QStringLiteral("--points"), points,
        QStringLiteral("-o"), out}},
      {"render, a part",
       {QStringLiteral("render"), QStringLiteral("--shard"), QStringLiteral("1/2"),
        QStringLiteral("--seed"), QStringLiteral("1"), QStringLiteral("--length"), long_,
        QStringLiteral("--size"), QStringLiteral("320x200"), QStringLiteral("-o"), newPart}},
      // Millions of rows, each written on its own.
      {"render, a tall picture",
       {QStringLiteral("render"), QStringLiteral("--length"), QStringLiteral("1"),
        QStringLiteral("--size"), QStringLiteral("1x4194304"), QStringLiteral("-o"),
        Path(QStringLiteral("out.bmp"))}},
      {"merge", {QStringLiteral("merge"), part, otherPart, QStringLiteral("-o"), out}},
      {"orbits",
       {QStringLiteral("orbits"), QStringLiteral("--threads"), QStringLiteral("1"),
        QStringLiteral("--period"), QStringLiteral("1:%1").arg(SceneLimits::MaxSearchPeriod)},
       200},
      {"manifold",
       {QStringLiteral("manifold"), QStringLiteral("--angle"), QStringLiteral("1.3"),
        QStringLiteral("--point"), QStringLiteral("-0.80680922324327385,0.32547056135520745"),
        QStringLiteral("--period"), QStringLiteral("6"), QStringLiteral("--length"),
        QStringLiteral("1000")}},
      {"chart",
       {QStringLiteral("chart"), QStringLiteral("--angle"), QStringLiteral("0.5:3"),
        QStringLiteral("--line"), QStringLiteral("-1:1"), QStringLiteral("--indicator"),
        QStringLiteral("megno"), QStringLiteral("--steps"),
        QString::number(SceneLimits::MaxIndicatorSteps), QStringLiteral("--size"),
        QStringLiteral("1000x500"), QStringLiteral("-o"), out}},
      {"area",
       {QStringLiteral("area"), QStringLiteral("--angle"), QStringLiteral("0.5:3:1000"),
        QStringLiteral("--steps"), QString::number(SceneLimits::MaxIndicatorSteps)}},
      {"continue",
       {QStringLiteral("continue"), QStringLiteral("--angle"), QStringLiteral("0:6"),
        QStringLiteral("--period"), QStringLiteral("1:%1").arg(SceneLimits::MaxSearchPeriod)}},
  };
  // The outputs already there, which a stopped command must leave as they are.
  for (const QString& path : {out, points, newPart}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("as it was");
  }
  const std::string before = Files(dir.path());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral(QUADRELLE_EXECUTABLE), c.Arguments);
    ASSERT_TRUE(process.waitForStarted(30000));
    std::this_thread::sleep_for(std::chrono::milliseconds(c.SignalAfterMs));
    ASSERT_EQ(process.state(), QProcess::Running) << "the job ended before the signal";
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(30000));
    // Generous: the commands look at the flag every few milliseconds.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 130) << process.readAllStandardError().toStdString();
    // A sweep's frames written before the stop are whole and stay, with the list of angles.
    for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("frame-*")}, QDir::Files))
      QFile::remove(dir.filePath(name));
    EXPECT_EQ(Files(dir.path()), before);
    for (const QString& path : {out, points, newPart})
      EXPECT_EQ(FileBytes(path), QByteArray("as it was")) << path.toStdString();
  }
}

}  // namespace
