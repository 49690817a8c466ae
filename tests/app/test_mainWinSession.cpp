// Sessions in the window: saved, reopened in a fresh window and rendered by `render --session`
// to the same bytes; damaged files refused with the window unchanged; recent sessions; the
// session given at start.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <functional>

#include "Dialogs.h"
#include "MainWindowFixture.h"
#include "OrbitInspector.h"
#include "PeriodicOrbitTable.h"
#include "ProgramOptions.h"
#include "SessionFile.h"
#include "RunProgram.h"
#include "SceneLayers.h"

namespace {

using TRun = TProgramRun;

TRun Quadrelle(const QStringList& arguments) { return RunProgram(arguments); }

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class MainWindowSession : public MainWindow {
 protected:
  void SetUp() override {
    MainWindow::SetUp();
    // The user's own settings are never touched.
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("settings"));
    SetOrbitColourSeed(4711);
  }
  void TearDown() override {
    MainWindow::TearDown();
    SetOrbitColourSeed(std::nullopt);
  }
  QString Path(const QString& name) const { return dir.filePath(name); }
  // Everything asked for has arrived: workers gone, the sets there, the overlays computed.
  void Settle() {
    ASSERT_TRUE(WaitUntil([&] {
      QCoreApplication::processEvents();
      const TManifoldState& a = probe().FManifolds;
      const TIndicatorState& ind = probe().FIndicators;
      return OrbitGenCount.load() == 0 && probe().FHaveHighRes && !a.ManifoldWorker.Running() &&
             !ind.FieldWorker.Running() && probe().FPendingFades == 0 &&
             probe().FJobBoard.Running() == 0;
    }));
    QCoreApplication::processEvents();
  }
  TRun Render(const QString& session, const QString& out, const QStringList& extra = {}) {
    return Quadrelle(QStringList{QStringLiteral("render"), QStringLiteral("--session"), session,
                                 QStringLiteral("-o"), out} +
                     extra);
  }
  QTemporaryDir dir;
};

TEST_F(MainWindowSession, SavedOpenedAndSavedAgainGivesTheSameFileAndPicture) {
  Create();
  SettleStartUp();
  w().CommitAngle(1.3);
  probe().aZoomIn->trigger();
  probe().aZoomIn->trigger();
  QCoreApplication::processEvents();
  probe().FOrbitColor = 0x00FF00;
  Settle();
  probe().aFade->trigger();
  probe().aSpecificOrbit->trigger();
  Click(QPoint(plot().width() / 2 + 40, plot().height() / 2 + 15));
  ASSERT_EQ(probe().FPickedStarts.size(), 1u);
  w().Manifolds().ShowManifoldsOfH(3, true, false);
  probe().aSymmetry->trigger();
  Settle();

  const QString first = Path(QStringLiteral("first.quadrelle"));
  ASSERT_EQ(w().Sessions().SaveSessionFile(first), QString());
  EXPECT_EQ(w().windowTitle(), QStringLiteral("first.quadrelle — Quadrelle"));
  TScene saved;
  ASSERT_EQ(ReadSessionFile(first, saved), QString());
  EXPECT_EQ(saved.Angle, 1.3);
  EXPECT_EQ(saved.Seed, 4711u);
  EXPECT_EQ(saved.Fades, 1);
  EXPECT_EQ(saved.OrbitColour, 0x00FF00u);
  ASSERT_TRUE(saved.Manifolds);
  EXPECT_FALSE(saved.Manifolds->Stable);
  EXPECT_TRUE(saved.SymmetryLine);
  const TRun renderFirst = Render(first, Path(QStringLiteral("a.png")));
  ASSERT_EQ(renderFirst.Status, 0) << renderFirst.Err.toStdString();

  // A fresh window of another seed, at another angle, opens it.
  window.reset();
  SetOrbitColourSeed(1);
  Create();
  SettleStartUp();
  const MainPicture::TView startView{plot().XMin, plot().XMax, plot().YMin, plot().YMax};
  ASSERT_EQ(w().Sessions().OpenSessionFile(first), QString());
  Settle();
  EXPECT_EQ(w().windowTitle(), QStringLiteral("first.quadrelle — Quadrelle"));
  EXPECT_EQ(GetAngle(), 1.3);
  EXPECT_EQ(OrbitColourSeed(), std::optional<std::uint32_t>(4711));
  const TVisualizationControl2D& p = plot();
  EXPECT_TRUE((MainPicture::TView{p.XMin, p.XMax, p.YMin, p.YMax} == saved.View));
  EXPECT_TRUE(probe().aBack->isEnabled());  // the view is a step of the history
  EXPECT_FALSE(probe().FOrbits.RealVectors.empty());
  EXPECT_TRUE(probe().FManifolds.ManifoldsOn);
  // The inspector shows the session's picked orbit.
  const TOrbitInspector* inspector = w().findChild<TOrbitInspector*>();
  ASSERT_TRUE(inspector && inspector->HasOrbit());
  EXPECT_EQ(inspector->Value(QStringLiteral("Start")),
            QString::number(saved.Orbits.back().X, 'g', 17) + QStringLiteral(", ") +
                QString::number(saved.Orbits.back().Y, 'g', 17));

  const QString second = Path(QStringLiteral("second.quadrelle"));
  ASSERT_EQ(w().Sessions().SaveSessionFile(second), QString());
  EXPECT_EQ(FileBytes(second), FileBytes(first));
  const TRun renderSecond = Render(second, Path(QStringLiteral("b.png")));
  ASSERT_EQ(renderSecond.Status, 0) << renderSecond.Err.toStdString();
  EXPECT_EQ(FileBytes(Path(QStringLiteral("b.png"))), FileBytes(Path(QStringLiteral("a.png"))));
  probe().aBack->trigger();
  EXPECT_TRUE((MainPicture::TView{p.XMin, p.XMax, p.YMin, p.YMax} == startView));

  // What the session adds to the picture shows: without the picked orbit, the fade and the
  // manifolds (the same session otherwise) the picture differs.
  TScene bare = saved;
  bare.Orbits.clear();
  bare.Fades = 0;
  bare.Manifolds.reset();
  const QString plain = Path(QStringLiteral("plain.quadrelle"));
  ASSERT_EQ(WriteSessionFile(plain, bare), QString());
  ASSERT_EQ(Render(plain, Path(QStringLiteral("plain.png"))).Status, 0);
  EXPECT_NE(FileBytes(Path(QStringLiteral("plain.png"))), FileBytes(Path(QStringLiteral("a.png"))));
}

TEST_F(MainWindowSession, CommandLineOptionsOverrideTheSession) {
  TScene session;
  session.Angle = 1.3;
  session.Length = 40;
  session.PlotWidth = 200;
  session.PlotHeight = 150;
  session.Seed = 99;
  session.View = {-1.0L, 1.0L, -0.75L, 0.75L};
  const QString base = Path(QStringLiteral("base.quadrelle"));
  ASSERT_EQ(WriteSessionFile(base, session), QString());
  // The session with --angle 1.1 --seed 5 is the session of that angle and seed.
  TScene changed = session;
  changed.Angle = 1.1;
  changed.Seed = 5;
  const QString other = Path(QStringLiteral("other.quadrelle"));
  ASSERT_EQ(WriteSessionFile(other, changed), QString());
  ASSERT_EQ(Render(base, Path(QStringLiteral("over.png")),
                   {QStringLiteral("--angle"), QStringLiteral("1.1"), QStringLiteral("--seed"),
                    QStringLiteral("5")})
                .Status,
            0);
  ASSERT_EQ(Render(other, Path(QStringLiteral("other.png"))).Status, 0);
  EXPECT_EQ(FileBytes(Path(QStringLiteral("over.png"))),
            FileBytes(Path(QStringLiteral("other.png"))));
  // The session's values are those of the plain command with the same options.
  const TRun plainRun =
      Quadrelle({QStringLiteral("render"), QStringLiteral("--angle"), QStringLiteral("1.3"),
                 QStringLiteral("--length"), QStringLiteral("40"), QStringLiteral("--size"),
                 QStringLiteral("200x150"), QStringLiteral("--seed"), QStringLiteral("99"),
                 QStringLiteral("--view"), QStringLiteral("-1,1,-0.75,0.75"), QStringLiteral("-o"),
                 Path(QStringLiteral("plain.png"))});
  ASSERT_EQ(plainRun.Status, 0) << plainRun.Err.toStdString();
  ASSERT_EQ(Render(base, Path(QStringLiteral("base.png"))).Status, 0);
  EXPECT_EQ(FileBytes(Path(QStringLiteral("base.png"))),
            FileBytes(Path(QStringLiteral("plain.png"))));
  // A refused session: one line naming the field, nothing written.
  WriteBytes(Path(QStringLiteral("bad.quadrelle")),
             FileBytes(base).replace("\"fades\": 0", "\"fades\": -1"));
  const TRun bad = Render(Path(QStringLiteral("bad.quadrelle")), Path(QStringLiteral("bad.png")));
  EXPECT_EQ(bad.Status, 1);
  EXPECT_TRUE(bad.Err.contains(QStringLiteral("fades: ")) && bad.Err.count('\n') == 1)
      << bad.Err.toStdString();
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("bad.png"))));
}

// render --points writes the set as the session draws it, faded colours included; a points file
// that cannot be written is told before anything is computed or written.
TEST_F(MainWindowSession, PointsOfASessionCarryItsFadesAndAnUnwritableFileIsToldFirst) {
  TScene session;
  session.Angle = 1.3;
  session.Length = 30;
  session.PlotWidth = 120;
  session.PlotHeight = 90;
  session.Seed = 7;
  session.View = {-1.0L, 1.0L, -0.75L, 0.75L};
  const auto colours = [&](int fades) {
    session.Fades = fades;
    const QString file = Path(QStringLiteral("f%1.quadrelle").arg(fades));
    EXPECT_EQ(WriteSessionFile(file, session), QString());
    const QString points = Path(QStringLiteral("f%1.csv").arg(fades));
    const TRun run = Render(file, Path(QStringLiteral("f%1.png").arg(fades)),
                            {QStringLiteral("--points"), points});
    EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
    QList<quint32> result;
    const QList<QByteArray> lines = FileBytes(points).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i)
      if (!lines[i].isEmpty()) result << lines[i].split(',').at(2).toUInt(nullptr, 0);
    return result;
  };
  const QList<quint32> plain = colours(0), faded = colours(1);
  ASSERT_EQ(plain.size(), faded.size());
  ASSERT_FALSE(plain.isEmpty());
  for (qsizetype i = 0; i < plain.size(); ++i) ASSERT_EQ(faded[i], (plain[i] >> 1) & 0x7F7F7Fu);

  const TRun refused =
      Render(Path(QStringLiteral("f0.quadrelle")), Path(QStringLiteral("never.png")),
             {QStringLiteral("--points"), Path(QStringLiteral("no/such/folder/p.npy"))});
  EXPECT_EQ(refused.Status, 1);
  EXPECT_TRUE(refused.Err.contains(QStringLiteral("p.npy"))) << refused.Err.toStdString();
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("never.png"))));
}

// A plot larger than the screen is not forced on the window: it keeps a size the screen holds,
// and the session's view is shown.
TEST_F(MainWindowSession, APlotLargerThanTheScreenLeavesTheWindowsSize) {
  Create();
  SettleStartUp();
  TScene session = w().CurrentSession();
  const QSize room = w().screen()->availableGeometry().size();
  session.PlotWidth = room.width() * 3;
  session.PlotHeight = room.height() * 3;
  session.View = {-0.5L, 0.5L, -0.25L, 0.25L};
  const QSize before = w().size();
  const QString file = Path(QStringLiteral("huge.quadrelle"));
  ASSERT_EQ(WriteSessionFile(file, session), QString());
  ASSERT_EQ(w().Sessions().OpenSessionFile(file), QString());
  EXPECT_EQ(w().size(), before);
  EXPECT_EQ(plot().XMin, -0.5L);
  EXPECT_EQ(plot().YMax, 0.25L);
}

TEST_F(MainWindowSession, DamagedSessionsAreRefusedAndChangeNothing) {
  Create();
  SettleStartUp();
  TScene good = w().CurrentSession();
  good.Angle = 1.0;
  const QByteArray json = SessionToJson(good);
  auto edited = [&](const char* from, const char* to) {
    QByteArray bytes = json;
    EXPECT_TRUE(bytes.contains(from)) << from;
    return bytes.replace(from, to);
  };
  struct TCase {
    const char* Name;
    const char* Says;
    QByteArray Bytes;
    int Status = 1;  // of render: 1 for a file refused, 2 for a scene that cannot be shown
  };
  TScene noH = good;
  noH.Angle = 0;  // H is O at α = 0: no hyperbolic point
  noH.Manifolds = TSceneManifolds{};
  TScene noOrbit = good;  // no orbit of period 3 is found from far out
  noOrbit.Manifolds = TSceneManifolds{false, 50, 50, 3, 10, true, true};
  TScene tooManyPoints = good;  // one orbit's points above the limit of picked points
  tooManyPoints.Orbits.assign(SceneLimits::MaxPickedPoints / SceneLimits::MaxOrbitLength + 1,
                              TSceneOrbit{0.1, 0.1, SceneLimits::MaxOrbitLength, 255});
  const TCase cases[] = {
      {"bad JSON", "not a JSON file", json.left(json.size() / 2)},
      {"unknown version", "version: ", edited("\"version\": 1", "\"version\": 7")},
      {"missing field", "seed: missing", edited("\"seed\"", "\"sead\"")},
      {"mistyped field", "length: ", edited("\"length\": 20", "\"length\": \"20\"")},
      {"NaN as a string", "view.xmin: ", edited("\"xmin\": \"", "\"xmin\": \"NaN")},
      {"huge number", "angle: ", edited("\"angle\": 1", "\"angle\": 1e300")},
      {"out of range", "plot.width: ", edited("\"width\": ", "\"width\": -")},
      {"manifolds of H where there is none", "manifolds.point: ", SessionToJson(noH), 2},
      {"manifolds of a point without an orbit", "manifolds.point: no orbit of period 3",
       SessionToJson(noOrbit), 2},
      {"a key given twice", "JSON: duplicate key \"seed\"", edited("\"seed\"", "\"seed\": 1, \"seed\"")},
      {"picked orbits above the limit", "the picked orbits hold", SessionToJson(tooManyPoints), 2},
  };
  const QString title = w().windowTitle();
  const TScene before = w().CurrentSession();
  auto unchanged = [&] {
    EXPECT_EQ(w().windowTitle(), title);
    const TScene now = w().CurrentSession();
    EXPECT_TRUE(now == before);
    EXPECT_EQ(now.View, before.View);
    EXPECT_EQ(now.Angle, before.Angle);
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString file = Path(QString::fromLatin1(c.Name) + QStringLiteral(".quadrelle"));
    WriteBytes(file, c.Bytes);
    const QString error = w().Sessions().OpenSessionFile(file);
    EXPECT_TRUE(error.startsWith(QDir::toNativeSeparators(file) + QStringLiteral(": ")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromLatin1(c.Says))) << error.toStdString();
    unchanged();
    // render refuses it alike, writing nothing.
    const QString out = Path(QStringLiteral("refused.png"));
    const TRun run = Render(file, out);
    EXPECT_EQ(run.Status, c.Status);
    EXPECT_TRUE(run.Err.contains(QString::fromLatin1(c.Says))) << run.Err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
  }
  // Files that cannot be sessions at all.
  WriteBytes(Path(QStringLiteral("big.quadrelle")), QByteArray(SceneLimits::MaxSessionFileBytes + 10, '{'));
  QDir(dir.path()).mkdir(QStringLiteral("folder.quadrelle"));
  for (const char* name : {"big.quadrelle", "folder.quadrelle", "absent.quadrelle"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(w().Sessions().OpenSessionFile(Path(QString::fromLatin1(name))).isEmpty());
    unchanged();
  }
  EXPECT_TRUE(w().Sessions().RecentSessions().isEmpty());  // none of them was opened
}

TEST_F(MainWindowSession, RecentSessionsKeepTheLastEightAndDropFilesThatNoLongerOpen) {
  Create();
  SettleStartUp();
  QStringList files;
  for (int k = 0; k < 10; ++k) {
    files << QFileInfo(Path(QStringLiteral("s%1.quadrelle").arg(k))).absoluteFilePath();
    ASSERT_EQ(w().Sessions().SaveSessionFile(files.last()), QString());
  }
  // Opening one again brings it to the front.
  ASSERT_EQ(w().Sessions().OpenSessionFile(files[4]), QString());
  QStringList expected{files[4], files[9], files[8], files[7],
                       files[6], files[5], files[3], files[2]};
  EXPECT_EQ(w().Sessions().RecentSessions(), expected);
  QList<QAction*> items = probe().FRecentSessionsMenu->actions();
  ASSERT_EQ(items.size(), 8);
  EXPECT_EQ(items[0]->data().toString(), files[4]);
  // Kept across windows (the settings).
  window.reset();
  Create();
  SettleStartUp();
  EXPECT_EQ(w().Sessions().RecentSessions(), expected);

  // A file gone: reported and removed from the list; the window unchanged.
  ASSERT_TRUE(QFile::remove(files[9]));
  const QString title = w().windowTitle();
  QString message;
  AnswerMessageBox(&message);
  probe().FRecentSessionsMenu->actions()[1]->trigger();
  EXPECT_TRUE(message.contains(QDir::toNativeSeparators(files[9]))) << message.toStdString();
  expected.removeAll(files[9]);
  EXPECT_EQ(w().Sessions().RecentSessions(), expected);
  EXPECT_EQ(probe().FRecentSessionsMenu->actions().size(), 7);
  EXPECT_EQ(w().windowTitle(), title);
}

TEST_F(MainWindowSession, SaveDialogAddsTheSuffixAndErrorsKeepTheProgramsCaption) {
  Create();
  SettleStartUp();
  QStringList filters;
  AnswerFileDialog(Path(QStringLiteral("place")), QString(), &filters);
  probe().aSaveSession->trigger();
  EXPECT_EQ(filters.first(), QStringLiteral("Quadrelle session (*.quadrelle)"));
  EXPECT_TRUE(QFile::exists(Path(QStringLiteral("place.quadrelle"))));
  EXPECT_EQ(w().windowTitle(), QStringLiteral("place.quadrelle — Quadrelle"));
  // The window's boxes keep the program's name, not the session's.
  QString boxCaption;
  AnswerModalIf(IsInputBox, [&](QWidget* box) {
    boxCaption = box->windowTitle();
    box->findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
  });
  probe().aAngle->trigger();
  EXPECT_EQ(boxCaption, QStringLiteral("Quadrelle"));

  // A refused file opened by the dialog: an error box with the program's name as caption.
  WriteBytes(Path(QStringLiteral("broken.quadrelle")), "{}");
  QString caption, text;
  AnswerFileDialog(Path(QStringLiteral("broken.quadrelle")));
  AnswerModalIf(IsMessageBox, [&](QWidget* box) {
    caption = box->windowTitle();
    text = static_cast<QMessageBox*>(box)->text();
    static_cast<QMessageBox*>(box)->buttons().first()->click();
  });
  probe().aOpenSession->trigger();
  EXPECT_EQ(caption, QStringLiteral("Quadrelle"));
  EXPECT_TRUE(text.contains(QStringLiteral("format: missing"))) << text.toStdString();
  EXPECT_EQ(w().windowTitle(), QStringLiteral("place.quadrelle — Quadrelle"));
}

// A session's picked orbits and Newton orbits are computed on a thread of the window's board:
// the event loop keeps running while they are, and what arrives is taken only while the scene
// it was computed for is still the window's.
TEST_F(MainWindowSession, ASessionsOrbitsAreComputedOffTheEventLoopForTheSceneShown) {
  Create();
  SettleStartUp();
  TScene big = w().CurrentSession();
  big.Orbits.assign(20, TSceneOrbit{0.05, 0.02, 100000, 0x0000FF});  // 2 M points, bounded
  big.NewtonOrbits = {TSceneNewtonOrbit{0.01, -0.01, 1}};            // O
  const QString bigFile = Path(QStringLiteral("big.quadrelle"));
  ASSERT_EQ(WriteSessionFile(bigFile, big), QString());
  TScene small = big;
  small.Orbits.assign(1, TSceneOrbit{0.1, 0.0, 50, 0x00FF00});
  small.NewtonOrbits.clear();
  const QString smallFile = Path(QStringLiteral("small.quadrelle"));
  ASSERT_EQ(WriteSessionFile(smallFile, small), QString());

  ASSERT_EQ(w().Sessions().OpenSessionFile(bigFile), QString());
  // The scene holds the orbits at once; their points come through the event loop.
  EXPECT_EQ(w().CurrentSession().Orbits.size(), 20u);
  EXPECT_EQ(w().CurrentSession().NewtonOrbits.size(), 1u);
  EXPECT_TRUE(probe().FOrbits.RealVectors.empty());
  EXPECT_TRUE(probe().FSceneOrbitsJob.Running());
  EXPECT_GE(probe().FJobBoard.Running(), 1);
  // A timer of the event loop fires while the orbits are computed.
  int ticksWhileComputing = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (probe().FOrbits.RealVectors.empty()) ++ticksWhileComputing;
  });
  timer.start(0);
  ASSERT_TRUE(BoardIdle());
  timer.stop();
  EXPECT_GT(ticksWhileComputing, 0);
  // The points render draws for the same orbits.
  const std::optional<TKvSet> expected = PickedOrbitsSet(big.Orbits);
  ASSERT_TRUE(expected);
  EXPECT_EQ(probe().FOrbits.RealVectors.size(), expected->RealVectors.size());
  ASSERT_EQ(probe().FOrbitTable->Orbits().size(), 1u);
  EXPECT_EQ(probe().FOrbitTable->Orbits()[0].Period, 1);

  // A new angle, a newer session and Abort each win over the computation under way.
  struct TCase {
    const char* Name;
    std::function<void()> After;
    std::size_t Picked;  // picked orbits' points shown once the board is idle
    std::size_t Table;   // orbits in the periodic orbits' table
    std::size_t Starts;  // picked orbits the scene holds
  };
  const std::vector<TCase> cases = {
      {"angle", [&] { w().CommitAngle(1.0); }, 0, 0, 0},
      {"newer session", [&] { ASSERT_EQ(w().Sessions().OpenSessionFile(smallFile), QString()); },
       50, 0, 1},
      {"abort", [&] { probe().aAbort->trigger(); }, 0, 0, 20},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_EQ(w().Sessions().OpenSessionFile(bigFile), QString());
    ASSERT_TRUE(probe().FSceneOrbitsJob.Running());
    c.After();
    ASSERT_TRUE(BoardIdle());
    EXPECT_EQ(probe().FOrbits.RealVectors.size(), c.Picked);
    EXPECT_EQ(probe().FOrbitTable->Orbits().size(), c.Table);
    EXPECT_EQ(w().CurrentSession().Orbits.size(), c.Starts);
  }
}

TEST_F(MainWindowSession, SessionGivenAtStartIsOpenedOrReported) {
  const TProgramArguments arguments =
      ParseProgramArguments({QStringLiteral("quadrelle"), QStringLiteral("my.quadrelle")});
  EXPECT_TRUE(arguments.Error.isEmpty()) << arguments.Error.toStdString();
  EXPECT_FALSE(arguments.Options.Render);
  EXPECT_EQ(arguments.Options.SessionFile, QStringLiteral("my.quadrelle"));
  EXPECT_FALSE(ParseProgramArguments({QStringLiteral("quadrelle"), QStringLiteral("my.txt")})
                   .Error.isEmpty());
  EXPECT_FALSE(ParseProgramArguments({QStringLiteral("quadrelle"), QStringLiteral("orbits"),
                                      QStringLiteral("--session"), QStringLiteral("a.quadrelle")})
                   .Error.isEmpty());

  // The program started with a refused session says why on standard error and keeps running
  // with its default window.
  TScene session;
  QByteArray bytes = SessionToJson(session).replace("\"xmin\": \"", "\"xmin\": \"x");
  WriteBytes(Path(QStringLiteral("bad.quadrelle")), bytes);
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("config")));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(QUADRELLE_EXECUTABLE),
                {QStringLiteral("--length"), QStringLiteral("20"), Path("bad.quadrelle")});
  QByteArray err;
  ASSERT_TRUE(WaitUntil(
      [&] {
        process.waitForReadyRead(50);
        err += process.readAllStandardError();
        return err.contains("quadrelle: ");
      },
      std::chrono::seconds(60)));
  EXPECT_TRUE(err.contains("view.xmin: ")) << err.toStdString();
  EXPECT_EQ(process.state(), QProcess::Running);
  process.kill();
  process.waitForFinished();

  // A good one is opened as the program opens it, right after the window is shown: the
  // start-up resize leaves its view alone.
  session.Angle = 1.25;
  session.Length = kTestHighResLen;
  session.View = {-0.3L, 0.2L, -0.1L / 3, 0.2L};
  session.PlotWidth = 800;  // the window is resized to the session's plot
  session.PlotHeight = 500;
  ASSERT_EQ(WriteSessionFile(Path(QStringLiteral("good.quadrelle")), session), QString());
  Create();
  w().Sessions().OpenSessionAtStart(Path(QStringLiteral("good.quadrelle")));
  EXPECT_EQ(w().windowTitle(), QStringLiteral("good.quadrelle — Quadrelle"));
  EXPECT_EQ(GetAngle(), 1.25);
  Settle();
  w().EndMoveTimer();
  QCoreApplication::processEvents();
  EXPECT_TRUE(w().CurrentSession().View == session.View);
  EXPECT_EQ(QSize(plot().FrameWidth(), plot().FrameHeight()), QSize(800, 500));
}

}  // namespace
