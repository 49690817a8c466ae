/*
 * Turns the option values of each command into fields of TProgramOptions. A command's reader runs
 * its steps in a fixed order and stops at the first that returns text, so the options may be
 * partly filled when an error comes back. The order matters because later checks read fields that
 * earlier steps set: the output name is judged against Sweep, Sharded, Field and Size, and the
 * analysis options against ShadeDensity and Length. The helpers in the unnamed namespace hold what
 * several readers share or what makes one reader too long, and chart and area are two paths
 * through one helper.
 */
#include "CommandReaders.h"

#include <QCommandLineParser>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>

#include "MainPicture.h"
#include "OptionValues.h"
#include "PictureFile.h"
#include "PointExport.h"
#include "SceneLimits.h"

namespace {

// FROM:TO (two finite numbers written with '.') into From and To.
bool ParseRange(const QString& text, double& from, double& to) {
  // split() keeps empty parts, so "1:2:3" gives three parts and is refused here, while "1:" gives
  // two and leaves the empty one to ParseReal. From may already be overwritten when the second
  // number fails, which is why callers pass locals and copy them to the options afterwards.
  const QStringList parts = text.split(QLatin1Char(':'));
  return parts.size() == 2 && ParseReal(parts[0], from) && ParseReal(parts[1], to);
}

// The lower end is open and the upper end closed: 0 is refused, MaxChartAngle itself is accepted.
// A NaN fails both comparisons and is refused too.
bool InChartAngles(double angle) { return angle > 0 && angle <= SceneLimits::MaxChartAngle; }

// 17 significant digits identify a double uniquely, so the bound shown in a message reads back as
// exactly the bound tested.
QString ChartAnglesText() { return QString::number(SceneLimits::MaxChartAngle, 'g', 17); }

// Render's analysis: --field, --colour-by, --steps, --manifolds; the first error, or empty.
QString ReadAnalysisOptions(const QCommandLineParser& parser, TProgramOptions& options) {
  // Reads one indicator name for either option. An option not given returns no error and leaves
  // value untouched, so an empty optional keeps meaning "not asked for".
  auto indicator = [&parser](const char* option, bool random,
                             std::optional<Analysis::EIndicator>& value) -> QString {
    if (!parser.isSet(QString::fromLatin1(option))) return QString();
    const QString text = parser.value(QString::fromLatin1(option));
    // "random" is accepted without storing anything, so --colour-by random counts as no indicator
    // below: together with --steps alone it is refused like --steps by itself.
    if (random && text == QLatin1String("random")) return QString();
    value = Analysis::IndicatorFromName(text.toStdString());
    if (value) return QString();
    // The three-argument arg() fills the places in one pass, so a '%' inside the quoted text is
    // not taken for a place marker.
    return QStringLiteral("--%1: %2 is not %3fli, megno, digits, rotation or escape")
        .arg(QString::fromLatin1(option), Quoted(text),
             random ? QStringLiteral("random, ") : QString());
  };
  QString error = indicator("field", false, options.Field);
  if (error.isEmpty()) error = indicator("colour-by", true, options.ColourBy);
  if (error.isEmpty()) error = ReadSteps(parser, options);
  if (!error.isEmpty()) return error;
  // Needs all three values read above: steps have a meaning in render just when an indicator is
  // computed.
  if (options.Steps && !options.Field && !options.ColourBy)
    return QStringLiteral("--steps applies only with --field or --colour-by");
  if (parser.isSet(QStringLiteral("manifolds"))) {
    const QString text = parser.value(QStringLiteral("manifolds"));
    double arc = 0;
    // The negated comparison refuses 0, negative numbers and NaN in one test; an arc of exactly
    // MaxManifoldArc passes.
    if (!ParseReal(text, arc) || !(arc > 0) || arc > SceneLimits::MaxManifoldArc)
      return QStringLiteral("--manifolds: %1 is not an arc length above 0 and at most %2")
          .arg(Quoted(text))
          .arg(SceneLimits::MaxManifoldArc);
    options.ManifoldArc = arc;
  }
  // A field is drawn instead of orbits, so options that colour, shade or lengthen orbits
  // contradict it. ShadeDensity must have been read before this point.
  if (options.Field) {
    if (options.ColourBy) return QStringLiteral("--field and --colour-by exclude each other");
    if (options.ShadeDensity)
      return QStringLiteral("--field and --shade density exclude each other");
    if (parser.isSet(QStringLiteral("length")))
      return QStringLiteral("--length does not apply to --field (its orbits run --steps steps)");
  }
  // Without --steps the colouring runs over the orbit length, which must then be a valid number of
  // indicator steps. For example, --length 0 with --colour-by fli is refused, but adding --steps
  // 1000 skips this check.
  if (options.ColourBy && !options.Steps) {
    const int length = options.Length.value_or(MainPicture::DefaultHighResLength);
    if (length < 1 || length > SceneLimits::MaxIndicatorSteps)
      return QStringLiteral("--colour-by: the orbit length %1 is not from 1 to %2; give --steps")
          .arg(length)
          .arg(SceneLimits::MaxIndicatorSteps);
  }
  // Sharding a sweep shares out whole frames, each a finished picture, so these options stay
  // allowed there. A shard of a single picture writes a part file instead and cannot carry them.
  if (options.Sharded && !options.Sweep &&
      (options.Field || options.ColourBy || options.ManifoldArc))
    return QStringLiteral(
        "--shard of one picture writes a part file: it takes no --field, "
        "--colour-by or --manifolds");
  return QString();
}

// --axes or --no-axes (the axes are drawn unless --no-axes).
QString ReadAxes(const QCommandLineParser& parser, TProgramOptions& options) {
  const bool noAxes = parser.isSet(QStringLiteral("no-axes"));
  if (parser.isSet(QStringLiteral("axes")) && noAxes)
    return QStringLiteral("--axes and --no-axes exclude each other");
  // With neither option given this stores true, so --axes merely states the default. The clash of
  // both is refused before Axes is touched.
  options.Axes = !noAxes;
  return QString();
}

// Render's output file -o, against what is drawn; the error, or empty.
QString ReadRenderOutput(const QCommandLineParser& parser, TProgramOptions& options) {
  // Must run last in ReadRenderOptions: which names are valid depends on the shard, sweep, field,
  // overlays, size and frame count read before.
  options.Output = parser.value(QStringLiteral("output"));
  if (options.Output.isEmpty()) return QStringLiteral("render needs an output file: -o FILE");
  // The part file has its own complete set of rules and returns from this block; the picture
  // format, PNG side and frame number tests further down do not concern it.
  if (options.Sharded && !options.Sweep) {
    if (!options.Output.endsWith(QLatin1String(".npz"), Qt::CaseInsensitive))
      return QStringLiteral(
                 "-o: a shard of one picture is a part file: the name must end in .npz, not %1")
          .arg(Quoted(options.Output));
    // A seed that is not given is drawn anew for a run, so shards computed by separate runs would
    // disagree on the orbit colours.
    if (!options.Seed)
      return QStringLiteral("--shard: the shards of one picture need the same --seed");
    if (options.Periodic)
      return QStringLiteral("--periodic: a shard of one picture carries no periodic orbits");
    if (options.Output.contains(QLatin1Char('%')))
      return QStringLiteral("-o: %1 may hold no '%' for one picture").arg(Quoted(options.Output));
    return QString();
  }
  // True when the file receives the field's numbers rather than a picture. Without --field it is
  // false whatever the suffix, and the name must then pass as a picture's.
  const bool values = options.Field && IsFieldValuesFile(options.Output);
  if (values && (options.Periodic || options.ManifoldArc))
    return QStringLiteral("--%1 draws into a picture: the field's values (.npy, .npz) take none")
        .arg(options.Periodic ? QStringLiteral("periodic") : QStringLiteral("manifolds"));
  // The list of suffixes in the message grows by .npy and .npz when a field is asked for, matching
  // what the test lets through.
  if (!values && PictureFormatOf(options.Output).isEmpty())
    return QStringLiteral("-o: the file name must end in %1, not %2")
        .arg(options.Field ? QStringLiteral(".npy, .npz, ") + PictureFileTypes()
                           : PictureFileTypes(),
             Quoted(options.Output));
  // The limit is on the longer side, not the area: 1920x1080 is judged by 1920. Other picture
  // formats skip it.
  if (!values && PictureFormatOf(options.Output) == "PNG" &&
      std::max(options.Size.width(), options.Size.height()) > SceneLimits::MaxPngSide)
    return QStringLiteral(
               "--size: %1x%2 has a side above %3 pixels, the most a PNG file holds "
               "for its readers (write .bmp instead)")
        .arg(options.Size.width())
        .arg(options.Size.height())
        .arg(SceneLimits::MaxPngSide);
  // Comparing the two counts finds stray percent signs. "frame-%04d.png" gives 1 and 1 and passes;
  // "a%b-%d.png" gives 1 directive but 2 percent signs and is refused, as is "a%b.png" with 0 and
  // 1.
  const qsizetype directives = options.Output.count(FrameDirective());
  const qsizetype percents = options.Output.count(QLatin1Char('%'));
  if (directives > 1 || percents != directives)
    return QStringLiteral("-o: %1 may hold one frame number (%d, %04d) and no other '%'")
        .arg(Quoted(options.Output));
  // Frames of a sweep would overwrite one another under a single name. A sweep of one frame has no
  // such clash and may do without the number.
  if (options.Sweep && options.FrameCount > 1 && directives == 0)
    return QStringLiteral(
        "-o: a sweep needs a frame number in the file name, e.g. "
        "frame-%04d.png");
  return QString();
}

// The chart command's options (Area false) or the area command's; the first error, or empty.
QString ReadChartOrArea(const QCommandLineParser& parser, TProgramOptions& options, bool area) {
  // Both commands need --angle and then share threads, steps and size. Area ends after its view;
  // chart goes on to its line, indicator and output file.
  if (!parser.isSet(QStringLiteral("angle")))
    return area ? QStringLiteral("area needs its angles: --angle FROM:TO:COUNT")
                : QStringLiteral("chart needs its angles: --angle FROM:TO");
  const QString angles = parser.value(QStringLiteral("angle"));
  double from = 0, to = 0;
  if (area) {
    // One angle, or FROM:TO:COUNT.
    const QStringList parts = angles.split(QLatin1Char(':'));
    // A single angle is the case of one frame, so the count starts at 1 and is replaced just in
    // the three-part form.
    int count = 1;
    if (parts.size() == 1) {
      if (!ParseReal(angles, from) || !InChartAngles(from))
        return QStringLiteral("--angle: %1 is not an angle above 0 and at most π = %2")
            .arg(Quoted(angles), ChartAnglesText());
      to = from;
    } else {
      // The count is not optional in a range: "1:2" has two parts and is refused here.
      if (parts.size() != 3 || !ParseReal(parts[0], from) || !ParseReal(parts[1], to))
        return QStringLiteral(
                   "--angle: %1 is not FROM:TO:COUNT with finite numbers written "
                   "with '.'")
            .arg(Quoted(angles));
      // Equal ends are refused even with a count of 1, so "1:1:1" fails while the plain "1" is
      // accepted.
      if (!InChartAngles(from) || !InChartAngles(to) || !(from < to))
        return QStringLiteral("--angle: %1 needs 0 < FROM < TO <= π = %2")
            .arg(Quoted(angles), ChartAnglesText());
      if (!ParseInteger(parts[2], count) || count < 1 || count > SceneLimits::MaxAreaAngles)
        return QStringLiteral("--angle: the count %1 is not a whole number from 1 to %2")
            .arg(Quoted(parts[2]))
            .arg(SceneLimits::MaxAreaAngles);
    }
    // The area command keeps its number of angles in the field that counts a sweep's frames; Sweep
    // is not set here.
    options.FrameCount = count;
  } else {
    if (!ParseRange(angles, from, to))
      return QStringLiteral("--angle: %1 is not FROM:TO with finite numbers written with '.'")
          .arg(Quoted(angles));
    if (!InChartAngles(from) || !InChartAngles(to) || !(from < to))
      return QStringLiteral("--angle: %1 needs 0 < FROM < TO <= π = %2")
          .arg(Quoted(angles), ChartAnglesText());
  }
  // Reached by both commands after their range checks, so a refused angle never gets into the
  // options. For a single area angle the two fields are equal.
  options.AngleFrom = from;
  options.AngleTo = to;

  if (const QString error = ReadThreads(parser, options); !error.isEmpty()) return error;
  if (const QString error = ReadSteps(parser, options); !error.isEmpty()) return error;
  if (const QString error = ReadSize(parser, options); !error.isEmpty()) return error;
  // Tested after ReadSize because it reads the Size and SizeGiven found there. One side above the
  // limit is enough to refuse, and a size that was not given is not measured.
  if (options.SizeGiven && (options.Size.width() > SceneLimits::MaxPlotSide ||
                            options.Size.height() > SceneLimits::MaxPlotSide))
    return QStringLiteral("--size: %1 has a side above %2")
        .arg(Quoted(parser.value(QStringLiteral("size"))))
        .arg(SceneLimits::MaxPlotSide);
  if (area) return ReadView(parser, options);

  if (!parser.isSet(QStringLiteral("line")))
    return QStringLiteral("chart needs its line: --line S0:S1");
  const QString line = parser.value(QStringLiteral("line"));
  double s0 = 0, s1 = 0;
  if (!ParseRange(line, s0, s1))
    return QStringLiteral("--line: %1 is not S0:S1 with finite numbers written with '.'")
        .arg(Quoted(line));
  // Since S0 < S1 is tested first, checking the low end against -MaxStart and the high end against
  // MaxStart bounds both. "0.5:0.5" fails as an empty range.
  if (!(s0 < s1) || s0 < -SceneLimits::MaxStart || s1 > SceneLimits::MaxStart)
    return QStringLiteral("--line: %1 needs -%2 <= S0 < S1 <= %2")
        .arg(Quoted(line), QString::number(SceneLimits::MaxStart, 'g', 17));
  options.Line = std::array<double, 2>{s0, s1};
  const QString indicator = parser.value(QStringLiteral("indicator"));
  // Rotation stands unless --indicator replaces it. Chart stores its indicator in the same field
  // as render's --field, and an unknown name empties it just before the error returns.
  options.Field = Analysis::EIndicator::Rotation;
  if (parser.isSet(QStringLiteral("indicator"))) {
    options.Field = Analysis::IndicatorFromName(indicator.toStdString());
    if (!options.Field)
      return QStringLiteral("--indicator: %1 is not fli, megno, digits, rotation or escape")
          .arg(Quoted(indicator));
  }
  options.Output = parser.value(QStringLiteral("output"));
  if (options.Output.isEmpty()) return QStringLiteral("chart needs an output file: -o FILE");
  if (!options.Output.endsWith(QLatin1String(".npy"), Qt::CaseInsensitive) &&
      PictureFormatOf(options.Output).isEmpty())
    return QStringLiteral("-o: the file name must end in .npy, %1, not %2")
        .arg(PictureFileTypes(), Quoted(options.Output));
  return QString();
}

// A sweep of angles is render's alone.
QString RefuseSweep(const TProgramOptions& options) {
  // For commands that share ReadAngleOrSweep with render but work at one angle. It reads Sweep, so
  // call it after that reader.
  return options.Sweep ? QStringLiteral("--angle: FROM:TO:COUNT applies only to the render command")
                       : QString();
}

}  // namespace

QString ReadWindowOptions(const QCommandLineParser& parser, TProgramOptions& options) {
  // value(0) gives an empty string when there is no argument, so starting the window without a
  // file needs no separate case.
  options.SessionFile = parser.positionalArguments().value(0);
  QString error = ReadAngleOrSweep(parser, options);
  if (error.isEmpty()) error = ReadOrbitLength(parser, options, SceneLimits::MaxOrbitLength);
  if (error.isEmpty()) error = ReadSeed(parser, options);
  if (error.isEmpty()) error = ReadThreads(parser, options);
  // The sweep is refused last, so a malformed length, seed or thread count is reported before it.
  return error.isEmpty() ? RefuseSweep(options) : error;
}

QString ReadRenderOptions(const QCommandLineParser& parser, TProgramOptions& options) {
  QString error = ReadAngleOrSweep(parser, options);
  // Same reader as the window's, but with render's own limit on the length, MaxStreamedLength
  // instead of MaxOrbitLength.
  if (error.isEmpty()) error = ReadOrbitLength(parser, options, SceneLimits::MaxStreamedLength);
  if (error.isEmpty()) error = ReadSeed(parser, options);
  if (error.isEmpty()) error = ReadThreads(parser, options);
  if (error.isEmpty()) error = ReadAxes(parser, options);
  if (!error.isEmpty()) return error;
  options.Frame = parser.isSet(QStringLiteral("frame"));
  // The error declared in this condition hides the outer one, which is known to be empty here.
  if (const QString error = ReadView(parser, options); !error.isEmpty()) return error;
  if (const QString error = ReadSize(parser, options); !error.isEmpty()) return error;

  if (parser.isSet(QStringLiteral("shade"))) {
    const QString text = parser.value(QStringLiteral("shade"));
    if (text != QLatin1String("none") && text != QLatin1String("density"))
      return QStringLiteral("--shade: %1 is neither 'none' nor 'density'").arg(Quoted(text));
    options.ShadeDensity = text == QLatin1String("density");
    // Tells "--shade none" from no --shade at all: both leave the shading off, but options that
    // were given override the values of a session.
    options.ShadeGiven = true;
  }

  if (parser.isSet(QStringLiteral("periodic"))) {
    const QString text = parser.value(QStringLiteral("periodic"));
    // N, or FROM:TO, as --period of the orbits command.
    QStringList parts = text.split(QLatin1Char(':'));
    // A lone N becomes the range N:N, so "5" is stored as {5, 5} and the tests below serve both
    // forms.
    if (parts.size() == 1) parts << parts[0];
    int from = 0, to = 0;
    // The order of the tests matters: the numbers are compared once both have parsed. 1 <= FROM,
    // FROM <= TO and TO <= the limit together bound both ends.
    if (parts.size() != 2 || !ParseInteger(parts[0], from) || !ParseInteger(parts[1], to) ||
        from < 1 || from > to || to > SceneLimits::MaxSearchPeriod)
      return QStringLiteral(
                 "--periodic: %1 is not N or FROM:TO with whole numbers 1 <= FROM <= TO <= %2")
          .arg(Quoted(text))
          .arg(SceneLimits::MaxSearchPeriod);
    options.Periodic = std::array<int, 2>{from, to};
  }

  if (parser.isSet(QStringLiteral("shard"))) {
    const QString text = parser.value(QStringLiteral("shard"));
    const QStringList parts = text.split(QLatin1Char('/'));
    int shard = 0, shards = 0;
    if (parts.size() != 2 || !ParseInteger(parts[0], shard) || !ParseInteger(parts[1], shards))
      return QStringLiteral("--shard: %1 is not K/N with two whole numbers").arg(Quoted(text));
    // Shards count from 0, so with N = 4 the values 0/4 to 3/4 pass and 4/4 is refused. 0/1 is
    // valid and still sets Sharded, so it writes a part file.
    if (shards < 1 || shards > SceneLimits::MaxShards || shard < 0 || shard >= shards)
      return QStringLiteral("--shard: %1 needs 0 <= K < N <= %2")
          .arg(Quoted(text))
          .arg(SceneLimits::MaxShards);
    options.Shard = shard;
    options.Shards = shards;
    options.Sharded = true;
  }

  // Must follow --shade and --shard, whose results it tests for conflicts.
  if (const QString error = ReadAnalysisOptions(parser, options); !error.isEmpty()) return error;
  if (parser.isSet(QStringLiteral("session"))) {
    options.SessionFile = parser.value(QStringLiteral("session"));
    if (options.SessionFile.isEmpty()) return QStringLiteral("--session: no file name");
    if (options.Sweep || options.Sharded)
      return QStringLiteral("--session renders one picture: it takes no sweep and no --shard");
  }

  if (parser.isSet(QStringLiteral("points"))) {
    options.Points = parser.value(QStringLiteral("points"));
    // The kind is taken from the file name, and a bad name is reported before the conflicts below.
    // Those exist because the file holds the orbit points of one whole set.
    if (PointFileKindOf(options.Points) == TPointFileKind::Unknown)
      return QStringLiteral("--points: the file name must end in .npy or .csv, not %1")
          .arg(Quoted(options.Points));
    if (options.Sweep)
      return QStringLiteral("--points: a sweep draws a set at each angle; give one angle");
    if (options.Sharded)
      return QStringLiteral("--points: a shard draws a part of the set; render it whole");
    if (options.Field) return QStringLiteral("--points: --field draws no orbits");
  }
  return ReadRenderOutput(parser, options);
}

QString ReadMergeOptions(const QCommandLineParser& parser, TProgramOptions& options) {
  if (const QString error = ReadAxes(parser, options); !error.isEmpty()) return error;
  // The first positional argument is the command word itself, so "merge a.npz b.npz" leaves the
  // two file names. They are not opened or checked here.
  options.Parts = parser.positionalArguments().mid(1);
  if (options.Parts.isEmpty()) return QStringLiteral("merge needs part files: merge PART.npz...");
  options.Output = parser.value(QStringLiteral("output"));
  if (options.Output.isEmpty()) return QStringLiteral("merge needs an output file: -o FILE");
  if (PictureFormatOf(options.Output).isEmpty())
    return QStringLiteral("-o: the file name must end in %1, not %2")
        .arg(PictureFileTypes(), Quoted(options.Output));
  return QString();
}

QString ReadOrbitsOptions(const QCommandLineParser& parser, TProgramOptions& options) {
  QString error = ReadAngleOrSweep(parser, options);
  if (error.isEmpty()) error = ReadThreads(parser, options);
  // ReadAngleOrSweep accepts a sweep, which this command cannot run, so it is refused before the
  // search options are read.
  if (error.isEmpty()) error = RefuseSweep(options);
  if (error.isEmpty()) error = ReadView(parser, options);
  if (error.isEmpty()) error = ReadPeriodRange(parser, options);
  if (error.isEmpty()) error = ReadCsvOrJson(parser, options);
  return error;
}

QString ReadManifoldOptions(const QCommandLineParser& parser, TProgramOptions& options) {
  QString error = ReadOneAngle(parser, options);
  if (error.isEmpty()) error = ReadThreads(parser, options);
  if (!error.isEmpty()) return error;
  if (parser.isSet(QStringLiteral("length"))) {
    const QString text = parser.value(QStringLiteral("length"));
    // Parses straight into the options, so a refused number may stay in Arc; the returned error is
    // what stops the command. Without --length Arc keeps its earlier value.
    if (!ParseReal(text, options.Arc) || !(options.Arc > 0) ||
        options.Arc > SceneLimits::MaxManifoldArc)
      return QStringLiteral("--length: %1 is not an arc length above 0 and at most %2")
          .arg(Quoted(text))
          .arg(SceneLimits::MaxManifoldArc);
  }
  if (parser.isSet(QStringLiteral("point"))) {
    const QString text = parser.value(QStringLiteral("point"));
    // "H" and "h" both mean the fixed point and change nothing. Otherwise "1,0.5" fills Point with
    // 1 and 0.5, and AtH is cleared once both have parsed.
    if (text.compare(QLatin1String("H"), Qt::CaseInsensitive) != 0) {
      const QStringList parts = text.split(QLatin1Char(','));
      if (parts.size() != 2 || !ParseReal(parts[0], options.Point[0]) ||
          !ParseReal(parts[1], options.Point[1]))
        return QStringLiteral(
                   "--point: %1 is neither H nor x,y with finite numbers written with "
                   "'.'")
            .arg(Quoted(text));
      options.AtH = false;
    }
  }
  if (parser.isSet(QStringLiteral("period"))) {
    const QString text = parser.value(QStringLiteral("period"));
    if (!ParseInteger(text, options.Period) || options.Period < 1 ||
        options.Period > SceneLimits::MaxNewtonPeriod)
      return QStringLiteral("--period: %1 is not a whole number from 1 to %2")
          .arg(Quoted(text))
          .arg(SceneLimits::MaxNewtonPeriod);
    // Relies on --point having been read above. "--period 3" alone is refused, "--period 1" is
    // harmless, and "--point 0.5,0 --period 3" passes.
    if (options.AtH && options.Period != 1)
      return QStringLiteral("--period: H has period 1; give --point x,y for another orbit");
  }
  if (parser.isSet(QStringLiteral("branch"))) {
    const QString text = parser.value(QStringLiteral("branch"));
    // Naming one kind of branch switches the other off; "both" leaves the two flags as they were.
    if (text == QLatin1String("stable"))
      options.UnstableBranches = false;
    else if (text == QLatin1String("unstable"))
      options.StableBranches = false;
    else if (text != QLatin1String("both"))
      return QStringLiteral("--branch: %1 is not stable, unstable or both").arg(Quoted(text));
  }
  if (parser.isSet(QStringLiteral("format")) &&
      parser.value(QStringLiteral("format")) != QLatin1String("csv"))
    return QStringLiteral("--format: %1 is not csv")
        .arg(Quoted(parser.value(QStringLiteral("format"))));
  return QString();
}

QString ReadContinueOptions(const QCommandLineParser& parser, TProgramOptions& options) {
  if (!parser.isSet(QStringLiteral("angle")))
    return QStringLiteral("continue needs the range of angles: --angle FROM:TO");
  const QString angle = parser.value(QStringLiteral("angle"));
  double from = 0, to = 0;
  if (!ParseRange(angle, from, to))
    return QStringLiteral(
               "--angle: %1 is not FROM:TO with finite numbers of radians written "
               "with '.'")
        .arg(Quoted(angle));
  // The magnitude is limited at both ends, so negative angles pass here, unlike in chart and area.
  if (std::fabs(from) > SceneLimits::MaxAngle || std::fabs(to) > SceneLimits::MaxAngle)
    return QStringLiteral("--angle: %1 has an angle beyond %2 radians")
        .arg(Quoted(angle))
        .arg(SceneLimits::MaxAngle);
  if (!(from < to))
    return QStringLiteral("--angle: FROM must be less than TO in %1").arg(Quoted(angle));
  // Limits the width of the range apart from its position; FROM < TO was checked just before, so
  // the difference is positive.
  if (to - from > SceneLimits::MaxContinuationSpan)
    return QStringLiteral("--angle: %1 spans more than one turn (%2 radians)")
        .arg(Quoted(angle))
        .arg(SceneLimits::MaxContinuationSpan, 0, 'g', 17);
  options.AngleFrom = from;
  options.AngleTo = to;
  if (parser.isSet(QStringLiteral("line"))) {
    const QString text = parser.value(QStringLiteral("line"));
    // Parsed into a local, so Line stays unset unless the range passes the checks; unset means
    // that the search window decides.
    std::array<double, 2> line{};
    if (!ParseRange(text, line[0], line[1]))
      return QStringLiteral("--line: %1 is not S0:S1 with finite numbers written with '.'")
          .arg(Quoted(text));
    if (std::fabs(line[0]) > SceneLimits::MaxStart || std::fabs(line[1]) > SceneLimits::MaxStart)
      return QStringLiteral("--line: %1 has a distance beyond %2")
          .arg(Quoted(text))
          .arg(SceneLimits::MaxStart);
    if (!(line[0] < line[1]))
      return QStringLiteral("--line: S0 must be less than S1 in %1").arg(Quoted(text));
    options.Line = line;
  }
  QString error = ReadThreads(parser, options);
  if (error.isEmpty()) error = ReadView(parser, options);
  if (error.isEmpty()) error = ReadPeriodRange(parser, options);
  if (error.isEmpty()) error = ReadCsvOrJson(parser, options);
  if (!error.isEmpty()) return error;
  if (parser.isSet(QStringLiteral("output"))) {
    options.Output = parser.value(QStringLiteral("output"));
    // An empty name is an error and does not fall back to standard output, which is used when -o
    // is absent.
    if (options.Output.isEmpty()) return QStringLiteral("-o: no file name");
  }
  return QString();
}

QString ReadChartOptions(const QCommandLineParser& parser, TProgramOptions& options) {
  return ReadChartOrArea(parser, options, false);
}

QString ReadAreaOptions(const QCommandLineParser& parser, TProgramOptions& options) {
  return ReadChartOrArea(parser, options, true);
}
