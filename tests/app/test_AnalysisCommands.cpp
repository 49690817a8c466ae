// The analysis from the command line, run as the program itself: render --field (its .npy
// values and its picture), render --colour-by and --manifolds, and the manifold command's CSV.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <map>
#include <numbers>
#include <set>
#include <thread>

#include "ColourMaps.h"
#include "Indicators.h"
#include "ManifoldCommand.h"
#include "ProgramOptions.h"
#include "SceneLayers.h"
#include "RunProgram.h"

namespace {

using TRun = TProgramRun;

TRun Quadrelle(const QStringList& arguments) { return RunProgram(arguments); }

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Words(const char* text) {
  return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// cos α = 0.24: H = (1.5657..., 1.2257...), and a hyperbolic period-5 chain around O.
const QString kAngle = QString::number(std::acos(0.24), 'g', 17);

class AnalysisCommands : public ::testing::Test {
 protected:
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  QTemporaryDir dir;
};

// The .npy file's header, and its values as floats.
struct TNpy {
  std::string Header;
  std::vector<float> Values;
};

TNpy ReadNpy(const QString& path) {
  const QByteArray bytes = FileBytes(path);
  TNpy npy;
  if (bytes.size() < 10 || !bytes.startsWith(QByteArray("\x93NUMPY\x01\x00", 8))) return npy;
  const int length = std::uint8_t(bytes[8]) | std::uint8_t(bytes[9]) << 8;
  npy.Header = bytes.mid(10, length).toStdString();
  const QByteArray data = bytes.mid(10 + length);
  npy.Values.resize(std::size_t(data.size()) / sizeof(float));
  std::memcpy(npy.Values.data(), data.constData(), npy.Values.size() * sizeof(float));
  return npy;
}

bool SameFloat(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Pixels of the picture near Rgb (each channel within 40).
int CountNear(const QImage& picture, QRgb rgb, QRect area = {}) {
  if (area.isNull()) area = picture.rect();
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = picture.pixel(x, y);
      count += std::abs(qRed(p) - qRed(rgb)) <= 40 && std::abs(qGreen(p) - qGreen(rgb)) <= 40 &&
               std::abs(qBlue(p) - qBlue(rgb)) <= 40;
    }
  return count;
}

}  // namespace

// Row 0 is the top row, each pixel's value is its centre's, NaN where undefined: every value
// equals the library's for that start, as a float.
TEST_F(AnalysisCommands, FieldValuesFileHoldsEachPixelCentresValueTopRowFirst) {
  const QString out = Path("escape.npy");
  // Orbits near O stay (NaN), those high up escape within a few steps.
  const TRun run = Quadrelle(Words("render --field escape --steps 300 --size 24x18 "
                                   "--view=-0.3,0.9,-0.2,2.5 --angle 1.5 -o") +
                             QStringList{out});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  const TNpy npy = ReadNpy(out);
  EXPECT_EQ(npy.Header.rfind("{'descr': '<f4', 'fortran_order': False, 'shape': (18, 24), }", 0),
            0u)
      << npy.Header;
  EXPECT_EQ((10 + npy.Header.size()) % 64, 0u);
  EXPECT_EQ(npy.Header.back(), '\n');
  ASSERT_EQ(npy.Values.size(), 18u * 24u);
  int undefined = 0;
  for (int j = 0; j < 18; ++j)
    for (int i = 0; i < 24; ++i) {
      const double x = double(-0.3L + (i + 0.5L) * (1.2L / 24));
      const double y = double(2.5L - (j + 0.5L) * (2.7L / 18));
      const float expected =
          float(Analysis::ComputeIndicator(Analysis::EIndicator::Escape, 1.5, 300, x, y));
      const float value = npy.Values[std::size_t(j) * 24 + i];
      EXPECT_TRUE(SameFloat(value, expected)) << i << "," << j << ": " << value << " " << expected;
      undefined += std::isnan(value);
    }
  // The fixture shows both kinds, and the top row escapes where the bottom one stays.
  EXPECT_GT(undefined, 0);
  EXPECT_LT(undefined, 18 * 24);
  EXPECT_FALSE(std::isnan(npy.Values[12]));
  EXPECT_TRUE(std::isnan(npy.Values[17 * 24 + 6]));

  // NumPy reads the same array.
  const char* python = "/usr/bin/python3";
  if (std::system((std::string(python) + " -c 'import numpy' > /dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "no Python 3 with NumPy";
  QProcess numpy;
  numpy.start(QString::fromLatin1(python),
              {QStringLiteral("-c"),
               QStringLiteral("import numpy, sys; a = numpy.load(sys.argv[1]); "
                              "print(a.dtype, a.shape, int(numpy.isnan(a).sum()), repr(float(a[0, "
                              "12])))"),
               out});
  ASSERT_TRUE(numpy.waitForFinished(60000));
  EXPECT_EQ(QString::fromLatin1(numpy.readAllStandardOutput()).trimmed().toStdString(),
            "float32 (18, 24) " + std::to_string(undefined) + " " +
                QString::number(double(npy.Values[12]), 'g', 17).toStdString() +
                (npy.Values[12] == std::round(npy.Values[12]) ? ".0" : ""));
}

// The picture of a field: coloured by the indicator's scale, with its colour bar in the top
// right corner.
TEST_F(AnalysisCommands, FieldPictureHasItsColourBar) {
  const QString out = Path("megno.png");
  const TRun run = Quadrelle(Words("render --field megno --steps 200 --size 320x200 --no-axes -o") +
                             QStringList{out});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  const QImage picture(out);
  ASSERT_EQ(picture.size(), QSize(320, 200));
  const QRect corner(220, 0, 100, 100), rest(0, 100, 200, 100);
  const QRgb top = 0xFF000000u | ColourMaps::Viridis().back();
  const QRgb bottom = 0xFF000000u | ColourMaps::Viridis().front();
  EXPECT_GT(CountNear(picture, top, corner), 20);
  EXPECT_GT(CountNear(picture, bottom, corner), 20);
  // The bar's white labels are in the corner only; the field itself has no white.
  EXPECT_GT(CountNear(picture, qRgb(255, 255, 255), corner), 5);
  EXPECT_EQ(CountNear(picture, qRgb(255, 255, 255), rest), 0);

  // With periodic orbits over it, their legend keeps clear of the colour bar.
  const QString marked = Path("marked.png");
  const TRun withOrbits =
      Quadrelle(Words("render --field megno --steps 200 --size 320x200 --no-axes --periodic 1:3 "
                      "--view -1,1,-0.625,0.625 -o") +
                QStringList{marked});
  ASSERT_EQ(withOrbits.Status, 0) << withOrbits.Err.toStdString();
  const TRun without = Quadrelle(
      Words("render --field megno --steps 200 --size 320x200 --no-axes --view -1,1,-0.625,0.625 -o") +
      QStringList{out});
  ASSERT_EQ(without.Status, 0) << without.Err.toStdString();
  const QImage a(out), b(marked);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.copy(corner), b.copy(corner));
}

// --colour-by random is the picture of old, byte for byte; an indicator's colours differ from
// it and do not depend on the threads.
TEST_F(AnalysisCommands, ColourByRandomIsUnchangedAndIndicatorColoursIgnoreThreads) {
  const QStringList small = Words("render --size 240x160 --length 300 --seed 7");
  auto render = [&](const char* name, const char* extra) {
    const QString out = Path(name);
    const TRun run = Quadrelle(small + Words(extra) + QStringList{QStringLiteral("-o"), out});
    EXPECT_EQ(run.Status, 0) << name << ": " << run.Err.toStdString();
    return FileBytes(out);
  };
  const QByteArray plain = render("plain.png", "");
  ASSERT_FALSE(plain.isEmpty());
  EXPECT_EQ(render("random.png", "--colour-by random"), plain);
  const QByteArray fli1 = render("fli1.png", "--colour-by fli --threads 1");
  const QByteArray fli2 = render("fli2.png", "--colour-by fli --threads 2");
  EXPECT_NE(fli1, plain);
  EXPECT_EQ(fli1, fli2);
  // The orbits take the scale's colours and the legend shows.
  const QImage picture = QImage::fromData(fli1);
  EXPECT_GT(CountNear(picture, 0xFF000000u | ColourMaps::Viridis().back(), QRect(140, 0, 100, 80)),
            20);
  EXPECT_NE(render("rotation.png", "--colour-by rotation --steps 100"), fli1);
}

// The unstable (red) and stable (blue) manifolds of H cross at H.
TEST_F(AnalysisCommands, RenderManifoldsDrawsRedAndBlueCurvesThroughH) {
  const QStringList around = Words(
                                 "render --size 200x180 --length 0 --no-axes --seed 3 "
                                 "--view=1.3,1.8,1.0,1.45 --angle") +
                             QStringList{kAngle};
  const TRun plainRun = Quadrelle(around + QStringList{QStringLiteral("-o"), Path("plain.png")});
  const TRun run = Quadrelle(around + Words("--manifolds 2 -o") + QStringList{Path("m.png")});
  ASSERT_EQ(plainRun.Status, 0) << plainRun.Err.toStdString();
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  const QImage plain(Path("plain.png")), drawn(Path("m.png"));
  // H's pixel.
  const double t = std::tan(std::acos(0.24) / 2);
  const int hx = int((2 * t - 1.3) / 0.5 * 200), hy = int((1.45 - 2 * t * t) / 0.45 * 180);
  int red = 0, blue = 0, far = 0;
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 200; ++x) {
      const QRgb p = drawn.pixel(x, y);
      if (p == plain.pixel(x, y)) continue;
      const bool near = std::hypot(x - hx, y - hy) < 15;
      red += near && qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 110;
      blue += near && qBlue(p) > 150 && qRed(p) < 130;
      far += !near;
    }
  EXPECT_GT(red, 10);
  EXPECT_GT(blue, 10);
  EXPECT_GT(far, 100);  // the curves go on beyond H's neighbourhood
}

// The CSV: its header, four branches that start at H, indices counting from 0, and only the
// branches asked for.
TEST_F(AnalysisCommands, ManifoldPrintsBranchesOfHAsCsv) {
  const TRun run = Quadrelle(Words("manifold --length 3 --angle") + QStringList{kAngle});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  const QList<QByteArray> lines = run.Out.trimmed().split('\n');
  ASSERT_GT(lines.size(), 100);
  EXPECT_EQ(lines[0], "branch,index,x,y");
  const double t = std::tan(std::acos(0.24) / 2);
  std::map<std::string, long> next;  // the index expected next, per branch
  for (qsizetype k = 1; k < lines.size(); ++k) {
    const QList<QByteArray> fields = lines[k].split(',');
    ASSERT_EQ(fields.size(), 4) << lines[k].toStdString();
    const std::string branch = fields[0].toStdString();
    EXPECT_EQ(fields[1].toLong(), next[branch]++) << lines[k].toStdString();
    const double x = fields[2].toDouble(), y = fields[3].toDouble();
    if (fields[1] == "0") {
      EXPECT_NEAR(x, 2 * t, 1e-15) << branch;
      EXPECT_NEAR(y, 2 * t * t, 1e-15) << branch;
      EXPECT_GE(fields[2].size() - (fields[2].startsWith('-') ? 1 : 0), 17);
    }
  }
  std::set<std::string> names;
  for (const auto& [name, count] : next) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"stable+", "stable-", "unstable+", "unstable-"}));

  const TRun stable =
      Quadrelle(Words("manifold --length 1 --branch stable --angle") + QStringList{kAngle});
  ASSERT_EQ(stable.Status, 0);
  EXPECT_FALSE(stable.Out.contains("unstable"));
  EXPECT_TRUE(stable.Out.contains("\nstable-,"));
}

// The branches together stop at the points' limit, each at its share, and the command says on
// one line that some were cut short (a small limit stands for SceneLimits::MaxManifoldPoints).
TEST_F(AnalysisCommands, ManifoldBranchesStopAtTheirShareOfThePointsLimit) {
  const TProgramArguments arguments = ParseProgramArguments(
      {QStringLiteral("quadrelle"), QStringLiteral("manifold"), QStringLiteral("--length"),
       QStringLiteral("1000"), QStringLiteral("--threads"), QStringLiteral("1"),
       QStringLiteral("--angle"), kAngle});
  ASSERT_TRUE(arguments.Error.isEmpty()) << arguments.Error.toStdString();
  constexpr double kLimit = 8000;  // 4 branches: 2000 points each, and 1000 more
  const long share = ManifoldBranchShare(4, kLimit);
  ASSERT_EQ(share, 3000);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = RunManifold(arguments.Options, kLimit);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0) << err;
  std::map<std::string, long> rows;
  std::size_t at = out.find('\n') + 1;  // after the header
  while (at < out.size()) {
    const std::size_t end = out.find('\n', at);
    ++rows[out.substr(at, out.find(',', at) - at)];
    at = end + 1;
  }
  ASSERT_EQ(rows.size(), 4u) << err;
  for (const auto& [branch, count] : rows) EXPECT_EQ(count, share) << branch;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("limit of 8000 points"), std::string::npos) << err;
}

// A periodic orbit's branches are named by the orbit's point; their first rows are the orbit.
TEST_F(AnalysisCommands, ManifoldOfAPeriodicOrbitNamesEachPointsBranches) {
  const TRun run = Quadrelle(Words("manifold --point -0.4,0.3 --period 5 --length 0.5 "
                                   "--branch unstable --angle") +
                             QStringList{kAngle});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  std::map<std::string, std::pair<double, double>> starts;
  for (const QByteArray& line : run.Out.trimmed().split('\n').mid(1)) {
    const QList<QByteArray> f = line.split(',');
    if (f[1] == "0") starts[f[0].toStdString()] = {f[2].toDouble(), f[3].toDouble()};
  }
  ASSERT_EQ(starts.size(), 10u);
  const double c = 0.24, s = std::sqrt(1 - c * c);
  for (int k = 0; k < 5; ++k) {
    const std::string name = "unstable+/" + std::to_string(k);
    ASSERT_TRUE(starts.count(name)) << name;
    EXPECT_EQ(starts[name], starts["unstable-/" + std::to_string(k)]);
    // point k + 1 is the image of point k
    const auto [x, y] = starts[name];
    const auto [nx, ny] = starts["unstable+/" + std::to_string((k + 1) % 5)];
    EXPECT_NEAR(c * x - s * (y - x * x), nx, 1e-12) << k;
    EXPECT_NEAR(s * x + c * (y - x * x), ny, 1e-12) << k;
  }
}

// Every refusal is one line on standard error, status 2, nothing on standard output and no
// file.
TEST_F(AnalysisCommands, BadRequestsAreRefusedWithOneLine) {
  const struct {
    const char* Name;
    const char* Arguments;
    const char* Says;
  } cases[] = {
      {"elliptic orbit", "manifold --point 0.01,0 --period 1", "elliptic, not hyperbolic"},
      {"no orbit there", "manifold --point 5,5 --period 3", "no orbit of period 3"},
      {"H at angle 0", "manifold --angle 0", "H"},
      {"branch", "manifold --branch up", "--branch"},
      {"arc length", "manifold --length 0", "--length"},
      {"format", "manifold --format json", "--format"},
      {"period at H", "manifold --period 2", "--period"},
      {"point", "manifold --point 1,2,3", "--point"},
      {"render option", "manifold --size 10x10", "--size"},
      {"manifold option to render", "render --branch both -o OUT.png", "--branch"},
      {"field name", "render --field lyapunov -o OUT.npy", "--field"},
      {"colour-by name", "render --colour-by fli2 -o OUT.png", "--colour-by"},
      {"steps zero", "render --field fli --steps 0 -o OUT.npy", "--steps"},
      {"steps too many", "render --field fli --steps 1000001 -o OUT.npy", "--steps"},
      {"steps alone", "render --steps 10 -o OUT.png", "--steps"},
      {"field and colour-by", "render --field fli --colour-by megno -o OUT.png", "exclude"},
      {"values without a field", "render -o OUT.npy", "-o"},
      {"field to a text file", "render --field fli -o OUT.txt", ".npy"},
      {"colour-by beyond the step limit", "render --colour-by fli --length 2000000 -o OUT.png",
       "--steps"},
      {"manifolds arc", "render --manifolds 0 -o OUT.png", "--manifolds"},
      {"periodic orbits over field values", "render --field fli --periodic 1:2 -o OUT.npy",
       "--periodic"},
      {"manifolds over field values", "render --field fli --manifolds 2 -o OUT.npy",
       "--manifolds"},
      {"field of a part file", "render --field fli --shard 0/2 --seed 1 -o OUT.npz", "--shard"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString out = Path("out");
    const TRun run = Quadrelle(QString::fromLatin1(c.Arguments)
                                   .replace(QStringLiteral("OUT"), out)
                                   .split(QLatin1Char(' ')));
    EXPECT_EQ(run.Status, 2);
    EXPECT_TRUE(run.Out.isEmpty());
    EXPECT_EQ(run.Err.count(QLatin1Char('\n')), 1) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QString::fromLatin1(c.Says))) << run.Err.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
  }
}

// A long field stopped by SIGINT ends with status 130 and leaves no file.
TEST_F(AnalysisCommands, StoppedFieldLeavesNoFile) {
  QProcess process;
  process.start(QStringLiteral(QUADRELLE_EXECUTABLE),
                Words("render --field fli --steps 1000000 --size 400x300 -o") +
                    QStringList{Path("long.npy")});
  ASSERT_TRUE(process.waitForStarted(30000));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_EQ(process.state(), QProcess::Running);
  ::kill(pid_t(process.processId()), SIGINT);
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 130);
  EXPECT_TRUE(process.readAllStandardError().contains("stopped"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
}
