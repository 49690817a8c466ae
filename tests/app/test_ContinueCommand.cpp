// `quadrelle continue` run as a process: the CSV and JSON of the analysis library's branches, the
// steps' numbers reading back to orbits, one line with status 2 for every bad value, SIGINT.
#include <gtest/gtest.h>
#include <signal.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <thread>

#include "ContinueCommand.h"
#include "RunProgram.h"

namespace {

// The run gets a German locale setting, where the decimal separator is a comma. Numbers formatted
// by locale would add commas to the CSV rows and break the nine-field check, and they would not
// read back as doubles.
TProgramRun RunContinueCommand(const QStringList& arguments) {
  return RunProgram(QStringList{QStringLiteral("continue")} + arguments,
                    {QStringLiteral("LC_ALL=de_DE.UTF-8")});
}

// Seventeen significant digits identify a double exactly, so the program parses the very bounds
// the test holds. With fewer digits the run and the in-process request could cover slightly
// different intervals and their texts would differ.
QString Range(double From, double To) {
  return QString::number(From, 'g', 17) + QLatin1Char(':') + QString::number(To, 'g', 17);
}

TEST(ContinueCommand, CsvRowsAreTheBranchesSteps) {
  // acos decreases, so the larger cosine gives the lower end: about 1.3284 to 1.3490. The order
  // matters because a descending range such as 2:1 is refused.
  const double from = std::acos(0.24), to = std::acos(0.22);
  const TProgramRun run = RunContinueCommand({QStringLiteral("--period"), QStringLiteral("5:6"),
                                              QStringLiteral("--angle"), Range(from, to)});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  // Only the periods and the angles are set. The other fields keep their defaults, which must
  // agree with what the command uses when its other options are absent.
  Analysis::TContinuationRequest request;
  request.PeriodMin = 5;
  request.PeriodMax = 6;
  request.AngleFrom = from;
  request.AngleTo = to;
  const Analysis::TContinuationResult expected = Analysis::ContinueOrbits(request);
  EXPECT_EQ(run.Out.toStdString(), ContinuationCsv(expected.Branches));

  // trimmed() drops the final line break, which would otherwise leave an empty last line that
  // fails the field count.
  const QList<QByteArray> lines = run.Out.trimmed().split('\n');
  // At least one row below the header is required, or the loop would pass without checking
  // anything.
  ASSERT_GT(lines.size(), 1);
  EXPECT_EQ(lines[0], "period,kind,angle,residue,s,x,y,branch,curve");
  for (qsizetype k = 1; k < lines.size(); ++k) {
    const QList<QByteArray> fields = lines[k].split(',');
    // An ASSERT, because the lines below index the fields up to 6.
    ASSERT_EQ(fields.size(), 9) << lines[k].toStdString();
    // 17 significant digits: the point read back closes after its period at its angle.
    const double angle = fields[2].toDouble();
    const Analysis::TPoint p{fields[5].toDouble(), fields[6].toDouble()};
    EXPECT_LE(double(Analysis::Closure(Analysis::TMap(angle), p, fields[0].toInt())), 1e-13)
        << lines[k].toStdString();
    // The bounds are compared without tolerance, which works because both the arguments and the
    // CSV carry enough digits to give back the same doubles.
    EXPECT_TRUE(angle >= from && angle <= to) << lines[k].toStdString();
  }
}

TEST(ContinueCommand, JsonHasStepsAndEventsAndFileOutput) {
  // The period-5 chain born at O at α = 2π/5 (cos α = 0.309): a birth event there.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("branches.json"));
  // The range 1.2:1.3 brackets 2π/5, about 1.2566, and the line -0.5:0.5 has O inside it, so the
  // birth falls within both.
  const TProgramRun run = RunContinueCommand(
      {QStringLiteral("--period"), QStringLiteral("5"), QStringLiteral("--angle"),
       QStringLiteral("1.2:1.3"), QStringLiteral("--line"), QStringLiteral("-0.5:0.5"),
       QStringLiteral("--format"), QStringLiteral("json"), QStringLiteral("-o"), path});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_TRUE(run.Out.isEmpty());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
  EXPECT_EQ(root[QStringLiteral("line")].toArray().size(), 2);
  const QJsonArray branches = root[QStringLiteral("branches")].toArray();
  ASSERT_FALSE(branches.isEmpty());
  bool birth = false;
  for (const QJsonValue& value : branches) {
    const QJsonObject branch = value.toObject();
    EXPECT_EQ(branch[QStringLiteral("period")].toInt(), 5);
    EXPECT_EQ(branch[QStringLiteral("curve")].toString(), QStringLiteral("line"));
    for (const QJsonValue& step : branch[QStringLiteral("steps")].toArray())
      EXPECT_LE(std::fabs(step[QStringLiteral("s")].toDouble()), 0.5);
    for (const QJsonValue& event : branch[QStringLiteral("events")].toArray()) {
      EXPECT_EQ(event[QStringLiteral("period")].toInt(), 5);
      // Events of other kinds may occur too; for them only the period is checked.
      if (event[QStringLiteral("event")].toString() != QStringLiteral("birth")) continue;
      birth = true;
      EXPECT_NEAR(event[QStringLiteral("angle")].toDouble(), 2 * M_PI / 5, 1e-9);
      // O lies at s = 0 on the line, and the event is expected to carry exactly that value, while
      // its angle is allowed 1e-9.
      EXPECT_EQ(event[QStringLiteral("s")].toDouble(), 0);
    }
  }
  // The checks inside the loop run only when a birth is met, so this is what makes one mandatory.
  EXPECT_TRUE(birth);
}

TEST(ContinueCommand, BadValuesGiveOneLineAndStatus2) {
  // From the period cases on, the angle range is the valid 1:2, so the refusal must come from the
  // other argument. Period 25 is one above the 24 that the stopped run below uses, and --size is
  // an option of other commands.
  const QList<QStringList> cases{
      {},  // no --angle
      {QStringLiteral("--angle"), QStringLiteral("1")},
      {QStringLiteral("--angle"), QStringLiteral("2:1")},
      {QStringLiteral("--angle"), QStringLiteral("1:1")},
      {QStringLiteral("--angle"), QStringLiteral("0:7")},
      {QStringLiteral("--angle"), QStringLiteral("1e7:1.00001e7")},
      {QStringLiteral("--angle"), QStringLiteral("nan:1")},
      {QStringLiteral("--angle"), QStringLiteral("1:2"), QStringLiteral("--period"),
       QStringLiteral("0:3")},
      {QStringLiteral("--angle"), QStringLiteral("1:2"), QStringLiteral("--period"),
       QStringLiteral("1:25")},
      {QStringLiteral("--angle"), QStringLiteral("1:2"), QStringLiteral("--line"),
       QStringLiteral("1:-1")},
      {QStringLiteral("--angle"), QStringLiteral("1:2"), QStringLiteral("--line"),
       QStringLiteral("0:2e6")},
      {QStringLiteral("--angle"), QStringLiteral("1:2"), QStringLiteral("--line"),
       QStringLiteral("0")},
      {QStringLiteral("--angle"), QStringLiteral("1:2"), QStringLiteral("--format"),
       QStringLiteral("xml")},
      {QStringLiteral("--angle"), QStringLiteral("1:2"), QStringLiteral("--view"),
       QStringLiteral("1,-1,0,1")},
      {QStringLiteral("--angle"), QStringLiteral("1:2"), QStringLiteral("--threads"),
       QStringLiteral("0")},
      {QStringLiteral("--angle"), QStringLiteral("1:2"), QStringLiteral("--size"),
       QStringLiteral("10x10")},
      {QStringLiteral("--angle"), QStringLiteral("1:2"), QStringLiteral("extra")},
  };
  for (const QStringList& arguments : cases) {
    const TProgramRun run = RunContinueCommand(arguments);
    const std::string name = arguments.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(run.Status, 2) << name;
    EXPECT_TRUE(run.Out.isEmpty()) << name;
    // Exactly one line break: neither silence nor a usage text after the message passes.
    EXPECT_EQ(run.Err.count(QLatin1Char('\n')), 1) << name << ": " << run.Err.toStdString();
  }
  // --line belongs to continue alone.
  const TProgramRun orbits =
      RunProgram({QStringLiteral("orbits"), QStringLiteral("--line"), QStringLiteral("0:1")});
  EXPECT_EQ(orbits.Status, 2);
}

// A long run stopped by SIGINT ends with status 130 and writes nothing.
TEST(ContinueCommand, StoppedRunWritesNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("long.csv"));
  // QProcess is used directly because the signal needs the process id while the program is still
  // running, whereas RunProgram hands back a finished run.
  QProcess process;
  process.start(QStringLiteral(QUADRELLE_EXECUTABLE),
                {QStringLiteral("continue"), QStringLiteral("--period"), QStringLiteral("1:24"),
                 QStringLiteral("--angle"), QStringLiteral("0.01:6.28"), QStringLiteral("--view"),
                 QStringLiteral("-5,5,-5,5"), QStringLiteral("-o"), path});
  ASSERT_TRUE(process.waitForStarted(30000));
  // The pause puts the signal within the work rather than at start-up; the wide ranges of periods
  // and angles keep the run going longer than that.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_EQ(process.state(), QProcess::Running);
  ::kill(pid_t(process.processId()), SIGINT);
  ASSERT_TRUE(process.waitForFinished(30000));
  // 130 is 128 + 2, the shell's convention for an end by SIGINT (signal 2). Here the program
  // returns it as its own exit code.
  EXPECT_EQ(process.exitCode(), 130);
  EXPECT_TRUE(process.readAllStandardError().contains("stopped"));
  EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
