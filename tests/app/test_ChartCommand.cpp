// `quadrelle chart` and `quadrelle area` run as the program itself: the chart's values are the
// engine's, its picture is drawn, the bounded area is the escape field's count of `render
// --field escape`, and every bad value is one line with status 2.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <set>
#include <thread>

#include "ParameterChart.h"
#include "RunProgram.h"

namespace {

// Splits on spaces only, with no quoting, so a path must be appended as its own list item; a
// temporary directory with a space in its name would otherwise break into two arguments. Skipping
// empty parts lets the literals end in a space or run on over several lines.
QStringList Words(const char* text) {
  return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The values of a float32 .npy file and its header.
struct TNpy {
  std::string Header;
  std::vector<float> Values;
};

// A file that can't be opened, is too short or has another signature gives an empty TNpy, so the
// callers' checks on header and size fail instead of reading past the data.
TNpy ReadNpy(const QString& path) {
  QFile file(path);
  const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  TNpy npy;
  // Ten bytes come before the header text: six of magic, two of version, two of length. The
  // explicit 8 is needed because the literal itself holds a zero byte.
  if (bytes.size() < 10 || !bytes.startsWith(QByteArray("\x93NUMPY\x01\x00", 8))) return npy;
  // The length is little-endian. The casts keep a byte of 0x80 or more from being sign-extended
  // where char is signed: bytes 0x76 0x00 give 118, so the values start at byte 128.
  const int length = std::uint8_t(bytes[8]) | std::uint8_t(bytes[9]) << 8;
  npy.Header = bytes.mid(10, length).toStdString();
  const QByteArray data = bytes.mid(10 + length);
  npy.Values.resize(std::size_t(data.size()) / sizeof(float));
  std::memcpy(npy.Values.data(), data.constData(), npy.Values.size() * sizeof(float));
  return npy;
}

// GoogleTest builds a new fixture for each test, so each gets its own empty directory, which
// QTemporaryDir removes with its contents at the end.
class ChartCommand : public ::testing::Test {
 protected:
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  QTemporaryDir dir;
};

}  // namespace

TEST_F(ChartCommand, NpyHoldsTheChartsValuesAndThePictureIsDrawn) {
  const QString npy = Path("chart.npy");
  const TProgramRun run = RunProgram(
      Words("chart --indicator megno --angle 1:2.5 --line -1.3:0.9 --size 16x8 --steps 300 "
            "--threads 2 -o") +
      QStringList{npy});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.isEmpty());
  EXPECT_TRUE(run.Out.isEmpty());
  const TNpy values = ReadNpy(npy);
  // The shape is rows first, so --size 16x8 (width by height) appears as (8, 16).
  EXPECT_EQ(values.Header.rfind("{'descr': '<f4', 'fortran_order': False, 'shape': (8, 16), }", 0),
            0u)
      << values.Header;
  Analysis::TChartRequest request;
  request.Indicator = Analysis::EIndicator::Megno;
  request.Steps = 300;
  request.AngleMin = 1;
  request.AngleMax = 2.5;
  request.LineMin = -1.3;
  request.LineMax = 0.9;
  request.Width = 16;
  request.Height = 8;
  // One thread here against two in the program: equal bytes below also show that the values do not
  // depend on how the work is shared out.
  request.Threads = 1;
  Analysis::TField chart;
  ASSERT_TRUE(Analysis::ComputeChart(request, chart));
  // Must stop the test on a mismatch, since memcmp below reads as many bytes as the engine's chart
  // has.
  ASSERT_EQ(values.Values.size(), chart.Values.size());
  // Compared as bytes because NaN is unequal to itself, so comparing the floats with == would fail
  // at every undefined pixel.
  EXPECT_EQ(std::memcmp(values.Values.data(), chart.Values.data(), chart.Values.size() * 4), 0);
  // Orbits far out along the line escape (NaN), those near O do not.
  int undefined = 0;
  // Both kinds must occur among the 128 values; a chart all NaN or without any would leave one of
  // the two cases untested.
  for (float v : values.Values) undefined += std::isnan(v);
  EXPECT_GT(undefined, 0);
  EXPECT_LT(undefined, 16 * 8);

  const QString png = Path("chart.png");
  const TProgramRun drawn = RunProgram(
      Words("chart --angle 0.2:3.1 --line -0.8:0.8 --size 240x120 --steps 200 -o") +
      QStringList{png});
  ASSERT_EQ(drawn.Status, 0) << drawn.Err.toStdString();
  const QImage picture(png);
  ASSERT_EQ(picture.size(), QSize(240, 120));
  std::set<QRgb> colours;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) colours.insert(picture.pixel(x, y));
  EXPECT_GT(colours.size(), 50u);  // a colour scale, not a flat picture
}

TEST_F(ChartCommand, AreaIsTheCountOfEscapeFieldPixelsThatNeverEscape) {
  // The German locale writes a decimal comma. If it reached the output, 0.9 would become two CSV
  // fields and the check for three fields per line would fail.
  const TProgramRun run = RunProgram(
      Words("area --angle 0.9:2.1:3 --steps 300 --size 40x30 --view -1.5,1.5,-1,2 --threads 2"),
      {QStringLiteral("LC_ALL=de_DE.UTF-8")});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  const QList<QByteArray> lines = run.Out.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 4) << run.Out.toStdString();
  EXPECT_EQ(lines[0], "angle,area,share");
  const double angles[] = {0.9, 1.5, 2.1};
  for (int k = 0; k < 3; ++k) {
    const QList<QByteArray> fields = lines[k + 1].split(',');
    ASSERT_EQ(fields.size(), 3) << lines[k + 1].toStdString();
    EXPECT_NEAR(fields[0].toDouble(), angles[k], 1e-15);
    const QString npy = Path("escape.npy");
    // The angle is passed on as the text that area printed, not as angles[k], so a difference in
    // the last digit, which the 1e-15 above allows, does not come between the two counts.
    const TProgramRun field = RunProgram(
        Words("render --field escape --steps 300 --size 40x30 --view -1.5,1.5,-1,2 --angle") +
        QStringList{QString::fromLatin1(fields[0]), QStringLiteral("-o"), npy});
    ASSERT_EQ(field.Status, 0) << field.Err.toStdString();
    const TNpy escape = ReadNpy(npy);
    ASSERT_EQ(escape.Values.size(), 1200u);
    int bounded = 0;
    // NaN in the escape field marks an orbit that did not escape within the 300 steps.
    for (float v : escape.Values) bounded += std::isnan(v);
    EXPECT_GT(bounded, 0);
    EXPECT_LT(bounded, 1200);
    // The view is 3 by 3 over 40 by 30 pixels, so one pixel covers 0.075 * 0.1 = 0.0075: 400
    // bounded pixels would give an area of 3 and a share of 1/3.
    EXPECT_DOUBLE_EQ(fields[1].toDouble(), bounded * (3.0 / 40) * (3.0 / 30));
    EXPECT_DOUBLE_EQ(fields[2].toDouble(), bounded / 1200.0);
  }
}

TEST_F(ChartCommand, BadValuesGiveOneLineAndStatus2) {
  // The cases cover reversed, empty and out-of-range intervals, missing or malformed values, and
  // options that belong to another command. The step limit is tested just past its end: 1000001 is
  // refused, while the stop test below runs with 1000000.
  const char* cases[] = {
      "chart --line -1:1 -o c.npy --angle 2:1",
      "chart --line -1:1 -o c.npy --angle 1:1",
      "chart --line -1:1 -o c.npy --angle 0:1",
      "chart --line -1:1 -o c.npy --angle -1:1",
      "chart --line -1:1 -o c.npy --angle 1:3.2",
      "chart --line -1:1 -o c.npy --angle 1",
      "chart --line -1:1 -o c.npy --angle 1:x",
      "chart --line -1:1 -o c.npy",
      "chart --angle 1:2 -o c.npy --line 1:-1",
      "chart --angle 1:2 -o c.npy --line 0:0",
      "chart --angle 1:2 -o c.npy --line -1e7:1",
      "chart --angle 1:2 -o c.npy --line 1",
      "chart --angle 1:2 -o c.npy",
      "chart --angle 1:2 --line -1:1",
      "chart --angle 1:2 --line -1:1 -o c.npz",
      "chart --angle 1:2 --line -1:1 -o c.npy --size 0x10",
      "chart --angle 1:2 --line -1:1 -o c.npy --size 20000x10",
      "chart --angle 1:2 --line -1:1 -o c.npy --size 10",
      "chart --angle 1:2 --line -1:1 -o c.npy --steps 0",
      "chart --angle 1:2 --line -1:1 -o c.npy --steps 1000001",
      "chart --angle 1:2 --line -1:1 -o c.npy --indicator lyapunov",
      "chart --angle 1:2 --line -1:1 -o c.npy --threads 0",
      "chart --angle 1:2 --line -1:1 -o c.npy --seed 3",
      "chart --angle 1:2 --line -1:1 -o c.npy extra",
      "area --angle 2:1:3",
      "area --angle 0:1:3",
      "area --angle 1:4:3",
      "area --angle 1:2:0",
      "area --angle 1:2",
      "area --angle 0",
      "area",
      "area --angle 1 --steps 0",
      "area --angle 1 --size 0x4",
      "area --angle 1 --view 1,-1,0,1",
      "area --angle 1 --line 0:1",
      "area --angle 1 -o a.csv",
      "render --line 0:1 -o r.png",
      "orbits --indicator fli",
  };
  // The checks are EXPECT, so one failing case does not hide those after it, and each message
  // names its arguments.
  for (const char* arguments : cases) {
    const TProgramRun run = RunProgram(Words(arguments));
    EXPECT_EQ(run.Status, 2) << arguments;
    EXPECT_TRUE(run.Out.isEmpty()) << arguments;
    EXPECT_EQ(run.Err.count(QLatin1Char('\n')), 1) << arguments << ": " << run.Err.toStdString();
  }
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(ChartCommand, StopSignalEndsWithStatus130AndNoFile) {
  // Started directly and not through RunProgram, because the signal needs the process id while the
  // program is still running.
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Without DISPLAY no X server can be reached, so the command has to do its work without one.
  environment.remove(QStringLiteral("DISPLAY"));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(QUADRELLE_EXECUTABLE),
                Words("chart --angle 0.1:3 --line -0.6:0.6 --size 2000x1000 --steps 1000000 -o") +
                    QStringList{Path("long.png")});
  ASSERT_TRUE(process.waitForStarted(30000));
  // Gives the program time to start up and get into the computation. The size and step count are
  // large, two million pixels of up to a million steps, so that it is still busy when the signal
  // comes.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_EQ(process.state(), QProcess::Running);
  ::kill(pid_t(process.processId()), SIGINT);
  ASSERT_TRUE(process.waitForFinished(30000));
  // QProcess reports CrashExit for a process killed by a signal, so NormalExit shows that the
  // program handled SIGINT and returned by itself. Its status follows the shell's convention, 128
  // + 2 for SIGINT.
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 130);
  EXPECT_TRUE(process.readAllStandardError().contains("stopped"));
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(ChartCommand, EachHasItsOwnHelp) {
  const TProgramRun chart = RunProgram(Words("chart --help"));
  ASSERT_EQ(chart.Status, 0);
  for (const char* option : {"--angle", "--line", "--indicator", "--size", "--steps", "--threads"})
    EXPECT_TRUE(chart.Out.contains(option)) << option;
  EXPECT_TRUE(chart.Out.contains("Usage: quadrelle chart"));
  // Help must agree with what the parser accepts: chart refuses --seed and area refuses --line in
  // the bad values above, so neither may be listed.
  EXPECT_FALSE(chart.Out.contains("--seed"));
  const TProgramRun area = RunProgram(Words("area --help"));
  ASSERT_EQ(area.Status, 0);
  for (const char* option : {"--angle", "--view", "--size", "--steps"})
    EXPECT_TRUE(area.Out.contains(option)) << option;
  EXPECT_FALSE(area.Out.contains("--line"));
}
