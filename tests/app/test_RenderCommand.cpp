// `quadrelle render` run as a process, without a display: reproducible files, the window's
// pixels, sweeps, and one line and a non-zero status for every bad value.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <numbers>
#include <thread>
#include <vector>

#include "FigureRenderer.h"
#include "HenonMap.h"
#include "MainPicture.h"
#include "MainWindowProbe.h"
#include "ProgramOptions.h"
#include "OrbitGen.h"
#include "PeriodicOverlay.h"
#include "PlotMap.h"
#include "VisualizationControl2D.h"
#include "Wait.h"
#include "mainWin.h"
#include "RunProgram.h"

namespace {

// What a finished run left behind, with both streams already turned into text. Status starts at
// -1, which no test here expects, so a value that was never filled in cannot pass for a result.
struct TRun {
  int Status = -1;
  QString Err;
  QString Out;
};

// Runs the program to its end and returns its status and both output streams. The entries of
// extraEnvironment are NAME=VALUE strings. Standard output arrives as bytes and is decoded in the
// local 8-bit encoding. A test that must act on the program while it runs has to start a QProcess
// of its own.
TRun Quadrelle(const QStringList& arguments, const QStringList& extraEnvironment = {}) {
  const TProgramRun run = RunProgram(arguments, extraEnvironment);
  return {run.Status, run.Err, QString::fromLocal8Bit(run.Out)};
}

// A file that cannot be opened gives an empty array, just as an empty file does. Two missing files
// would therefore compare equal, so check the status of the runs that write them before comparing
// their bytes.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// GoogleTest builds a new fixture for each test, so each test starts with an empty directory that
// is removed with the fixture. The tests that list the whole directory and expect an exact set of
// files rely on this.
class RenderCommand : public ::testing::Test {
 protected:
  // Only joins the name to the directory; nothing is created. A name with folders in it, such as
  // all/frame-%d.png, needs its folder made first.
  QString Path(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

// A small picture of a short set: quick, and still thousands of lit pixels.
const QStringList kSmall = {QStringLiteral("render"), QStringLiteral("--size"),
                            QStringLiteral("240x160"), QStringLiteral("--length"),
                            QStringLiteral("60")};

// The first case supplies the reference, both the file's bytes and the decoded picture, and the
// later cases are compared with it. A PNG must match in both; the BMP is another encoding and can
// match only in its pixels.
TEST_F(RenderCommand, SameArgumentsAndSeedGiveTheSameFileWhateverTheThreadCount) {
  struct TCase {
    const char* Name;
    QStringList Extra;
    QStringList Environment;
  };
  // The single-threaded run comes first and so sets the reference. German writes decimals with a
  // comma, so the locale case also checks that the angle 1.3 is read with a point whatever the
  // locale, where such a locale is installed.
  const TCase cases[] = {
      {"one thread", {QStringLiteral("--threads"), QStringLiteral("1")}, {}},
      {"two threads", {QStringLiteral("--threads"), QStringLiteral("2")}, {}},
      {"five threads, German locale",
       {QStringLiteral("--threads"), QStringLiteral("5")},
       {QStringLiteral("LC_ALL=de_DE.UTF-8"), QStringLiteral("LANG=de_DE.UTF-8")}},
      {"default threads, BMP", {}, {}},
  };
  QByteArray png;
  QImage first;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The case without extra arguments is the BMP one. A new case with an empty Extra would be
    // written as BMP too and would skip the byte comparison.
    const bool bmp = c.Extra.isEmpty();
    const QString out = Path(QStringLiteral("%1.%2").arg(c.Name, bmp ? "bmp" : "png"));
    const TRun run = Quadrelle(
        kSmall +
            QStringList{QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--angle"),
                        QStringLiteral("1.3"), QStringLiteral("-o"), out} +
            c.Extra,
        c.Environment);
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
    const QImage image(out);
    ASSERT_FALSE(image.isNull());
    // Both sides are brought to one pixel format, since the formats Qt picks on loading a PNG and
    // a BMP may differ and the comparison is meant for the colours.
    if (first.isNull()) first = image.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), first);
    if (!bmp) {
      if (png.isEmpty()) png = FileBytes(out);
      EXPECT_EQ(FileBytes(out), png);  // the very same bytes
    }
  }
  // Another seed: the same lit pixels in other colours.
  const QString other = Path(QStringLiteral("other.png"));
  ASSERT_EQ(Quadrelle(kSmall + QStringList{QStringLiteral("--seed"), QStringLiteral("8"),
                                           QStringLiteral("--angle"), QStringLiteral("1.3"),
                                           QStringLiteral("-o"), other})
                .Status,
            0);
  // Only inequality is checked here, so this shows that the seed has an effect on the picture, not
  // which pixels it changes.
  EXPECT_NE(QImage(other).convertToFormat(QImage::Format_RGB32), first);
}

// Draws one picture three ways: by the program as a process, by the window's plot, and by
// TFigureRenderer inside this process. The window's bitmap is the reference for the other two.
// Angle, length, seed, view and size must stay the same in all three, or the comparison means
// nothing.
TEST_F(RenderCommand, PixelsAreThoseOfTheWindowsRenderToBitmap) {
  const int length = 60;
  const double angle = 1.1;
  const std::uint32_t seed = 12345;
  const QSize size(300, 200);
  const QString out = Path(QStringLiteral("window.png"));
  // The view's bounds are all exact binary fractions, so the numbers parsed from the text and the
  // long double literals used further down are the same to the last bit. Keep that in mind when
  // choosing another view.
  const TRun run = Quadrelle(
      {QStringLiteral("render"), QStringLiteral("--angle"), QStringLiteral("1.1"),
       QStringLiteral("--length"), QString::number(length), QStringLiteral("--seed"),
       QString::number(seed), QStringLiteral("--view"), QStringLiteral("-1.25,1.5,-0.75,1"),
       QStringLiteral("--size"), QStringLiteral("300x200"), QStringLiteral("-o"), out});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  const QImage rendered = QImage(out).convertToFormat(QImage::Format_RGB32);

  // The window is handed only the length; angle and colour seed reach it through process-wide
  // settings. They are set before it is built, so that the orbits it computes from the start
  // already use them.
  SetAngle(angle);
  SetOrbitColourSeed(seed);
  QImage expected;
  {
    // The window lives only in this block, so it is gone before the process-wide settings are
    // changed again below.
    TfrmMain window(nullptr, length);
    // Waits for the high-resolution set and for the count of running generators to fall to 0. A
    // bitmap taken earlier could lack orbits still being computed, and the comparison would then
    // depend on timing.
    ASSERT_TRUE(WaitUntil(
        [&] { return TMainWindowProbe(window).FHaveHighRes && OrbitGenCount.load() == 0; }));
    TVisualizationControl2D& plot = *TMainWindowProbe(window).VisualizationControl2D1;
    plot.SetView(-1.25L, 1.5L, -0.75L, 1.0L);
    expected = plot.RenderToBitmap(size);
  }
  SetOrbitColourSeed(std::nullopt);

  // The renderer takes its settings as values: the window's process-wide worker settings,
  // whatever they are, play no part.
  SetOrbitColourSeed(99u);
  // The process-wide values are now seed 99 and 3 threads, while the settings below say 12345 and
  // 1. If the renderer picked up the process-wide seed, its colours would differ from the window's
  // picture.
  SetOrbitGenThreads(3);
  TRenderSettings settings;
  settings.Length = length;
  settings.Seed = seed;
  settings.Threads = 1;
  settings.View = {-1.25L, 1.5L, -0.75L, 1.0L};
  settings.Size = size;
  const QImage inProcess = TFigureRenderer(settings).Render();
  // The process-wide settings are put back before the comparisons that follow, because the ASSERT
  // among them leaves the test at once and would otherwise hand these values on to the next test.
  SetOrbitGenThreads(0);
  SetOrbitColourSeed(std::nullopt);
  SetAngle(std::numbers::pi / 2);
  EXPECT_EQ(inProcess, expected);

  // Must hold before the loop, which reads the same coordinates from both pictures.
  ASSERT_EQ(rendered.size(), size);
  int lit = 0, litDiffer = 0;
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) {
      // The mask drops the alpha byte. An opaque black pixel is 0xFF000000, which is not 0 until
      // it is masked.
      const bool a = (rendered.pixel(x, y) & 0xFFFFFF) != 0;
      const bool b = (expected.pixel(x, y) & 0xFFFFFF) != 0;
      lit += a;
      litDiffer += a != b;
    }
  // Two black pictures would agree perfectly, so at least 1001 of the 60000 pixels must be lit for
  // the match to count.
  EXPECT_GT(lit, 1000);
  // Checked apart from the colours, so that a failure tells whether the orbits' points moved or
  // only their colours changed.
  EXPECT_EQ(litDiffer, 0);
  // With the same colour seed the colours agree too.
  EXPECT_EQ(rendered, expected);
}

// Both ends of the range are frames: 0.5:1.5:3 has a step of (1.5 - 0.5) / (3 - 1) = 0.5 and gives
// the angles 0.5, 1 and 1.5.
TEST_F(RenderCommand, SweepWritesNumberedFramesAtEvenlySpacedAngles) {
  const QString pattern = Path(QStringLiteral("frame-%04d.png"));
  // Frames computed at once on threads of their own, each at its angle.
  const TRun run = Quadrelle(kSmall + QStringList{QStringLiteral("--seed"), QStringLiteral("3"),
                                                  QStringLiteral("--angle=0.5:1.5:3"),
                                                  QStringLiteral("--threads"), QStringLiteral("3"),
                                                  QStringLiteral("-o"), pattern});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  // Beside them the list of their angles.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
            (QStringList{QStringLiteral("frame-0000.png"), QStringLiteral("frame-0001.png"),
                         QStringLiteral("frame-0002.png"), QStringLiteral("frame-angles.csv")}));
  // The frame column counts from 0 like the file names, without their padding, and the angles are
  // written in their short form, 1 and not 1.0.
  EXPECT_EQ(FileBytes(Path(QStringLiteral("frame-angles.csv"))),
            QByteArray("frame,angle\n0,0.5\n1,1\n2,1.5\n"));
  // Standard error is no terminal here: one line per frame.
  const QStringList lines = run.Err.trimmed().split(QLatin1Char('\n'));
  // The trim takes off the final newline, which would otherwise make split return a fourth, empty
  // entry.
  ASSERT_EQ(lines.size(), 3) << run.Err.toStdString();
  // Progress counts from 1 while the files count from 0, so the last line says 3/3 although the
  // last file is frame-0002.
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("frame 3/3 "))) << lines[2].toStdString();

  // The middle frame is the picture at angle 1 with the same colours.
  const QString single = Path(QStringLiteral("single.png"));
  // A separate run without a sweep, with the same seed and no thread count given. Its match with
  // the middle frame shows that neither a frame's place in the sweep nor the frames computed
  // beside it affect its picture.
  ASSERT_EQ(Quadrelle(kSmall + QStringList{QStringLiteral("--seed"), QStringLiteral("3"),
                                           QStringLiteral("--angle"), QStringLiteral("1"),
                                           QStringLiteral("-o"), single})
                .Status,
            0);
  EXPECT_EQ(QImage(single), QImage(Path(QStringLiteral("frame-0001.png"))));
  // A sweep that drew all its frames at angle 1 would pass the comparison above, but not this one.
  EXPECT_NE(QImage(Path(QStringLiteral("frame-0000.png"))),
            QImage(Path(QStringLiteral("frame-0001.png"))));
}

// A shard of a sweep writes its own frames, i mod N = K, as finished pictures.
TEST_F(RenderCommand, ShardOfASweepWritesEveryNthFrame) {
  // Five frames from 0.5 to 1.5 are 0.25 apart. Shard 1/2 takes the indices with i mod 2 = 1,
  // which are 1 and 3, at the angles 0.75 and 1.25.
  const QStringList sweep = kSmall + QStringList{QStringLiteral("--seed"), QStringLiteral("3"),
                                                 QStringLiteral("--angle=0.5:1.5:5")};
  // The whole sweep goes into a folder of its own. The listing below asks for files only, so it
  // sees just what the shard wrote.
  QDir(dir.path()).mkdir(QStringLiteral("all"));
  // The reference run: all five frames, from which the shard's two are compared byte for byte.
  ASSERT_EQ(
      Quadrelle(sweep + QStringList{QStringLiteral("-o"), Path(QStringLiteral("all/frame-%d.png"))})
          .Status,
      0);
  const TRun run =
      Quadrelle(sweep + QStringList{QStringLiteral("--shard"), QStringLiteral("1/2"),
                                    QStringLiteral("-o"), Path(QStringLiteral("frame-%d.png"))});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  // The angles of every frame, the same list as the whole sweep's.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
            (QStringList{QStringLiteral("frame-1.png"), QStringLiteral("frame-3.png"),
                         QStringLiteral("frame-angles.csv")}));
  EXPECT_EQ(FileBytes(Path(QStringLiteral("frame-angles.csv"))),
            FileBytes(Path(QStringLiteral("all/frame-angles.csv"))));
  // The names keep the index in the whole sweep, so the shard's frames are 1 and 3, not 0 and 1,
  // and files from several shards can share a folder without clashing.
  for (const char* name : {"frame-1.png", "frame-3.png"})
    EXPECT_EQ(FileBytes(Path(QString::fromLatin1(name))),
              FileBytes(Path(QStringLiteral("all/") + QString::fromLatin1(name))))
        << name;
}

// Runs the program once for each row and applies the same checks to all: the status, the program's
// name at the start, the expected words, a single line, and a directory still empty. Status 2 goes
// with refused arguments or parts, status 1 with a file that could not be written.
TEST_F(RenderCommand, BadValuesGiveOneLineAndANonZeroStatusAndNoFile) {
  struct TCase {
    const char* Name;
    // -o OUT is added unless the case names its own output or is the window's (it starts with
    // an option), which would refuse -o before reading the values.
    QStringList Arguments;
    const char* Message;    // a part of the line on standard error
    int Status;
  };
  const QString out = Path(QStringLiteral("out.png"));
  // None of these folders exists, so the run gets through its arguments and fails only when it
  // writes. That case uses a tiny picture because it has to be computed first or at least
  // accepted.
  const QString missingDir = Path(QStringLiteral("no/such/dir/out.png"));
  // The limits are tested one step outside: 100001 for the window, 100000001 and 1:25 for render.
  // The space that ends "from 0 to 100000 " matters, since without it the text would also match
  // render's limit of 100000000. 20000x20000 is 400 million pixels, 1.2 billion bytes even at 3
  // bytes a pixel, against the 1073741824 of 1 GiB.
  const TCase cases[] = {
      {"angle not a number", {"render", "--angle", "abc"}, "--angle: 'abc' is not a finite", 2},
      {"angle infinite", {"render", "--angle", "inf"}, "--angle: 'inf' is not a finite", 2},
      {"angle NaN", {"render", "--angle", "nan"}, "--angle: 'nan' is not a finite", 2},
      {"angle with a comma", {"render", "--angle", "1,5"}, "written with '.'", 2},
      {"sweep count zero", {"render", "--angle", "0:1:0"}, "frame count '0'", 2},
      {"sweep with a bad end", {"render", "--angle", "0:x:3"}, "is not FROM:TO:COUNT", 2},
      {"length below 0", {"render", "--length", "-1"}, "--length: '-1' is not a whole number", 2},
      {"length above the window's limit", {"--length", "100001"}, "from 0 to 100000 ", 2},
      {"length above render's limit",
       {"render", "--length", "100000001"},
       "from 0 to 100000000",
       2},
      {"size of 0", {"render", "--size", "0x100"}, "--size: '0x100' has no pixels", 2},
      {"size not WxH", {"render", "--size", "100"}, "is not WxH", 2},
      {"bitmap above 1 GiB", {"render", "--size", "20000x20000"}, "a bitmap above 1 GiB", 2},
      {"view XMIN = XMAX", {"render", "--view", "1,1,0,1"}, "XMIN must be less than XMAX", 2},
      {"view YMIN > YMAX", {"render", "--view", "0,1,2,1"}, "YMIN must be less than YMAX", 2},
      {"view of three numbers", {"render", "--view", "0,1,2"}, "is not XMIN,XMAX,YMIN,YMAX", 2},
      {"seed not a number", {"render", "--seed", "-3"}, "--seed: '-3'", 2},
      {"unknown option", {"render", "--colour", "red"}, "Unknown option 'colour'", 2},
      {"unknown command", {"draw"}, "unknown command 'draw'", 2},
      {"unknown command with an option of its own",
       {"plot", "--indicator", "rotation"},
       "unknown command 'plot'",
       2},
      {"unknown command asking for help", {"plot", "--help"}, "unknown command 'plot'", 2},
      {"shade unknown", {"render", "--shade", "log"}, "--shade: 'log' is neither", 2},
      {"shade for the window", {"--shade", "density"}, "applies only to the render", 2},
      {"shard not K/N", {"render", "--shard", "1-3"}, "--shard: '1-3' is not K/N", 2},
      {"shard K = N", {"render", "--shard", "3/3"}, "needs 0 <= K < N", 2},
      {"shard of none", {"render", "--shard", "0/0"}, "needs 0 <= K < N", 2},
      {"shard negative", {"render", "--shard", "-1/4"}, "needs 0 <= K < N", 2},
      {"shard of a picture to a PNG",
       {"render", "--seed", "1", "--shard", "0/2"},
       "must end in .npz, not",
       2},
      {"shard without a seed",
       {"render", "--shard", "0/2", "-o", Path("part.npz")},
       "need the same --seed",
       2},
      {"part file without a shard", {"render", "-o", Path("part.npz")}, "must end in .bmp", 2},
      {"merge without parts", {"merge"}, "merge needs part files", 2},
      {"merge without output", {"merge", Path("p.npz")}, "merge needs an output file", 2},
      {"merge with a render option",
       {"merge", Path("p.npz"), "--length", "5"},
       "--length does not apply to merge",
       2},
      {"merge to an unknown format",
       {"merge", Path("p.npz"), "-o", Path("x.jpg")},
       "must end in .bmp or .png",
       2},
      {"merge of a missing part", {"merge", Path("none.npz")}, "none.npz", 2},
      {"render option for the window", {"--size", "10x10"}, "applies only to the render", 2},
      {"no output", {"render", "--length", "5"}, "render needs an output file", 2},
      {"unknown format", {"render", "-o", "out.jpg"}, "must end in .bmp or .png, not", 2},
      {"sweep without a frame number", {"render", "--angle", "0:1:4"}, "needs a frame number", 2},
      {"periodic range reversed", {"render", "--periodic", "5:2"}, "--periodic: '5:2' is not", 2},
      {"periodic from 0", {"render", "--periodic", "0:3"}, "1 <= FROM <= TO <= 24", 2},
      {"periodic above the limit", {"render", "--periodic", "1:25"}, "--periodic: '1:25'", 2},
      {"periodic not N or FROM:TO", {"render", "--periodic", "8:"}, "is not N or FROM:TO", 2},
      {"periodic for the window", {"--periodic", "1:8"}, "applies only to the render", 2},
      {"periodic for a shard",
       {"render", "--seed", "1", "--shard", "0/2", "--periodic", "1:8", "-o", Path("part.npz")},
       "a shard of one picture carries no periodic orbits",
       2},
      {"file that cannot be written",
       {"render", "--length", "5", "--size", "8x8", "-o", missingDir},
       "Cannot write the file",
       1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QStringList arguments = c.Arguments;
    // The added output keeps a missing -o from being the reason for the refusal; "merge without
    // parts", for one, must fail for its parts. The two cases that are about the missing output
    // are recognised by their Name, so renaming one of them in the table means changing it here as
    // well.
    if (!arguments.contains(QStringLiteral("-o")) && !arguments.first().startsWith('-') &&
        strcmp(c.Name, "no output") != 0 && strcmp(c.Name, "merge without output") != 0)
      arguments << QStringLiteral("-o") << out;
    const TRun run = Quadrelle(arguments);
    EXPECT_EQ(run.Status, c.Status);
    EXPECT_TRUE(run.Err.startsWith(QStringLiteral("quadrelle: "))) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QString::fromUtf8(c.Message))) << run.Err.toStdString();
    // Exactly one newline means one complete line: neither a second message nor a usage text
    // follows it.
    EXPECT_EQ(run.Err.count(QLatin1Char('\n')), 1) << run.Err.toStdString();
    // Folders are listed too, so creating the missing path "no/such/dir" would count as a failure.
    // The directory is shared by all rows, so something left behind by one row also fails the rows
    // after it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot),
              QStringList());
  }
}

// --periodic draws the orbits' markers at their points: O filled, H hollow, in the colour of
// period 1; without it the same pixels stay black (no orbits of the grid, no axes).
// An argument of any length is quoted as a short excerpt, its control characters escaped.
TEST(ProgramOptions, ArgumentsAreQuotedAsShortExcerpts) {
  // An escape character, the three characters "[2J", and then 1048576 nines. Printed raw, the
  // start would be a terminal's command to clear the screen.
  const QString angle = QStringLiteral("\x1b[2J") + QString(1 << 20, QLatin1Char('9'));
  // Calls the parser directly, with the program's name first as in argv. An argument of this size
  // could not be passed to a process on Linux, which limits a single argument to 128 KiB.
  const TProgramArguments arguments = ParseProgramArguments(
      {QStringLiteral("quadrelle"), QStringLiteral("render"), QStringLiteral("--angle"), angle});
  // The excerpt holds the first 40 characters of the argument: the escape character, "[2J" and 36
  // nines make 1 + 3 + 36 = 40. The escape is counted as one character although it is printed as
  // four.
  EXPECT_TRUE(arguments.Error.startsWith(QStringLiteral("--angle: '\\x1b[2J") +
                                         QString(36, QLatin1Char('9')) + QStringLiteral("…' ")))
      << arguments.Error.left(200).toStdString();
  // Bounds the whole message, so the argument cannot come back in full after the excerpt either.
  EXPECT_LT(arguments.Error.size(), 200);
  // An unknown option too, which the parser itself would quote whole.
  const TProgramArguments unknown = ParseProgramArguments(
      {QStringLiteral("quadrelle"), QStringLiteral("render"), QStringLiteral("--") + angle});
  // The parser marks this error with a flag of its own, apart from the text, so a caller can tell
  // an unknown option from a bad value.
  EXPECT_TRUE(unknown.UnknownOption);
  EXPECT_EQ(unknown.Error, QStringLiteral("Unknown option '\\x1b[2J") +
                               QString(36, QLatin1Char('9')) + QStringLiteral("…'."));
}

// Renders the same empty view with and without the markers and reads the pixels at the two points
// of period 1: O at (0, 0) and H at (2t, 2t²), where t = tan(α/2). For α = 1, t is about 0.546,
// which puts H near (1.093, 0.597), inside the view.
TEST_F(RenderCommand, PeriodicDrawsTheOrbitsOverThePicture) {
  const double alpha = 1.0, t = std::tan(alpha / 2);
  const QStringList common = {"render",    "--angle", "1",       "--length", "0",
                              "--no-axes", "--size",  "300x200", "--view",   "-1.5,1.5,-1,1"};
  const QString plain = Path(QStringLiteral("plain.png")),
                marked = Path(QStringLiteral("marked.png"));
  // The list is copied before the output is added, because << appends in place and the common
  // arguments are needed again for the second run.
  ASSERT_EQ(Quadrelle(QStringList(common) << "-o" << plain).Status, 0);
  ASSERT_EQ(Quadrelle(QStringList(common) << "--periodic"
                                          << "1"  // N stands for N:N
                                          << "-o" << marked)
                .Status,
            0);
  const QImage without(plain), with(marked);
  ASSERT_FALSE(with.isNull());
  // Built from the same view and size as the command line, so that WorldToPixel gives positions in
  // the saved files. A view 3 wide and 2 high on 300x200 has 100 pixels to the unit both ways.
  // Change the view here and in the arguments together.
  const TPlotMap map(MakeViewState2D(-1.5L, 1.5L, -1, 1), 300, 200);
  const QPoint o = map.WorldToPixel(RealVector2(0, 0));
  const QPoint h = map.WorldToPixel(RealVector2(2 * t, 2 * t * t));
  // The alpha byte is masked off here as it is for the pixels, so the comparisons are of red,
  // green and blue alone.
  const QRgb colour = PeriodicOverlay::PeriodColour(1).rgb() & 0xFFFFFF;
  EXPECT_EQ(without.pixel(o) & 0xFFFFFF, 0u);
  EXPECT_EQ(with.pixel(o) & 0xFFFFFF, colour);
  // Black in the middle while the ring is found around it below: together they tell a hollow
  // marker from a filled one and from one that is missing.
  EXPECT_EQ(with.pixel(h) & 0xFFFFFF, 0u);  // hollow
  int ring = 0;
  for (int dx = -6; dx <= 6; ++dx) ring += (with.pixel(h + QPoint(dx, 0)) & 0xFFFFFF) == colour;
  // The row of 13 pixels through the marker's centre crosses its outline once on the left and once
  // on the right, hence at least 2.
  EXPECT_GE(ring, 2);
}

// --frame draws the axes of a view away from O along the picture's edges; without it such a
// picture has no axes.
TEST_F(RenderCommand, FrameDrawsTheAxesAlongTheEdges) {
  // Neither range contains 0, so axes drawn through O would fall outside the picture, and length 0
  // leaves no orbits to light a pixel. Whatever is lit in the framed picture therefore comes from
  // --frame.
  const QStringList common = {"render", "--length", "0",       "--size",
                              "300x200", "--view",  "2,2.001,3,3.0007"};
  const QString plain = Path(QStringLiteral("plain.png")),
                framed = Path(QStringLiteral("framed.png"));
  ASSERT_EQ(Quadrelle(QStringList(common) << "-o" << plain).Status, 0);
  ASSERT_EQ(Quadrelle(QStringList(common) << "--frame" << "-o" << framed).Status, 0);
  const QImage without(plain), with(framed);
  ASSERT_FALSE(with.isNull());
  // Counts the pixels that are not black in a rectangle whose corners are both included, so 0, 0,
  // 299, 199 covers the whole 300x200 picture.
  auto lit = [](const QImage& image, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += (image.pixel(x, y) & 0xFFFFFF) != 0;
    return n;
  };
  EXPECT_EQ(lit(without, 0, 0, 299, 199), 0);
  // All 200 pixels of the last column are lit, so the axis runs the full height without a gap.
  EXPECT_EQ(lit(with, 299, 0, 299, 199), 200);  // the y axis at the right edge
  // Leaves out the last column, which belongs to the other axis. A line one pixel thick has only
  // 299 pixels here, so a count above 300 needs ticks or labels as well.
  EXPECT_GT(lit(with, 0, 150, 298, 199), 300);  // the x axis with its labels at the bottom
  // The orbits command does not take --frame; here just the failing status is checked.
  EXPECT_NE(Quadrelle({"orbits", "--frame"}).Status, 0);
}

// The shards of one picture, merged, are the file of the single render, byte for byte; a
// set that is not one whole picture is refused with the merger's reason, status 2 and no file.
TEST_F(RenderCommand, MergedShardsAreTheSingleRender) {
  // One variant keeps the defaults for shading, axes and angle, the other changes all three. Both
  // write the same part names, so after the loop the files on disk are those of the second
  // variant.
  const QStringList variants[] = {
      {QStringLiteral("--seed"), QStringLiteral("5")},
      {QStringLiteral("--seed"), QStringLiteral("5"), QStringLiteral("--shade"),
       QStringLiteral("density"), QStringLiteral("--no-axes"), QStringLiteral("--angle"),
       QStringLiteral("0.7")},
  };
  for (const QStringList& variant : variants) {
    SCOPED_TRACE(variant.join(QLatin1Char(' ')).toStdString());
    // --no-axes is the one option of a variant that merge has to be given again. Seed, shading,
    // angle, size and length reach it through the parts.
    const QStringList merge = variant.contains(QStringLiteral("--no-axes"))
                                  ? QStringList{QStringLiteral("--no-axes")}
                                  : QStringList{};
    const QString single = Path(QStringLiteral("single.png"));
    ASSERT_EQ(Quadrelle(kSmall + variant + QStringList{QStringLiteral("-o"), single}).Status, 0);
    QStringList parts;
    // Shards are numbered from 0, so a picture in three parts is 0/3, 1/3 and 2/3.
    for (int k = 0; k < 3; ++k) {
      parts << Path(QStringLiteral("part-%1.npz").arg(k));
      const TRun run =
          Quadrelle(kSmall + variant +
                    QStringList{QStringLiteral("--shard"), QStringLiteral("%1/3").arg(k),
                                QStringLiteral("-o"), parts.last()});
      ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    }
    const QString merged = Path(QStringLiteral("merged.png"));
    // The order of the parts does not matter.
    const TRun run = Quadrelle(QStringList{QStringLiteral("merge"), parts[2], parts[0], parts[1],
                                           QStringLiteral("-o"), merged} +
                               merge);
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
    EXPECT_EQ(FileBytes(merged), FileBytes(single));
    // Keeps the comparison above from passing on two empty or unreadable files.
    EXPECT_GT(FileBytes(merged).size(), 1000);
  }

  // Refusals, on the last variant's parts and one of another seed.
  const QString otherSeed = Path(QStringLiteral("other.npz"));
  // Shard 1/3 again, so that it fills the gap between part 0 and part 2. With no shard missing or
  // repeated, the differing parameters are the only ground for refusal. The part differs in
  // shading and angle too, but the message must mention the seed.
  ASSERT_EQ(Quadrelle(kSmall + QStringList{QStringLiteral("--seed"), QStringLiteral("6"),
                                           QStringLiteral("--shard"), QStringLiteral("1/3"),
                                           QStringLiteral("-o"), otherSeed})
                .Status,
            0);
  const QString part0 = Path(QStringLiteral("part-0.npz"));
  const QString part1 = Path(QStringLiteral("part-1.npz"));
  const QString part2 = Path(QStringLiteral("part-2.npz"));
  struct TRefusal {
    const char* Name;
    QStringList Parts;
    const char* Message;
  };
  // In the first set shard 1/3 is absent. In the second all three are there and one comes twice,
  // and the message must name the repeated file so the user knows which to drop.
  const TRefusal refusals[] = {
      {"a shard missing", {part0, part2}, "missing"},
      {"a shard twice", {part0, part1, part1, part2}, "part-1.npz"},
      {"parameters that differ", {part0, otherSeed, part2}, "seed"},
  };
  // One output name serves all the refusals, which works because none of them may create it.
  const QString out = Path(QStringLiteral("refused.png"));
  for (const TRefusal& r : refusals) {
    SCOPED_TRACE(r.Name);
    const TRun run = Quadrelle(QStringList{QStringLiteral("merge")} + r.Parts +
                               QStringList{QStringLiteral("-o"), out});
    EXPECT_EQ(run.Status, 2);
    EXPECT_TRUE(run.Err.startsWith(QStringLiteral("quadrelle: "))) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QString::fromUtf8(r.Message))) << run.Err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
  }
}

// Density shading changes the picture and is reproducible.
TEST_F(RenderCommand, DensityShadingIsReproducible) {
  // Run twice, once with the default number of threads and once with 3, so a result that depended
  // on how the work was divided would show up as differing bytes.
  const QStringList shaded =
      kSmall + QStringList{QStringLiteral("--seed"), QStringLiteral("2"), QStringLiteral("--shade"),
                           QStringLiteral("density")};
  const QString a = Path(QStringLiteral("a.png")), b = Path(QStringLiteral("b.png"));
  const QString plain = Path(QStringLiteral("plain.png"));
  ASSERT_EQ(Quadrelle(shaded + QStringList{QStringLiteral("-o"), a}).Status, 0);
  ASSERT_EQ(Quadrelle(shaded + QStringList{QStringLiteral("--threads"), QStringLiteral("3"),
                                           QStringLiteral("-o"), b})
                .Status,
            0);
  ASSERT_EQ(Quadrelle(kSmall + QStringList{QStringLiteral("--seed"), QStringLiteral("2"),
                                           QStringLiteral("-o"), plain})
                .Status,
            0);
  EXPECT_EQ(FileBytes(a), FileBytes(b));
  // The plain picture has the same seed, size and length, so the difference can come only from the
  // shading.
  EXPECT_NE(QImage(a), QImage(plain));
}

// A long render stopped by SIGINT or SIGTERM ends with status 130 and leaves no file behind,
// neither the output nor a temporary one.
TEST_F(RenderCommand, StopSignalEndsWithStatus130AndNoFile) {
  // One case for each signal and each kind of output. The part needs a seed because a shard is
  // refused without one.
  struct TCase {
    const char* Name;
    int Signal;
    QString Output;
    QStringList Extra;
  };
  const TCase cases[] = {
      {"SIGINT, a picture", SIGINT, Path(QStringLiteral("long.png")), {}},
      {"SIGTERM, a part",
       SIGTERM,
       Path(QStringLiteral("long.npz")),
       {QStringLiteral("--shard"), QStringLiteral("1/2"), QStringLiteral("--seed"),
        QStringLiteral("1")}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Started directly, because Quadrelle returns only when the program has ended and the signal
    // has to be sent while it is still computing.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(environment);
    // The length is the largest that render accepts, which keeps the program busy well past the
    // moment the signal is sent.
    process.start(QStringLiteral(QUADRELLE_EXECUTABLE),
                  QStringList{QStringLiteral("render"), QStringLiteral("--length"),
                              QStringLiteral("100000000"), QStringLiteral("--size"),
                              QStringLiteral("320x200"), QStringLiteral("-o"), c.Output} +
                      c.Extra);
    ASSERT_TRUE(process.waitForStarted(30000));
    // Time to start up and be computing (the render takes many minutes).
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // Also guards the kill below: for a process that is not running processId is 0, and kill with
    // 0 signals the whole process group, this test included.
    ASSERT_EQ(process.state(), QProcess::Running);
    ::kill(pid_t(process.processId()), c.Signal);
    ASSERT_TRUE(process.waitForFinished(30000));
    // A process killed by the signal itself would be reported as a crash. A normal exit shows that
    // the program caught the signal and ended by its own means.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // By the shell's convention 130 is 128 + 2, the number of SIGINT. The program uses it for
    // SIGTERM as well, where the convention would give 143.
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_TRUE(process.readAllStandardError().contains("stopped"));
    // Hidden files are included because a temporary file may have a name that starts with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
  }
}

// Without a display the window says so on one line, status 1, whether or not the arguments
// hold options of Qt's.
TEST_F(RenderCommand, WindowWithoutADisplaySaysSoOnOneLine) {
  // No arguments at all, an option of the program's own, and one that Qt itself takes out of the
  // command line.
  for (const QStringList& arguments :
       {QStringList{}, QStringList{QStringLiteral("--angle"), QStringLiteral("1.2")},
        QStringList{QStringLiteral("-style"), QStringLiteral("fusion")}}) {
    SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
    const TRun run = Quadrelle(arguments);
    EXPECT_EQ(run.Status, 1);
    // The whole of standard error is compared, so a message that Qt printed of its own accord
    // would fail the test.
    EXPECT_EQ(run.Err, QStringLiteral("quadrelle: the window needs a display, and none could be "
                                      "opened (render works without one)\n"));
  }
}

// Each command's help lists its own options, with their units and defaults.
TEST_F(RenderCommand, EachCommandHasItsOwnHelp) {
  // Shown are texts the help must contain, Left are texts it must not, chiefly options that belong
  // to other commands.
  struct TCase {
    const char* Command;
    std::vector<const char*> Shown, Left;
  };
  // The "<" in "--period <" is needed because render has --periodic, which contains "--period".
  // The length is listed with its placeholder, <n> for render and <ARC> for manifold, since the
  // same option counts different things in the two commands.
  const TCase cases[] = {
      {"render",
       {"Usage: quadrelle render", "--size <WxH>", "default 1920x1080", "--length <n>",
        "(default 2000)", "--field", ".npz", "--points", "radians"},
       {"--branch", "--period <", "--format"}},
      {"merge", {"Usage: quadrelle merge", "--output", "--no-axes"}, {"--length", "--angle"}},
      {"orbits",
       {"Usage: quadrelle orbits", "--period", "default 1:12", "--format", "radians"},
       {"--size", "--seed", "--length"}},
      {"manifold",
       {"Usage: quadrelle manifold", "--length <ARC>", "arc length", "(default 10)", "--branch"},
       {"--size", "--seed", "--view"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Command);
    const TRun run = Quadrelle({QString::fromLatin1(c.Command), QStringLiteral("--help")});
    EXPECT_EQ(run.Status, 0);
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
    // Turns line breaks and runs of spaces into single spaces, so a phrase is found even where the
    // help wraps it over two lines or pads it into columns.
    const QString out = run.Out.simplified();
    for (const char* text : c.Shown)
      EXPECT_TRUE(out.contains(QString::fromUtf8(text))) << text << "\n" << out.toStdString();
    for (const char* text : c.Left)
      EXPECT_FALSE(out.contains(QString::fromUtf8(text))) << text << "\n" << out.toStdString();
  }
  // Without a command, every option.
  const QString all = Quadrelle({QStringLiteral("--help")}).Out;
  for (const char* option : {"--size", "--branch", "--period", "--session"})
    EXPECT_TRUE(all.contains(QString::fromLatin1(option))) << option;
}

// Help comes before everything render needs: printed, status 0, nothing written.
TEST_F(RenderCommand, HelpComesFirst) {
  // The size 0x0 and the output x.jpg are values render would refuse, and the other two runs lack
  // an output file. Help must win over all of these, whether it stands before or after the bad
  // value.
  const QStringList cases[] = {
      {QStringLiteral("render"), QStringLiteral("--help")},
      {QStringLiteral("render"), QStringLiteral("-h"), QStringLiteral("--size"),
       QStringLiteral("0x0")},
      {QStringLiteral("render"), QStringLiteral("-o"), QStringLiteral("x.jpg"),
       QStringLiteral("--help")},
      {QStringLiteral("merge"), QStringLiteral("--help")},
  };
  for (const QStringList& arguments : cases) {
    SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
    const TRun run = Quadrelle(arguments);
    EXPECT_EQ(run.Status, 0);
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.contains(QStringLiteral("--output"))) << run.Out.toStdString();
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// Render's default view is the window's: [-1.5, 1.5]² fitted to the picture's shape by the
// same arithmetic as the plot's own fit, to the last bit.
TEST(MainPicture, FitViewIsThePlotsFitToItsFrame) {
  // The short length keeps the orbit computation brief; this test looks only at the bounds of the
  // view.
  TfrmMain window(nullptr, 5);
  window.show();
  TVisualizationControl2D& plot = *TMainWindowProbe(window).VisualizationControl2D1;
  // A wide, a tall, a tiny and a square plot, each with a square view and one of 1.4 by 7, so that
  // the view is sometimes wider than the plot's shape and sometimes narrower.
  for (const QSize size : {QSize(1104, 579), QSize(333, 1001), QSize(7, 3), QSize(640, 640)}) {
    // The height the window needs beyond the plot is added, so the plot itself gets the wanted
    // size. If the window is 700 high and its plot 600, a plot of 579 needs a window of 679.
    window.resize(size.width(), size.height() + window.height() - plot.height());
    // A resize takes effect through events, so the plot's size has to be awaited before its frame
    // is read.
    ASSERT_TRUE(WaitUntil([&] { return plot.size() == size; }, std::chrono::seconds(10)));
    const MainPicture::TView tall{-0.3L, 1.1L, -2.0L, 5.0L};
    for (const MainPicture::TView& view : {MainPicture::DefaultView, tall}) {
      plot.SetView(view[0], view[1], view[2], view[3]);
      // Refits the view just set, so each pass starts from the given bounds and not from the
      // result of the pass before. FitView gets the frame's size, as the plot may reserve part of
      // its area for other things.
      plot.FitAspect(false);
      const MainPicture::TView fitted =
          MainPicture::FitView(view, QSize(plot.FrameWidth(), plot.FrameHeight()));
      // Long doubles are compared exactly, with no tolerance, so both fits must do the same
      // operations in the same order. Rearranging the formula on one side can break this.
      EXPECT_EQ(fitted, (MainPicture::TView{plot.XMin, plot.XMax, plot.YMin, plot.YMax}))
          << size.width() << "x" << size.height();
    }
  }
  // Lets the generators started by this window finish before it is destroyed and before another
  // test looks at the shared count.
  ASSERT_TRUE(WaitUntil([] { return OrbitGenCount.load() == 0; }));
}

// Runs the built program and compares its output byte for byte, newline included. A new version
// number has to be entered here too.
TEST_F(RenderCommand, VersionIsReadFromTheProgramFile) {
  QProcess process;
  process.start(QStringLiteral(QUADRELLE_EXECUTABLE), {QStringLiteral("--version")});
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_EQ(process.readAllStandardOutput(), QByteArray("Quadrelle 1.0.0.0\n"));
}

}  // namespace
