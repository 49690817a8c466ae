/*
 * Turns the text of command-line options into typed fields of TProgramOptions. The readers share
 * one pattern: return at once if the option is absent, parse into locals, check the range, and
 * store only after the last check, so a refused value leaves the options as they were. Syntax is
 * left to ParseReal and ParseInteger, which accept a text only as a whole, while limits and the
 * order of bounds are checked here. Quoted puts the user's text into the messages, and
 * FrameDirective and JoinedList serve other parts of the command line.
 */
#include "OptionValues.h"

#include <QCommandLineParser>
#include <QStringList>
#include <array>
#include <cstdint>
#include <limits>

#include "SceneLimits.h"
#include "TextExcerpt.h"

QString Quoted(const QString& text) {
  return QStringLiteral("'%1'").arg(QString::fromStdString(TextExcerpt(text.toStdString())));
}

const QRegularExpression& FrameDirective() {
  // Group 1 is the zero flag and group 2 the width: "%04d" gives "0" and "4", "%d" gives two empty
  // strings. FrameFileName reads the groups by number, so their order must stay. The static is
  // built once, and its initialisation is thread-safe, which matters because the sweep's threads
  // name their files at the same time.
  static const QRegularExpression directive(QStringLiteral("%(0?)([0-9]*)d"));
  return directive;
}

QString JoinedList(const QStringList& items) {
  // Handles the empty list too, for which last() below would be invalid.
  if (items.size() < 2) return items.join(QString());
  return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
         items.last();
}

QString ReadAngleOrSweep(const QCommandLineParser& parser, TProgramOptions& options) {
  if (!parser.isSet(QStringLiteral("angle"))) return QString();
  const QString text = parser.value(QStringLiteral("angle"));
  const QStringList parts = text.split(QLatin1Char(':'));
  // A text without a colon splits into one part and is a plain angle, which leaves Sweep and
  // FrameCount alone.
  if (parts.size() == 1) return ReadOneAngle(parser, options);
  if (parts.size() != 3)
    return QStringLiteral("--angle: %1 is neither an angle nor FROM:TO:COUNT").arg(Quoted(text));
  double from = 0, to = 0;
  int count = 0;
  if (!ParseReal(parts[0], from) || !ParseReal(parts[1], to))
    return QStringLiteral("--angle: %1 is not FROM:TO:COUNT with finite numbers written with '.'")
        .arg(Quoted(text));
  // A count of 1 is still a sweep, of the single angle FROM. FROM may exceed TO, and the angles
  // then run downwards.
  if (!ParseInteger(parts[2], count) || count < 1 || count > 1000000)
    return QStringLiteral("--angle: the frame count %1 is not a whole number from 1 to 1000000")
        .arg(Quoted(parts[2]));
  // With 0:1.5:4, FrameAngle divides the range by COUNT - 1 = 3, so the step is 0.5 and the frames
  // are at 0, 0.5, 1 and 1.5.
  options.FrameCount = count;
  options.Sweep = true;
  options.AngleFrom = from;
  options.AngleTo = to;
  return QString();
}

QString ReadOneAngle(const QCommandLineParser& parser, TProgramOptions& options) {
  if (!parser.isSet(QStringLiteral("angle"))) return QString();
  const QString text = parser.value(QStringLiteral("angle"));
  double angle = 0;
  if (!ParseReal(text, angle))
    return QStringLiteral("--angle: %1 is not a finite number of radians written with '.'")
        .arg(Quoted(text));
  // Both ends get the same angle, so code that reads the range sees one of zero width.
  options.AngleFrom = angle;
  options.AngleTo = angle;
  return QString();
}

QString ReadOrbitLength(const QCommandLineParser& parser, TProgramOptions& options, int limit) {
  if (!parser.isSet(QStringLiteral("length"))) return QString();
  const QString text = parser.value(QStringLiteral("length"));
  int length = 0;
  // The upper limit comes from the caller, so commands can allow different lengths.
  if (!ParseInteger(text, length) || length < 0 || length > limit)
    return QStringLiteral("--length: %1 is not a whole number from 0 to %2")
        .arg(Quoted(text))
        .arg(limit);
  options.Length = length;
  return QString();
}

QString ReadSeed(const QCommandLineParser& parser, TProgramOptions& options) {
  if (!parser.isSet(QStringLiteral("seed"))) return QString();
  const QString text = parser.value(QStringLiteral("seed"));
  std::uint32_t seed = 0;
  // The unsigned 32-bit type does the range check: from_chars takes no minus sign for it and
  // reports 4294967296 as out of range, so nothing wraps round.
  if (!ParseInteger(text, seed))
    return QStringLiteral("--seed: %1 is not a whole number from 0 to 4294967295")
        .arg(Quoted(text));
  options.Seed = seed;
  return QString();
}

QString ReadThreads(const QCommandLineParser& parser, TProgramOptions& options) {
  if (!parser.isSet(QStringLiteral("threads"))) return QString();
  const QString text = parser.value(QStringLiteral("threads"));
  int threads = 0;
  // Zero is refused although it is the field's default; one thread per core is had by leaving the
  // option out.
  if (!ParseInteger(text, threads) || threads < 1 || threads > 1024)
    return QStringLiteral("--threads: %1 is not a whole number from 1 to 1024").arg(Quoted(text));
  options.Threads = threads;
  return QString();
}

QString ReadView(const QCommandLineParser& parser, TProgramOptions& options) {
  if (!parser.isSet(QStringLiteral("view"))) return QString();
  const QString text = parser.value(QStringLiteral("view"));
  const QStringList parts = text.split(QLatin1Char(','));
  std::array<TKvR, 4> view{};
  bool ok = parts.size() == 4;
  // The count is tested first and the loop ends at the first bad number, so parts is not indexed
  // beyond its end.
  for (int k = 0; ok && k < 4; ++k) ok = ParseReal(parts[k], view[std::size_t(k)]);
  if (!ok)
    return QStringLiteral(
               "--view: %1 is not XMIN,XMAX,YMIN,YMAX with four finite numbers "
               "written with '.'")
        .arg(Quoted(text));
  // Written as a negated "less than", so equal bounds are refused as well and the width stays
  // above zero.
  if (!(view[0] < view[1])) return QStringLiteral("--view: XMIN must be less than XMAX");
  if (!(view[2] < view[3])) return QStringLiteral("--view: YMIN must be less than YMAX");
  // Two finite bounds can still be so far apart that their difference overflows to infinity.
  if (!std::isfinite(view[1] - view[0]) || !std::isfinite(view[3] - view[2]))
    return QStringLiteral("--view: the rectangle is too large");
  options.View = view;
  return QString();
}

QString ReadSize(const QCommandLineParser& parser, TProgramOptions& options) {
  if (!parser.isSet(QStringLiteral("size"))) return QString();
  const QString text = parser.value(QStringLiteral("size"));
  const QStringList parts = text.split(QLatin1Char('x'));
  // Parsed as 64-bit so that a side too large for int still reaches the message about the bitmap's
  // size.
  std::int64_t w = 0, h = 0;
  if (parts.size() != 2 || !ParseInteger(parts[0], w) || !ParseInteger(parts[1], h))
    return QStringLiteral("--size: %1 is not WxH with two whole numbers").arg(Quoted(text));
  if (w < 1 || h < 1)
    return QStringLiteral("--size: %1 has no pixels (width and height must be at least 1)")
        .arg(Quoted(text));
  // The sides are held to the int range before the product is taken, so width times height times 4
  // bytes fits in 64 unsigned bits. 1920x1080 needs 8294400 bytes.
  if (w > std::numeric_limits<int>::max() || h > std::numeric_limits<int>::max() ||
      std::uint64_t(w) * std::uint64_t(h) * 4 > SceneLimits::MaxPictureBytes)
    return QStringLiteral("--size: %1 is a bitmap above 1 GiB").arg(Quoted(text));
  options.Size = QSize(int(w), int(h));
  options.SizeGiven = true;
  return QString();
}

QString ReadPeriodRange(const QCommandLineParser& parser, TProgramOptions& options) {
  if (!parser.isSet(QStringLiteral("period"))) return QString();
  const QString text = parser.value(QStringLiteral("period"));
  const QStringList parts = text.split(QLatin1Char(':'));
  int low = 0, high = 0;
  // A single N becomes the range N to N: the comma expression copies low into high and yields
  // true.
  const bool ok =
      (parts.size() == 1 && ParseInteger(parts[0], low) && (high = low, true)) ||
      (parts.size() == 2 && ParseInteger(parts[0], low) && ParseInteger(parts[1], high));
  if (!ok || low < 1 || high > SceneLimits::MaxSearchPeriod)
    return QStringLiteral("--period: %1 is not N or MIN:MAX with whole numbers from 1 to %2")
        .arg(Quoted(text))
        .arg(SceneLimits::MaxSearchPeriod);
  // Together with the check above this keeps both ends within limits: 3:0 passes there, since only
  // low is tested against 1, and is refused here.
  if (low > high)
    return QStringLiteral("--period: MIN must not exceed MAX in %1").arg(Quoted(text));
  options.PeriodMin = low;
  options.PeriodMax = high;
  return QString();
}

QString ReadCsvOrJson(const QCommandLineParser& parser, TProgramOptions& options) {
  if (!parser.isSet(QStringLiteral("format"))) return QString();
  const QString text = parser.value(QStringLiteral("format"));
  // The comparison is case-sensitive, so "JSON" is refused.
  if (text != QLatin1String("csv") && text != QLatin1String("json"))
    return QStringLiteral("--format: %1 is neither 'csv' nor 'json'").arg(Quoted(text));
  options.Json = text == QLatin1String("json");
  return QString();
}

QString ReadSteps(const QCommandLineParser& parser, TProgramOptions& options) {
  if (!parser.isSet(QStringLiteral("steps"))) return QString();
  const QString text = parser.value(QStringLiteral("steps"));
  int steps = 0;
  if (!ParseInteger(text, steps) || steps < 1 || steps > SceneLimits::MaxIndicatorSteps)
    return QStringLiteral("--steps: %1 is not a whole number from 1 to %2")
        .arg(Quoted(text))
        .arg(SceneLimits::MaxIndicatorSteps);
  // Steps is an optional, so a command can tell a given number from none and apply its own
  // default.
  options.Steps = steps;
  return QString();
}
