// `quadrelle orbits` run as a process: the CSV and JSON the analysis library's search gives, and
// one line with status 2 for every bad value.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cmath>
#include <numbers>

#include "OrbitsCommand.h"
#include "PeriodicOrbits.h"
#include "RunProgram.h"

namespace {

using TOrbitsRun = TProgramRun;

// In a German locale: the numbers must still be written with '.'.
TOrbitsRun RunOrbitsCommand(const QStringList& arguments) {
  // German writes a decimal comma, which would also split a number into two CSV fields.
  return RunProgram(QStringList{QStringLiteral("orbits")} + arguments,
                    {QStringLiteral("LC_ALL=de_DE.UTF-8")});
}

// Computes the expected orbits in the test's own process, over the square from -Half to Half on
// both axes. The arguments must describe the same search as the command line they are compared
// with.
Analysis::TOrbitSearchResult Search(double Alpha, int PeriodMin, int PeriodMax, TKvR Half) {
  Analysis::TOrbitSearch search;
  search.PeriodMin = PeriodMin;
  search.PeriodMax = PeriodMax;
  search.XMin = search.YMin = -Half;
  search.XMax = search.YMax = Half;
  return Analysis::FindSymmetricOrbits(Analysis::TMap(Alpha), search);
}

TEST(OrbitsCommand, CsvListsTheSearchsOrbits) {
  const double alpha = std::acos(0.24);
  // 17 significant digits give the same double back, so the process searches at exactly the angle
  // used for the expected result.
  const TOrbitsRun run =
      RunOrbitsCommand({QStringLiteral("--angle"), QString::number(alpha, 'g', 17),
                        QStringLiteral("--period"), QStringLiteral("1:7")});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.isEmpty());
  // No --view is passed, so 1.5 has to match the view the command takes by default.
  const Analysis::TOrbitSearchResult expected = Search(alpha, 1, 7, 1.5L);
  // Compares the whole output as text, so the order of the orbits and the format of each number
  // count too.
  EXPECT_EQ(run.Out.toStdString(), OrbitsCsv(expected.Orbits));

  // Trimming removes the last newline, which would otherwise add an empty line to the split and
  // upset the count of one header plus one line per orbit.
  const QList<QByteArray> lines = run.Out.trimmed().split('\n');
  ASSERT_EQ(lines.size(), qsizetype(expected.Orbits.size()) + 1);
  EXPECT_EQ(lines[0], "period,kind,residue,rotation,x,y,points");
  // The island chain of period 5 around O: an elliptic and a hyperbolic orbit winding once.
  int chain = 0;
  for (qsizetype k = 1; k < lines.size(); ++k) {
    const QList<QByteArray> fields = lines[k].split(',');
    ASSERT_EQ(fields.size(), 7) << lines[k].toStdString();
    if (fields[0] == "5" && fields[3] == "1/5") ++chain;
    // 17 significant digits: the point read back closes after its period.
    const Analysis::TPoint p{fields[4].toDouble(), fields[5].toDouble()};
    // Reading the decimals into doubles rounds the point a little, hence a small tolerance rather
    // than exact closure.
    EXPECT_LE(Analysis::Closure(Analysis::TMap(alpha), p, fields[0].toInt()), 1e-13L)
        << lines[k].toStdString();
  }
  EXPECT_EQ(chain, 2);
}

TEST(OrbitsCommand, JsonHasEveryPoint) {
  // No --angle is given, so the angle checked below is the default, a right angle.
  const TOrbitsRun run = RunOrbitsCommand({QStringLiteral("--period"), QStringLiteral("5:6"),
                                           QStringLiteral("--view"), QStringLiteral("-1,1,-1,1"),
                                           QStringLiteral("--format"), QStringLiteral("json")});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(run.Out, &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  const QJsonObject root = document.object();
  EXPECT_EQ(root[QStringLiteral("angle")].toDouble(), std::numbers::pi / 2);
  const QJsonArray orbits = root[QStringLiteral("orbits")].toArray();
  // The half width of 1 repeats the --view above, and 5 and 6 its periods.
  const Analysis::TOrbitSearchResult expected = Search(std::numbers::pi / 2, 5, 6, 1);
  ASSERT_EQ(orbits.size(), qsizetype(expected.Orbits.size()));
  // Without this an empty result on both sides would skip the loop and pass.
  ASSERT_FALSE(orbits.isEmpty());
  for (qsizetype k = 0; k < orbits.size(); ++k) {
    const QJsonObject orbit = orbits[k].toObject();
    // Orbits are matched by index, so the JSON must keep the order of the search.
    const Analysis::TPeriodicOrbit& want = expected.Orbits[std::size_t(k)];
    EXPECT_EQ(orbit[QStringLiteral("period")].toInt(), want.Period);
    EXPECT_EQ(orbit[QStringLiteral("kind")].toString().toStdString(),
              Analysis::KindName(want.Kind));
    // "points" is the number of points, while "orbit" holds the points themselves as [x, y] pairs,
    // starting with the orbit's own x.
    EXPECT_EQ(orbit[QStringLiteral("points")].toInt(), want.Period);
    const QJsonArray points = orbit[QStringLiteral("orbit")].toArray();
    ASSERT_EQ(points.size(), want.Period);
    EXPECT_EQ(points[0].toArray()[0].toDouble(), orbit[QStringLiteral("x")].toDouble());
    for (qsizetype i = 0; i < points.size(); ++i) {
      // 17 digits of the extended value, read as a double: within a rounding or two.
      EXPECT_DOUBLE_EQ(points[i].toArray()[0].toDouble(), double(want.Points[std::size_t(i)].X));
      EXPECT_DOUBLE_EQ(points[i].toArray()[1].toDouble(), double(want.Points[std::size_t(i)].Y));
    }
  }
}

TEST(OrbitsCommand, BadValuesGiveOneLineAndStatus2) {
  // Covers values out of range, reversed, wrongly separated or incomplete. "6:2" starts above its
  // end, "1,-1,0,1" has its left edge right of its right one, and "0,1,0" lacks a fourth number.
  // "nan" is here because common number parsers accept it, so a check of the syntax alone would
  // let it through.
  const QList<QStringList> cases{
      {QStringLiteral("--period"), QStringLiteral("0:3")},
      {QStringLiteral("--period"), QStringLiteral("6:2")},
      {QStringLiteral("--period"), QStringLiteral("1:100")},
      {QStringLiteral("--period"), QStringLiteral("1-3")},
      {QStringLiteral("--format"), QStringLiteral("xml")},
      {QStringLiteral("--view"), QStringLiteral("1,-1,0,1")},
      {QStringLiteral("--view"), QStringLiteral("0,1,0")},
      {QStringLiteral("--angle"), QStringLiteral("1:2:3")},
      {QStringLiteral("--angle"), QStringLiteral("nan")},
      {QStringLiteral("--threads"), QStringLiteral("0")},
      {QStringLiteral("--size"), QStringLiteral("10x10")},
      {QStringLiteral("extra")},
  };
  for (const QStringList& arguments : cases) {
    const TOrbitsRun run = RunOrbitsCommand(arguments);
    const std::string name = arguments.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(run.Status, 2) << name;
    // Nothing may reach the standard output, so that a script reading it never takes an error
    // message for data.
    EXPECT_TRUE(run.Out.isEmpty()) << name;
    // Exactly one newline: the message is a single finished line, with no usage text after it.
    EXPECT_EQ(run.Err.count(QLatin1Char('\n')), 1) << name << ": " << run.Err.toStdString();
  }
}

}  // namespace
