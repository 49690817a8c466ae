#include "ProgramOptions.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "FieldFile.h"
#include "MainPicture.h"
#include "PictureFile.h"
#include "PointExport.h"
#include "TextExcerpt.h"

namespace {

const QRegularExpression kFrameDirective(QStringLiteral("%(0?)([0-9]*)d"));
constexpr int kMaxOrbitPeriod = SceneLimits::MaxSearchPeriod;
constexpr int kMaxIndicatorSteps = SceneLimits::MaxIndicatorSteps;
constexpr double kMaxArc = SceneLimits::MaxManifoldArc;
constexpr int kMaxPeriod = SceneLimits::MaxNewtonPeriod;

// The options of one sub-command only (render's besides the common ones).
constexpr const char* kRenderOnly[] = {"view",      "size",     "axes",   "no-axes",   "output",
                                       "shade",     "shard",    "field",  "colour-by", "steps",
                                       "manifolds", "periodic", "points", "session", "frame"};
constexpr const char* kManifoldOnly[] = {"point", "branch"};
constexpr const char* kContinueOnly[] = {"line"};
// The options of the orbits and manifold commands.
constexpr const char* kOrbitsAndManifold[] = {"period", "format"};

void AddOptions(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral(
      "An explorer of Hénon's area-preserving quadratic map.\n"
      "Without a command the window opens; `render` writes the picture to a file without a "
      "window or a display; `merge` joins the part files of `render --shard` into the picture; "
      "`orbits` lists the symmetric periodic orbits with their stability; `manifold` prints the "
      "stable and unstable curves of a hyperbolic point as CSV; `continue` follows the "
      "symmetric periodic orbits over a range of angles; `chart` charts an indicator over the "
      "angle and the line of symmetry; `area` prints the area of the starts that stay bounded at "
      "a list of angles.\n"
      "Ctrl+C (SIGINT) or SIGTERM stops every command cleanly: no file is left behind, the "
      "files it was to write stay as they were, and the exit status is 130."));
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.addPositionalArgument(
      QStringLiteral("command"),
      QStringLiteral("render: write the picture to -o FILE. merge PART.npz...: join the part "
                     "files of every shard into the picture -o FILE. orbits: print the "
                     "symmetric periodic orbits (period, kind, residue, rotation number, first "
                     "point, number of points) on standard output. manifold: print the "
                     "manifolds of H or of a hyperbolic periodic orbit. continue: follow the "
                     "symmetric periodic orbits over --angle FROM:TO. chart: write the "
                     "indicator chart over (angle, line) to -o FILE. area: print the bounded "
                     "area as CSV."),
      QStringLiteral("[render | merge PART... | orbits | manifold | continue | chart | area | "
                     "FILE.quadrelle]"));
  parser.addOptions({
      {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")},
      {{QStringLiteral("v"), QStringLiteral("version")},
       QStringLiteral("Show the program's version.")},
      {QStringLiteral("angle"),
       QStringLiteral("The map's angle in radians (default π/2); for render also FROM:TO:COUNT, "
                      "COUNT frames at evenly spaced angles; chart: FROM:TO across the chart; "
                      "area: FROM:TO:COUNT."),
       QStringLiteral("radians")},
      {QStringLiteral("length"),
       QStringLiteral("Orbit length of the detailed set, 0 to %1 for the window, 0 to %2 for "
                      "render (default %3).")
           .arg(SceneLimits::MaxOrbitLength)
           .arg(SceneLimits::MaxStreamedLength)
           .arg(MainPicture::DefaultHighResLength),
       QStringLiteral("n")},
      {QStringLiteral("seed"),
       QStringLiteral("Seed of the orbit colours, 0 to 4294967295 (default: from the clock)."),
       QStringLiteral("n")},
      {QStringLiteral("threads"),
       QStringLiteral("Threads computing the orbits (default: one per core)."),
       QStringLiteral("n")},
      {QStringLiteral("view"),
       QStringLiteral("render: the world rectangle shown (default: the window's default view "
                      "fitted to the size). orbits: the search window, orbits with a point on "
                      "a symmetry curve inside it (default -1.5,1.5,-1.5,1.5)."),
       QStringLiteral("XMIN,XMAX,YMIN,YMAX")},
      {QStringLiteral("period"),
       QStringLiteral("orbits: the periods searched, N or MIN:MAX from 1 to %1 (default 1:12). "
                      "manifold: the period of the orbit near --point x,y (default 1), 1 to %2.")
           .arg(kMaxOrbitPeriod)
           .arg(kMaxPeriod),
       QStringLiteral("MIN:MAX|n")},
      {QStringLiteral("format"),
       QStringLiteral("orbits: csv (the default; one line per orbit) or json (with all the "
                      "points). manifold: csv (the default)."),
       QStringLiteral("csv|json")},
      {QStringLiteral("size"), QStringLiteral("render: picture size (default 1920x1080)."),
       QStringLiteral("WxH")},
      {QStringLiteral("axes"),
       QStringLiteral("render, merge: draw the coordinate axes (the default).")},
      {QStringLiteral("no-axes"),
       QStringLiteral("render, merge: leave the coordinate axes out (merge: pass what the "
                      "render of the parts had).")},
      {QStringLiteral("frame"),
       QStringLiteral("render: draw an axis out of view along the picture's edge, with its "
                      "ticks and labels.")},
      {QStringLiteral("shade"),
       QStringLiteral("render: none (the default), or density: each pixel's colour dimmed by "
                      "how few points reach it."),
       QStringLiteral("none|density")},
      {QStringLiteral("periodic"),
       QStringLiteral("render: draw the symmetric periodic orbits of the periods FROM to TO "
                      "(1 <= FROM <= TO <= %1; N alone for one period) found in the view over "
                      "the picture, elliptic ones filled, hyperbolic ones hollow, coloured by "
                      "period.")
           .arg(SceneLimits::MaxSearchPeriod),
       QStringLiteral("FROM:TO")},
      {QStringLiteral("shard"),
       QStringLiteral("render: compute shard K of N (0 <= K < N): for one picture the orbits "
                      "with index mod N = K, written as a part file -o PART.npz for merge (needs "
                      "--seed); for a sweep the frames i with i mod N = K."),
       QStringLiteral("K/N")},
      {QStringLiteral("field"),
       QStringLiteral("render: the indicator map of the view instead of the orbits: every "
                      "pixel's centre iterated --steps steps; NAME is fli, megno, digits, "
                      "rotation or escape. -o FILE.npy writes the values (float32, NaN where "
                      "undefined), a picture the coloured map with its colour bar."),
       QStringLiteral("NAME")},
      {QStringLiteral("colour-by"),
       QStringLiteral("render: colour each orbit by its start's indicator (fli, megno, digits, "
                      "rotation, escape) with a colour bar, or random (the default)."),
       QStringLiteral("NAME")},
      {QStringLiteral("steps"),
       QStringLiteral("render: steps of --field (default 1000) or --colour-by (default the orbit "
                      "length), 1 to %1.")
           .arg(kMaxIndicatorSteps),
       QStringLiteral("n")},
      {QStringLiteral("manifolds"),
       QStringLiteral("render: draw the unstable (red) and stable (blue) manifolds of H, each "
                      "branch ARC long (0 < ARC <= %1).")
           .arg(kMaxArc),
       QStringLiteral("ARC")},
      {QStringLiteral("points"),
       QStringLiteral("render: also write the points of the set drawn (every orbit of the grid, "
                      "in grid order, as computed) to FILE.npy, a NumPy array of records (x, y "
                      "float64; colour uint32 0xRRGGBB), or FILE.csv (x,y,colour); one picture "
                      "only."),
       QStringLiteral("FILE")},
      {QStringLiteral("point"),
       QStringLiteral("manifold: H (the default), or x,y near a point of a hyperbolic orbit of "
                      "period --period."),
       QStringLiteral("H|x,y")},
      {QStringLiteral("branch"), QStringLiteral("manifold: the branches printed (default both)."),
       QStringLiteral("stable|unstable|both")},
      {QStringLiteral("session"),
       QStringLiteral("render: draw the session FILE.quadrelle (saved by the window); the "
                      "options given besides it override its values. A session is opened in "
                      "the window by giving FILE.quadrelle without a command."),
       QStringLiteral("FILE")},
      {QStringLiteral("indicator"),
       QStringLiteral("chart: the indicator charted, fli, megno, digits, rotation (the default) "
                      "or escape."),
       QStringLiteral("NAME")},
      {QStringLiteral("line"),
       QStringLiteral("chart: S0:S1, the range of the signed distance s from O along the line "
                      "of symmetry, up the chart. continue: only orbits with a point on the "
                      "line of symmetry at a signed distance from O between S0 and S1 (default: "
                      "the search window)."),
       QStringLiteral("S0:S1")},
      {{QStringLiteral("o"), QStringLiteral("output")},
       QStringLiteral("render, merge, chart: the picture file, .png or .bmp; for a sweep a name with a "
                      "frame number such as frame-%04d.png (frames count from 0); a part file "
                      ".npz for render --shard of one picture."),
       QStringLiteral("FILE")},
  });
}

// ---- The help of one command: its options only, each with its unit and default ----

QString CommandDescription(const QString& command) {
  if (command == QLatin1String("render"))
    return QStringLiteral(
        "Computes the orbits of the 101x101 grid of starts and writes their picture to FILE "
        "without a window or a display; with --field the indicator map of the view instead.");
  if (command == QLatin1String("merge"))
    return QStringLiteral(
        "Joins the part files written by `render --shard K/N` (every shard of one picture) "
        "into the picture FILE.");
  if (command == QLatin1String("chart"))
    return QStringLiteral(
        "Charts an indicator over the angle α (across) and the signed distance s from O along "
        "the line of symmetry (up): each pixel is the indicator of the orbit at its column's "
        "angle starting at s·(cos α/2, sin α/2). Writes the coloured chart with its colour bar "
        "(.png, .bmp) or its values (.npy: float32, shape (height, width), row 0 the top, NaN "
        "where undefined). Ctrl+C stops it without writing (status 130).");
  if (command == QLatin1String("area"))
    return QStringLiteral(
        "Prints CSV rows angle,area,share: at COUNT angles evenly from FROM to TO, the starts at "
        "the pixel centres of the view whose orbits stay bounded (never escape, as the escape "
        "field tells) for --steps steps; area is their count times the pixel's area, share "
        "their count over all pixels.");
  if (command == QLatin1String("orbits"))
    return QStringLiteral(
        "Prints the symmetric periodic orbits with a point in the search window, one line "
        "each: period, kind, residue, rotation number, first point, number of points.");
  if (command == QLatin1String("continue"))
    return QStringLiteral(
        "Follows the symmetric periodic orbits found in the search window over the angles "
        "FROM to TO (through folds, where an elliptic and a hyperbolic orbit meet) and prints "
        "one row per step: period, kind, angle, residue, s (the point's position on the line of "
        "symmetry, or x on the parabola), x, y, branch, curve. JSON adds the events: birth, "
        "fold, residue 1, residue 0, exit.");
  return QStringLiteral(
      "Prints the unstable and stable manifolds of H, or of the hyperbolic periodic orbit near "
      "--point, as CSV rows branch,index,x,y.");
}

QList<QCommandLineOption> CommandOptions(const QString& command) {
  const QString angle =
      QStringLiteral("The map's angle α in radians (default π/2 = 1.5707963267948966).");
  const QString threads = QStringLiteral("Threads computing (default: one per core), 1 to 1024.");
  const QString renderThreads =
      QStringLiteral(
          "Threads computing (default: one per core), 1 to 1024. At most one per core is used, "
          "and a picture is drawn on fewer where their buffers (WxH x 4 bytes each, x 8 with "
          "--shade density) would pass %1 MiB together.")
          .arg(SceneLimits::MaxThreadBufferBytes >> 20);
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Show this help."));
  auto option = [](const char* name, const QString& text, const char* value = nullptr) {
    return value ? QCommandLineOption(QString::fromLatin1(name), text, QString::fromLatin1(value))
                 : QCommandLineOption(QString::fromLatin1(name), text);
  };
  if (command == QLatin1String("merge"))
    return {help,
            QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")},
                               QStringLiteral("The picture file, .png or .bmp (required)."),
                               QStringLiteral("FILE")),
            option("axes", QStringLiteral("Draw the coordinate axes (the default).")),
            option("no-axes", QStringLiteral("Leave the axes out (as the parts' render had)."))};
  const QString steps = QStringLiteral("Steps of the map, 1 to %1 (default 1000).")
                            .arg(kMaxIndicatorSteps);
  if (command == QLatin1String("chart"))
    return {help,
            QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")},
                               QStringLiteral("The chart's file: .npy for its values, .png or "
                                              ".bmp for its picture (required)."),
                               QStringLiteral("FILE")),
            option("angle",
                   QStringLiteral("The angles across the chart, 0 < FROM < TO <= π (required)."),
                   "FROM:TO"),
            option("line",
                   QStringLiteral("The signed distances s from O along the line of symmetry up "
                                  "the chart, S0 < S1 (required)."),
                   "S0:S1"),
            option("indicator",
                   QStringLiteral("fli, megno, digits, rotation (the default) or escape."),
                   "NAME"),
            option("size",
                   QStringLiteral("The chart's size in pixels, sides 1 to %1 (default 1000x500).")
                       .arg(SceneLimits::MaxPlotSide),
                   "WxH"),
            option("steps", steps, "n"),
            option("threads", threads, "n")};
  if (command == QLatin1String("area"))
    return {help,
            option("angle",
                   QStringLiteral("COUNT angles evenly from FROM to TO inclusive, 0 < FROM < TO "
                                  "<= π and COUNT from 1 to %1; or one angle (required).")
                       .arg(SceneLimits::MaxAreaAngles),
                   "FROM:TO:COUNT"),
            option("steps", steps, "n"),
            option("view",
                   QStringLiteral("The world rectangle whose pixel centres are the starts "
                                  "(default: render's default view fitted to the size)."),
                   "XMIN,XMAX,YMIN,YMAX"),
            option("size",
                   QStringLiteral("The pixels of the view, sides 1 to %1 (default 1920x1080, as "
                                  "render).")
                       .arg(SceneLimits::MaxPlotSide),
                   "WxH"),
            option("threads", threads, "n")};
  if (command == QLatin1String("orbits"))
    return {help,
            option("angle", angle, "radians"),
            option("view",
                   QStringLiteral("The search window in map coordinates: orbits with a point "
                                  "on a symmetry curve inside it (default -1.5,1.5,-1.5,1.5)."),
                   "XMIN,XMAX,YMIN,YMAX"),
            option("period",
                   QStringLiteral("The periods searched, N or MIN:MAX, 1 to %1 (default 1:12).")
                       .arg(kMaxOrbitPeriod),
                   "MIN:MAX"),
            option("format",
                   QStringLiteral("csv, one line per orbit (the default), or json with all "
                                  "the points."),
                   "csv|json"),
            option("threads", threads, "n")};
  if (command == QLatin1String("continue"))
    return {help,
            option("angle",
                   QStringLiteral("The range of angles α in radians, FROM:TO with FROM < TO and "
                                  "TO - FROM at most %1 (required).")
                       .arg(SceneLimits::MaxContinuationSpan, 0, 'g', 17),
                   "FROM:TO"),
            option("period",
                   QStringLiteral("The periods followed, N or MIN:MAX, 1 to %1 (default 1:12).")
                       .arg(kMaxOrbitPeriod),
                   "MIN:MAX"),
            option("line",
                   QStringLiteral("Only orbits with a point on the line of symmetry at a signed "
                                  "distance from O from S0 to S1 (default: the window)."),
                   "S0:S1"),
            option("view",
                   QStringLiteral("The search window in map coordinates: a branch ends where "
                                  "its orbit's points on the symmetry curves leave it (default "
                                  "-1.5,1.5,-1.5,1.5)."),
                   "XMIN,XMAX,YMIN,YMAX"),
            option("format",
                   QStringLiteral("csv, one row per step (the default), or json with each "
                                  "branch's steps and events."),
                   "csv|json"),
            QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")},
                               QStringLiteral("Write to FILE instead of standard output."),
                               QStringLiteral("FILE")),
            option("threads", threads, "n")};
  if (command == QLatin1String("manifold"))
    return {help,
            option("angle", angle, "radians"),
            option("point",
                   QStringLiteral("H, the hyperbolic fixed point (the default), or x,y in map "
                                  "coordinates near a point of a hyperbolic orbit of period "
                                  "--period."),
                   "H|x,y"),
            option("period",
                   QStringLiteral("The period of the orbit near --point x,y, 1 to %1 "
                                  "(default 1).")
                       .arg(kMaxPeriod),
                   "n"),
            option("length",
                   QStringLiteral("The arc length of each branch in map coordinates, above 0 "
                                  "and at most %1 (default 10). The branches together hold at "
                                  "most %2 points: each stops at its share, shorter than ARC "
                                  "then, and a line on standard error says so.")
                       .arg(kMaxArc)
                       .arg(SceneLimits::MaxManifoldPoints, 0, 'f', 0),
                   "ARC"),
            option("branch", QStringLiteral("The branches printed (default both)."),
                   "stable|unstable|both"),
            option("format", QStringLiteral("csv, the only format (the default)."), "csv"),
            option("threads", threads, "n")};
  return {
      help,
      QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")},
                         QStringLiteral("The picture file, .png or .bmp (required); for a sweep "
                                        "a name with a frame number, frame-%04d.png (frames "
                                        "count from 0); .npy or .npz with --field; a part file "
                                        ".npz with --shard of one picture."),
                         QStringLiteral("FILE")),
      option("angle",
             QStringLiteral("The map's angle α in radians (default π/2 = 1.5707963267948966); "
                            "FROM:TO:COUNT, COUNT frames at evenly spaced angles, listed in "
                            "NAME-angles.csv beside frames NAME-%04d.png."),
             "radians"),
      option("length",
             QStringLiteral("Orbit length: steps of the map from each start, 0 to %1 "
                            "(default %2).")
                 .arg(SceneLimits::MaxStreamedLength)
                 .arg(MainPicture::DefaultHighResLength),
             "n"),
      option("seed", QStringLiteral("Seed of the orbit colours, 0 to 4294967295 (default: drawn)."),
             "n"),
      option("threads", renderThreads, "n"),
      option("view",
             QStringLiteral("The rectangle shown, in map coordinates (default -1.5,1.5,-1.5,1.5 "
                            "widened to the picture's shape)."),
             "XMIN,XMAX,YMIN,YMAX"),
      option("size",
             QStringLiteral("The picture's size in pixels (default 1920x1080), at most %1 MiB "
                            "of 32-bit pixels; a side of a .png at most %2.")
                 .arg(SceneLimits::MaxPictureBytes >> 20)
                 .arg(SceneLimits::MaxPngSide),
             "WxH"),
      option("axes", QStringLiteral("Draw the coordinate axes (the default).")),
      option("no-axes", QStringLiteral("Leave the coordinate axes out.")),
      option("shade",
             QStringLiteral("none (the default), or density: each pixel dimmed by how few "
                            "points reach it."),
             "none|density"),
      option("periodic",
             QStringLiteral("Draw the symmetric periodic orbits of periods FROM to TO, 1 to %1 "
                            "(default: none).")
                 .arg(SceneLimits::MaxSearchPeriod),
             "FROM:TO"),
      option("field",
             QStringLiteral("The indicator map of the view instead of the orbits: fli, megno, "
                            "digits, rotation or escape (default: none). -o FILE.npy writes the "
                            "values (float32), FILE.npz the values with their view, angle, "
                            "steps and indicator."),
             "NAME"),
      option("colour-by",
             QStringLiteral("Colour each orbit by its start's indicator: fli, megno, digits, "
                            "rotation, escape, or random (the default)."),
             "NAME"),
      option("steps",
             QStringLiteral("Steps of the map for --field (default 1000) or --colour-by "
                            "(default the orbit length), 1 to %1.")
                 .arg(kMaxIndicatorSteps),
             "n"),
      option("manifolds",
             QStringLiteral("Draw H's unstable and stable manifolds, each branch ARC long in "
                            "map coordinates, at most %1 (default: none).")
                 .arg(kMaxArc),
             "ARC"),
      option("points",
             QStringLiteral("Also write the points drawn to FILE.npy (records x, y, colour, "
                            "orbit) or FILE.csv (default: none)."),
             "FILE"),
      option("shard",
             QStringLiteral("Compute shard K of N: a part file -o PART.npz for merge (needs "
                            "--seed), or for a sweep the frames i with i mod N = K (default: "
                            "all)."),
             "K/N"),
      option("session",
             QStringLiteral("Draw the session FILE.quadrelle; the options given besides it "
                            "override its values."),
             "FILE"),
  };
}

// The whole of Text as a finite number written with "." (no locale, no spaces).
template <typename TReal>
bool ParseReal(const QString& text, TReal& value) {
  const QByteArray bytes = text.toLatin1();
  if (bytes.isEmpty() || text.size() != bytes.size()) return false;
  const char* first = bytes.constData();
  const char* last = first + bytes.size();
  if (*first == '+') ++first;  // from_chars takes no plus sign
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  return error == std::errc() && end == last && std::isfinite(value);
}

// The whole of Text as a decimal integer (an optional leading '+').
template <typename TInt>
bool ParseInteger(const QString& text, TInt& value) {
  const QByteArray bytes = text.toLatin1();
  if (bytes.isEmpty() || text.size() != bytes.size()) return false;
  const char* first = bytes.constData();
  const char* last = first + bytes.size();
  if (*first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value, 10);
  return error == std::errc() && end == last;
}

// An argument as a message quotes it: a short excerpt, control characters escaped.
QString Quoted(const QString& text) {
  return QStringLiteral("'%1'").arg(QString::fromStdString(TextExcerpt(text.toStdString())));
}

constexpr const char* kCommands[] = {"render", "merge",    "orbits", "manifold",
                                     "continue", "chart", "area"};

bool IsCommand(const QString& word) {
  return std::any_of(std::begin(kCommands), std::end(kCommands),
                     [&word](const char* command) { return word == QLatin1String(command); });
}

bool IsSessionArgument(const QString& word) {
  return word.endsWith(QLatin1String(".quadrelle"), Qt::CaseInsensitive);
}

QString UnknownCommand(const QString& word) {
  return QStringLiteral(
             "unknown command %1 (the commands are 'render', 'merge', 'orbits', 'manifold', "
             "'continue', 'chart' and 'area')")
      .arg(Quoted(word));
}

constexpr int kMaxShards = SceneLimits::MaxShards;

// --view XMIN,XMAX,YMIN,YMAX (render and orbits); the error, or empty.
QString ReadView(const QCommandLineParser& parser, TProgramOptions& options) {
  if (!parser.isSet(QStringLiteral("view"))) return QString();
  const QString text = parser.value(QStringLiteral("view"));
  const QStringList parts = text.split(QLatin1Char(','));
  std::array<TKvR, 4> view{};
  bool ok = parts.size() == 4;
  for (int k = 0; ok && k < 4; ++k) ok = ParseReal(parts[k], view[std::size_t(k)]);
  if (!ok)
    return QStringLiteral(
               "--view: %1 is not XMIN,XMAX,YMIN,YMAX with four finite numbers "
               "written with '.'")
        .arg(Quoted(text));
  if (!(view[0] < view[1])) return QStringLiteral("--view: XMIN must be less than XMAX");
  if (!(view[2] < view[3])) return QStringLiteral("--view: YMIN must be less than YMAX");
  if (!std::isfinite(view[1] - view[0]) || !std::isfinite(view[3] - view[2]))
    return QStringLiteral("--view: the rectangle is too large");
  options.View = view;
  return QString();
}

// --size WxH (render, chart, area); the error, or empty.
QString ReadSize(const QCommandLineParser& parser, TProgramOptions& options) {
  if (!parser.isSet(QStringLiteral("size"))) return QString();
  {
    const QString text = parser.value(QStringLiteral("size"));
    const QStringList parts = text.split(QLatin1Char('x'));
    std::int64_t w = 0, h = 0;
    if (parts.size() != 2 || !ParseInteger(parts[0], w) || !ParseInteger(parts[1], h))
      return QStringLiteral("--size: %1 is not WxH with two whole numbers").arg(Quoted(text));
    if (w < 1 || h < 1)
      return QStringLiteral("--size: %1 has no pixels (width and height must be at least 1)")
          .arg(Quoted(text));
    if (w > std::numeric_limits<int>::max() || h > std::numeric_limits<int>::max() ||
        std::uint64_t(w) * std::uint64_t(h) * 4 > SceneLimits::MaxPictureBytes)
      return QStringLiteral("--size: %1 is a bitmap above 1 GiB").arg(Quoted(text));
    options.Size = QSize(int(w), int(h));
    options.SizeGiven = true;
  }
  return QString();
}

// The orbits command's options besides --angle and --threads: --view, --period and --format;
// the first error, or empty.
QString ReadOrbitsOptions(const QCommandLineParser& parser, TProgramOptions& options) {
  for (const char* name :
       {"length", "seed", "size", "axes", "no-axes", "output", "shade", "shard", "field",
        "colour-by", "steps", "manifolds", "periodic", "point", "branch", "points", "session",
        "frame"})
    if (parser.isSet(QString::fromLatin1(name)))
      return QStringLiteral("--%1 does not apply to orbits").arg(QString::fromLatin1(name));
  if (options.Sweep)
    return QStringLiteral("--angle: FROM:TO:COUNT applies only to the render command");
  if (const QString error = ReadView(parser, options); !error.isEmpty()) return error;

  if (parser.isSet(QStringLiteral("period"))) {
    const QString text = parser.value(QStringLiteral("period"));
    const QStringList parts = text.split(QLatin1Char(':'));
    int low = 0, high = 0;
    const bool ok =
        (parts.size() == 1 && ParseInteger(parts[0], low) && (high = low, true)) ||
        (parts.size() == 2 && ParseInteger(parts[0], low) && ParseInteger(parts[1], high));
    if (!ok || low < 1 || high > kMaxOrbitPeriod)
      return QStringLiteral("--period: %1 is not N or MIN:MAX with whole numbers from 1 to %2")
          .arg(Quoted(text))
          .arg(kMaxOrbitPeriod);
    if (low > high)
      return QStringLiteral("--period: MIN must not exceed MAX in %1").arg(Quoted(text));
    options.PeriodMin = low;
    options.PeriodMax = high;
  }

  if (parser.isSet(QStringLiteral("format"))) {
    const QString text = parser.value(QStringLiteral("format"));
    if (text != QLatin1String("csv") && text != QLatin1String("json"))
      return QStringLiteral("--format: %1 is neither 'csv' nor 'json'").arg(Quoted(text));
    options.Json = text == QLatin1String("json");
  }
  return QString();
}

// The merge command's options: part files, -o and the axes; the first error, or empty.
QString ReadMergeOptions(const QCommandLineParser& parser, TProgramOptions& options) {
  options.Merge = true;
  for (const char* name :
       {"angle", "length", "seed", "threads", "view", "size", "shade", "shard", "period", "format",
        "field", "colour-by", "steps", "manifolds", "periodic", "points", "session"})
    if (parser.isSet(QString::fromLatin1(name)))
      return QStringLiteral("--%1 does not apply to merge (the parts carry their options)")
          .arg(QString::fromLatin1(name));
  for (const char* name : kManifoldOnly)
    if (parser.isSet(QString::fromLatin1(name)))
      return QStringLiteral("--%1 applies only to the manifold command")
          .arg(QString::fromLatin1(name));
  for (const char* name : kContinueOnly)
    if (parser.isSet(QString::fromLatin1(name)))
      return QStringLiteral("--%1 applies only to the continue command")
          .arg(QString::fromLatin1(name));
  if (parser.isSet(QStringLiteral("axes")) && parser.isSet(QStringLiteral("no-axes")))
    return QStringLiteral("--axes and --no-axes exclude each other");
  options.Axes = !parser.isSet(QStringLiteral("no-axes"));
  options.Parts = parser.positionalArguments().mid(1);
  if (options.Parts.isEmpty()) return QStringLiteral("merge needs part files: merge PART.npz...");
  options.Output = parser.value(QStringLiteral("output"));
  if (options.Output.isEmpty()) return QStringLiteral("merge needs an output file: -o FILE");
  if (PictureFormatOf(options.Output).isEmpty())
    return QStringLiteral("-o: the file name must end in %1, not %2")
        .arg(PictureFileTypes(), Quoted(options.Output));
  return QString();
}

// The manifold command's options; the first error, or empty.
QString ReadManifoldOptions(const QCommandLineParser& parser, TProgramOptions& options) {
  options.Manifold = true;
  if (parser.positionalArguments().size() > 1)
    return QStringLiteral("unexpected argument %1").arg(Quoted(parser.positionalArguments().at(1)));
  for (const char* name : kRenderOnly)
    if (parser.isSet(QString::fromLatin1(name)))
      return QStringLiteral("--%1 does not apply to manifold").arg(QString::fromLatin1(name));
  if (parser.isSet(QStringLiteral("seed")) || parser.isSet(QStringLiteral("line")))
    return QStringLiteral("--%1 does not apply to manifold")
        .arg(parser.isSet(QStringLiteral("seed")) ? QStringLiteral("seed")
                                                  : QStringLiteral("line"));
  if (parser.isSet(QStringLiteral("angle"))) {
    const QString text = parser.value(QStringLiteral("angle"));
    double angle = 0;
    if (!ParseReal(text, angle))
      return QStringLiteral("--angle: %1 is not a finite number of radians written with '.'")
          .arg(Quoted(text));
    options.AngleFrom = angle;
    options.AngleTo = angle;
  }
  if (parser.isSet(QStringLiteral("threads"))) {
    const QString text = parser.value(QStringLiteral("threads"));
    int threads = 0;
    if (!ParseInteger(text, threads) || threads < 1 || threads > 1024)
      return QStringLiteral("--threads: %1 is not a whole number from 1 to 1024").arg(Quoted(text));
    options.Threads = threads;
  }
  if (parser.isSet(QStringLiteral("length"))) {
    const QString text = parser.value(QStringLiteral("length"));
    if (!ParseReal(text, options.Arc) || !(options.Arc > 0) || options.Arc > kMaxArc)
      return QStringLiteral("--length: %1 is not an arc length above 0 and at most %2")
          .arg(Quoted(text))
          .arg(kMaxArc);
  }
  if (parser.isSet(QStringLiteral("point"))) {
    const QString text = parser.value(QStringLiteral("point"));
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
    if (!ParseInteger(text, options.Period) || options.Period < 1 || options.Period > kMaxPeriod)
      return QStringLiteral("--period: %1 is not a whole number from 1 to %2")
          .arg(Quoted(text))
          .arg(kMaxPeriod);
    if (options.AtH && options.Period != 1)
      return QStringLiteral("--period: H has period 1; give --point x,y for another orbit");
  }
  if (parser.isSet(QStringLiteral("branch"))) {
    const QString text = parser.value(QStringLiteral("branch"));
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
// --period N or MIN:MAX of the continue command (as the orbits command reads it); the error, or
// empty.
QString ReadPeriodRange(const QCommandLineParser& parser, TProgramOptions& options) {
  if (!parser.isSet(QStringLiteral("period"))) return QString();
  const QString text = parser.value(QStringLiteral("period"));
  const QStringList parts = text.split(QLatin1Char(':'));
  int low = 0, high = 0;
  const bool ok =
      (parts.size() == 1 && ParseInteger(parts[0], low) && (high = low, true)) ||
      (parts.size() == 2 && ParseInteger(parts[0], low) && ParseInteger(parts[1], high));
  if (!ok || low < 1 || high > kMaxOrbitPeriod)
    return QStringLiteral("--period: %1 is not N or MIN:MAX with whole numbers from 1 to %2")
        .arg(Quoted(text))
        .arg(kMaxOrbitPeriod);
  if (low > high)
    return QStringLiteral("--period: MIN must not exceed MAX in %1").arg(Quoted(text));
  options.PeriodMin = low;
  options.PeriodMax = high;
  return QString();
}

// The continue command's options; the first error, or empty.
QString ReadContinueOptions(const QCommandLineParser& parser, TProgramOptions& options) {
  options.Continue = true;
  if (parser.positionalArguments().size() > 1)
    return QStringLiteral("unexpected argument %1").arg(Quoted(parser.positionalArguments().at(1)));
  for (const char* name :
       {"length", "seed", "size", "axes", "no-axes", "shade", "shard", "field", "colour-by",
        "steps", "manifolds", "periodic", "point", "branch", "points", "session", "frame"})
    if (parser.isSet(QString::fromLatin1(name)))
      return QStringLiteral("--%1 does not apply to continue").arg(QString::fromLatin1(name));
  if (!parser.isSet(QStringLiteral("angle")))
    return QStringLiteral("continue needs the range of angles: --angle FROM:TO");
  const QString angle = parser.value(QStringLiteral("angle"));
  const QStringList angles = angle.split(QLatin1Char(':'));
  double from = 0, to = 0;
  if (angles.size() != 2 || !ParseReal(angles[0], from) || !ParseReal(angles[1], to))
    return QStringLiteral(
               "--angle: %1 is not FROM:TO with finite numbers of radians written "
               "with '.'")
        .arg(Quoted(angle));
  if (std::fabs(from) > SceneLimits::MaxAngle || std::fabs(to) > SceneLimits::MaxAngle)
    return QStringLiteral("--angle: %1 has an angle beyond %2 radians")
        .arg(Quoted(angle))
        .arg(SceneLimits::MaxAngle);
  if (!(from < to))
    return QStringLiteral("--angle: FROM must be less than TO in %1").arg(Quoted(angle));
  if (to - from > SceneLimits::MaxContinuationSpan)
    return QStringLiteral("--angle: %1 spans more than one turn (%2 radians)")
        .arg(Quoted(angle))
        .arg(SceneLimits::MaxContinuationSpan, 0, 'g', 17);
  options.AngleFrom = from;
  options.AngleTo = to;
  if (parser.isSet(QStringLiteral("line"))) {
    const QString text = parser.value(QStringLiteral("line"));
    const QStringList parts = text.split(QLatin1Char(':'));
    std::array<double, 2> line{};
    if (parts.size() != 2 || !ParseReal(parts[0], line[0]) || !ParseReal(parts[1], line[1]))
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
  if (parser.isSet(QStringLiteral("threads"))) {
    const QString text = parser.value(QStringLiteral("threads"));
    int threads = 0;
    if (!ParseInteger(text, threads) || threads < 1 || threads > 1024)
      return QStringLiteral("--threads: %1 is not a whole number from 1 to 1024").arg(Quoted(text));
    options.Threads = threads;
  }
  if (const QString error = ReadView(parser, options); !error.isEmpty()) return error;
  if (const QString error = ReadPeriodRange(parser, options); !error.isEmpty()) return error;
  if (parser.isSet(QStringLiteral("format"))) {
    const QString text = parser.value(QStringLiteral("format"));
    if (text != QLatin1String("csv") && text != QLatin1String("json"))
      return QStringLiteral("--format: %1 is neither 'csv' nor 'json'").arg(Quoted(text));
    options.Json = text == QLatin1String("json");
  }
  if (parser.isSet(QStringLiteral("output"))) {
    options.Output = parser.value(QStringLiteral("output"));
    if (options.Output.isEmpty()) return QStringLiteral("-o: no file name");
  }
  return QString();
}


// Every option the parser knows, for the commands that take few of them.
constexpr const char* kAllOptions[] = {
    "angle",  "length",   "seed",      "threads", "view",   "period",    "format", "size",
    "axes",   "no-axes",  "frame",     "shade",   "periodic", "shard",   "field",  "colour-by",
    "steps",  "manifolds", "points",   "point",   "branch", "session",   "output", "indicator",
    "line"};
// The options of chart and area (and continue: --line) alone.
constexpr const char* kChartOnly[] = {"indicator", "line"};

// FROM:TO (two finite numbers written with '.') into From and To.
bool ParseRange(const QString& text, double& from, double& to) {
  const QStringList parts = text.split(QLatin1Char(':'));
  return parts.size() == 2 && ParseReal(parts[0], from) && ParseReal(parts[1], to);
}

bool InChartAngles(double angle) { return angle > 0 && angle <= SceneLimits::MaxChartAngle; }

// The chart command's options (Area false) or the area command's; the first error, or empty.
QString ReadChartOptions(const QCommandLineParser& parser, TProgramOptions& options, bool Area) {
  const QString command = Area ? QStringLiteral("area") : QStringLiteral("chart");
  options.Chart = !Area;
  options.Area = Area;
  if (parser.positionalArguments().size() > 1)
    return QStringLiteral("unexpected argument %1").arg(Quoted(parser.positionalArguments().at(1)));
  const std::vector<std::string_view> allowed =
      Area ? std::vector<std::string_view>{"angle", "steps", "view", "size", "threads"}
           : std::vector<std::string_view>{"angle", "line",    "indicator", "size",
                                           "steps", "threads", "output"};
  for (const char* name : kAllOptions)
    if (parser.isSet(QString::fromLatin1(name)) &&
        std::find(allowed.begin(), allowed.end(), std::string_view(name)) == allowed.end())
      return QStringLiteral("--%1 does not apply to %2").arg(QString::fromLatin1(name), command);

  if (!parser.isSet(QStringLiteral("angle")))
    return Area ? QStringLiteral("area needs its angles: --angle FROM:TO:COUNT")
                : QStringLiteral("chart needs its angles: --angle FROM:TO");
  const QString angles = parser.value(QStringLiteral("angle"));
  double from = 0, to = 0;
  if (Area) {
    // One angle, or FROM:TO:COUNT.
    const QStringList parts = angles.split(QLatin1Char(':'));
    int count = 1;
    if (parts.size() == 1) {
      if (!ParseReal(angles, from) || !InChartAngles(from))
        return QStringLiteral("--angle: %1 is not an angle above 0 and at most π = %2")
            .arg(Quoted(angles), QString::number(SceneLimits::MaxChartAngle, 'g', 17));
      to = from;
    } else {
      if (parts.size() != 3 || !ParseReal(parts[0], from) || !ParseReal(parts[1], to))
        return QStringLiteral("--angle: %1 is not FROM:TO:COUNT with finite numbers written "
                              "with '.'")
            .arg(Quoted(angles));
      if (!InChartAngles(from) || !InChartAngles(to) || !(from < to))
        return QStringLiteral("--angle: %1 needs 0 < FROM < TO <= π = %2")
            .arg(Quoted(angles), QString::number(SceneLimits::MaxChartAngle, 'g', 17));
      if (!ParseInteger(parts[2], count) || count < 1 || count > SceneLimits::MaxAreaAngles)
        return QStringLiteral("--angle: the count %1 is not a whole number from 1 to %2")
            .arg(Quoted(parts[2]))
            .arg(SceneLimits::MaxAreaAngles);
    }
    options.FrameCount = count;
  } else {
    if (!ParseRange(angles, from, to))
      return QStringLiteral("--angle: %1 is not FROM:TO with finite numbers written with '.'")
          .arg(Quoted(angles));
    if (!InChartAngles(from) || !InChartAngles(to) || !(from < to))
      return QStringLiteral("--angle: %1 needs 0 < FROM < TO <= π = %2")
          .arg(Quoted(angles), QString::number(SceneLimits::MaxChartAngle, 'g', 17));
  }
  options.AngleFrom = from;
  options.AngleTo = to;

  if (parser.isSet(QStringLiteral("threads"))) {
    const QString text = parser.value(QStringLiteral("threads"));
    int threads = 0;
    if (!ParseInteger(text, threads) || threads < 1 || threads > 1024)
      return QStringLiteral("--threads: %1 is not a whole number from 1 to 1024").arg(Quoted(text));
    options.Threads = threads;
  }
  if (parser.isSet(QStringLiteral("steps"))) {
    const QString text = parser.value(QStringLiteral("steps"));
    int steps = 0;
    if (!ParseInteger(text, steps) || steps < 1 || steps > kMaxIndicatorSteps)
      return QStringLiteral("--steps: %1 is not a whole number from 1 to %2")
          .arg(Quoted(text))
          .arg(kMaxIndicatorSteps);
    options.Steps = steps;
  }
  if (const QString error = ReadSize(parser, options); !error.isEmpty()) return error;
  if (options.SizeGiven && (options.Size.width() > SceneLimits::MaxPlotSide ||
                            options.Size.height() > SceneLimits::MaxPlotSide))
    return QStringLiteral("--size: %1 has a side above %2")
        .arg(Quoted(parser.value(QStringLiteral("size"))))
        .arg(SceneLimits::MaxPlotSide);
  if (Area) return ReadView(parser, options);

  if (!parser.isSet(QStringLiteral("line")))
    return QStringLiteral("chart needs its line: --line S0:S1");
  const QString line = parser.value(QStringLiteral("line"));
  double s0 = 0, s1 = 0;
  if (!ParseRange(line, s0, s1))
    return QStringLiteral("--line: %1 is not S0:S1 with finite numbers written with '.'")
        .arg(Quoted(line));
  if (!(s0 < s1) || s0 < -SceneLimits::MaxStart || s1 > SceneLimits::MaxStart)
    return QStringLiteral("--line: %1 needs -%2 <= S0 < S1 <= %2")
        .arg(Quoted(line), QString::number(SceneLimits::MaxStart, 'g', 17));
  options.Line = std::array<double, 2>{s0, s1};
  const QString indicator = parser.value(QStringLiteral("indicator"));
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

// Render's analysis options: --field, --colour-by, --steps, --manifolds; the first error, or
// empty.
QString ReadAnalysisOptions(const QCommandLineParser& parser, TProgramOptions& options) {
  auto indicator = [&parser](const char* option, bool random,
                             std::optional<Analysis::EIndicator>& value) -> QString {
    if (!parser.isSet(QString::fromLatin1(option))) return QString();
    const QString text = parser.value(QString::fromLatin1(option));
    if (random && text == QLatin1String("random")) return QString();
    value = Analysis::IndicatorFromName(text.toStdString());
    if (value) return QString();
    return QStringLiteral("--%1: %2 is not %3fli, megno, digits, rotation or escape")
        .arg(QString::fromLatin1(option), Quoted(text),
             random ? QStringLiteral("random, ") : QString());
  };
  QString error = indicator("field", false, options.Field);
  if (error.isEmpty()) error = indicator("colour-by", true, options.ColourBy);
  if (!error.isEmpty()) return error;
  if (parser.isSet(QStringLiteral("steps"))) {
    const QString text = parser.value(QStringLiteral("steps"));
    int steps = 0;
    if (!ParseInteger(text, steps) || steps < 1 || steps > kMaxIndicatorSteps)
      return QStringLiteral("--steps: %1 is not a whole number from 1 to %2")
          .arg(Quoted(text))
          .arg(kMaxIndicatorSteps);
    if (!options.Field && !options.ColourBy)
      return QStringLiteral("--steps applies only with --field or --colour-by");
    options.Steps = steps;
  }
  if (parser.isSet(QStringLiteral("manifolds"))) {
    const QString text = parser.value(QStringLiteral("manifolds"));
    double arc = 0;
    if (!ParseReal(text, arc) || !(arc > 0) || arc > kMaxArc)
      return QStringLiteral("--manifolds: %1 is not an arc length above 0 and at most %2")
          .arg(Quoted(text))
          .arg(kMaxArc);
    options.ManifoldArc = arc;
  }
  if (options.Field) {
    if (options.ColourBy) return QStringLiteral("--field and --colour-by exclude each other");
    if (options.ShadeDensity)
      return QStringLiteral("--field and --shade density exclude each other");
    if (parser.isSet(QStringLiteral("length")))
      return QStringLiteral("--length does not apply to --field (its orbits run --steps steps)");
  }
  if (options.ColourBy && !options.Steps) {
    const int length = options.Length.value_or(MainPicture::DefaultHighResLength);
    if (length < 1 || length > kMaxIndicatorSteps)
      return QStringLiteral("--colour-by: the orbit length %1 is not from 1 to %2; give --steps")
          .arg(length)
          .arg(kMaxIndicatorSteps);
  }
  if (options.Sharded && !options.Sweep &&
      (options.Field || options.ColourBy || options.ManifoldArc))
    return QStringLiteral(
        "--shard of one picture writes a part file: it takes no --field, "
        "--colour-by or --manifolds");
  return QString();
}

// Fills Options from the parser; the first error found, or an empty string.
QString ReadOptions(const QCommandLineParser& parser, TProgramOptions& options) {
  const QStringList positional = parser.positionalArguments();
  // The window opened with a session: `quadrelle FILE.quadrelle`.
  const bool sessionArgument = positional.size() == 1 && IsSessionArgument(positional.first());
  if (!positional.isEmpty() && !sessionArgument && !IsCommand(positional.first()))
    return UnknownCommand(positional.first());
  // Help and the version come next: whatever else is asked, nothing else is read.
  options.Help = parser.isSet(QStringLiteral("help"));
  options.Version = parser.isSet(QStringLiteral("version"));
  if (options.Help && !sessionArgument) options.HelpCommand = positional.value(0);
  if (options.Help || options.Version) return QString();
  const QString command = positional.value(0);
  if (command != QLatin1String("chart") && command != QLatin1String("area"))
    for (const char* name : kChartOnly)
      if (parser.isSet(QString::fromLatin1(name)) &&
          !(command == QLatin1String("continue") && std::string_view(name) == "line"))
        return QStringLiteral("--%1 applies only to the %2 commands")
            .arg(QString::fromLatin1(name),
                 std::string_view(name) == "line" ? QStringLiteral("chart and continue")
                                                  : QStringLiteral("chart and area"));

  if (sessionArgument) options.SessionFile = positional.first();
  if (!positional.isEmpty() && !sessionArgument) {
    if (positional.first() == QLatin1String("merge")) return ReadMergeOptions(parser, options);
    if (positional.first() == QLatin1String("manifold"))
      return ReadManifoldOptions(parser, options);
    if (positional.first() == QLatin1String("continue"))
      return ReadContinueOptions(parser, options);
    if (positional.first() == QLatin1String("chart")) return ReadChartOptions(parser, options, false);
    if (positional.first() == QLatin1String("area")) return ReadChartOptions(parser, options, true);
    if (positional.size() > 1)
      return QStringLiteral("unexpected argument %1").arg(Quoted(positional.at(1)));
    options.Render = positional.first() == QLatin1String("render");
    options.Orbits = !options.Render;
  }

  if (parser.isSet(QStringLiteral("angle"))) {
    const QString text = parser.value(QStringLiteral("angle"));
    const QStringList parts = text.split(QLatin1Char(':'));
    double from = 0, to = 0;
    if (parts.size() == 1) {
      if (!ParseReal(text, from))
        return QStringLiteral("--angle: %1 is not a finite number of radians written with '.'")
            .arg(Quoted(text));
      to = from;
    } else if (parts.size() == 3) {
      int count = 0;
      if (!ParseReal(parts[0], from) || !ParseReal(parts[1], to))
        return QStringLiteral(
                   "--angle: %1 is not FROM:TO:COUNT with finite numbers written "
                   "with '.'")
            .arg(Quoted(text));
      if (!ParseInteger(parts[2], count) || count < 1 || count > 1000000)
        return QStringLiteral(
                   "--angle: the frame count %1 is not a whole number from 1 to "
                   "1000000")
            .arg(Quoted(parts[2]));
      options.FrameCount = count;
      options.Sweep = true;
    } else {
      return QStringLiteral("--angle: %1 is neither an angle nor FROM:TO:COUNT").arg(Quoted(text));
    }
    options.AngleFrom = from;
    options.AngleTo = to;
  }

  if (parser.isSet(QStringLiteral("length"))) {
    const QString text = parser.value(QStringLiteral("length"));
    int length = 0;
    const int limit =
        options.Render ? SceneLimits::MaxStreamedLength : SceneLimits::MaxOrbitLength;
    if (!ParseInteger(text, length) || length < 0 || length > limit)
      return QStringLiteral("--length: %1 is not a whole number from 0 to %2")
          .arg(Quoted(text))
          .arg(limit);
    options.Length = length;
  }

  if (parser.isSet(QStringLiteral("seed"))) {
    const QString text = parser.value(QStringLiteral("seed"));
    std::uint32_t seed = 0;
    if (!ParseInteger(text, seed))
      return QStringLiteral("--seed: %1 is not a whole number from 0 to 4294967295")
          .arg(Quoted(text));
    options.Seed = seed;
  }

  if (parser.isSet(QStringLiteral("threads"))) {
    const QString text = parser.value(QStringLiteral("threads"));
    int threads = 0;
    if (!ParseInteger(text, threads) || threads < 1 || threads > 1024)
      return QStringLiteral("--threads: %1 is not a whole number from 1 to 1024").arg(Quoted(text));
    options.Threads = threads;
  }

  for (const char* name : kContinueOnly)
    if (parser.isSet(QString::fromLatin1(name)))
      return QStringLiteral("--%1 applies only to the continue command")
          .arg(QString::fromLatin1(name));

  if (options.Orbits) return ReadOrbitsOptions(parser, options);
  for (const char* name : kOrbitsAndManifold)
    if (parser.isSet(QString::fromLatin1(name)))
      return QStringLiteral("--%1 applies only to the orbits, manifold and continue commands")
          .arg(QString::fromLatin1(name));

  const bool axes = parser.isSet(QStringLiteral("axes"));
  const bool noAxes = parser.isSet(QStringLiteral("no-axes"));
  if (!options.Render) {
    for (const char* name : kRenderOnly)
      if (parser.isSet(QString::fromLatin1(name)))
        return QStringLiteral("--%1 applies only to the render command")
            .arg(QString::fromLatin1(name));
    for (const char* name : kManifoldOnly)
      if (parser.isSet(QString::fromLatin1(name)))
        return QStringLiteral("--%1 applies only to the manifold command")
            .arg(QString::fromLatin1(name));
    if (options.Sweep)
      return QStringLiteral("--angle: FROM:TO:COUNT applies only to the render command");
    return QString();
  }

  if (axes && noAxes) return QStringLiteral("--axes and --no-axes exclude each other");
  options.Axes = !noAxes;
  options.Frame = parser.isSet(QStringLiteral("frame"));

  if (const QString error = ReadView(parser, options); !error.isEmpty()) return error;

  if (const QString error = ReadSize(parser, options); !error.isEmpty()) return error;

  if (parser.isSet(QStringLiteral("shade"))) {
    const QString text = parser.value(QStringLiteral("shade"));
    if (text != QLatin1String("none") && text != QLatin1String("density"))
      return QStringLiteral("--shade: %1 is neither 'none' nor 'density'").arg(Quoted(text));
    options.ShadeDensity = text == QLatin1String("density");
    options.ShadeGiven = true;
  }

  if (parser.isSet(QStringLiteral("periodic"))) {
    const QString text = parser.value(QStringLiteral("periodic"));
    // N, or FROM:TO, as --period of the orbits command.
    QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() == 1) parts << parts[0];
    int from = 0, to = 0;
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
    if (shards < 1 || shards > kMaxShards || shard < 0 || shard >= shards)
      return QStringLiteral("--shard: %1 needs 0 <= K < N <= %2").arg(Quoted(text)).arg(kMaxShards);
    options.Shard = shard;
    options.Shards = shards;
    options.Sharded = true;
  }

  for (const char* name : kManifoldOnly)
    if (parser.isSet(QString::fromLatin1(name)))
      return QStringLiteral("--%1 applies only to the manifold command")
          .arg(QString::fromLatin1(name));
  const QString analysisError = ReadAnalysisOptions(parser, options);
  if (!analysisError.isEmpty()) return analysisError;
  if (parser.isSet(QStringLiteral("session"))) {
    options.SessionFile = parser.value(QStringLiteral("session"));
    if (options.SessionFile.isEmpty()) return QStringLiteral("--session: no file name");
    if (options.Sweep || options.Sharded)
      return QStringLiteral("--session renders one picture: it takes no sweep and no --shard");
  }

  if (parser.isSet(QStringLiteral("points"))) {
    options.Points = parser.value(QStringLiteral("points"));
    if (PointFileKindOf(options.Points) == TPointFileKind::Unknown)
      return QStringLiteral("--points: the file name must end in .npy or .csv, not %1")
          .arg(Quoted(options.Points));
    if (options.Sweep)
      return QStringLiteral("--points: a sweep draws a set at each angle; give one angle");
    if (options.Sharded)
      return QStringLiteral("--points: a shard draws a part of the set; render it whole");
    if (options.Field) return QStringLiteral("--points: --field draws no orbits");
  }

  options.Output = parser.value(QStringLiteral("output"));
  if (options.Output.isEmpty()) return QStringLiteral("render needs an output file: -o FILE");
  if (options.Sharded && !options.Sweep) {
    if (!options.Output.endsWith(QLatin1String(".npz"), Qt::CaseInsensitive))
      return QStringLiteral(
                 "-o: a shard of one picture is a part file: the name must end in .npz, not %1")
          .arg(Quoted(options.Output));
    if (!options.Seed)
      return QStringLiteral("--shard: the shards of one picture need the same --seed");
    if (options.Periodic)
      return QStringLiteral("--periodic: a shard of one picture carries no periodic orbits");
    if (options.Output.contains(QLatin1Char('%')))
      return QStringLiteral("-o: %1 may hold no '%' for one picture").arg(Quoted(options.Output));
    return QString();
  }
  const bool values = options.Field && IsFieldValuesFile(options.Output);
  if (values && (options.Periodic || options.ManifoldArc))
    return QStringLiteral("--%1 draws into a picture: the field's values (.npy, .npz) take none")
        .arg(options.Periodic ? QStringLiteral("periodic") : QStringLiteral("manifolds"));
  if (!values && PictureFormatOf(options.Output).isEmpty())
    return QStringLiteral("-o: the file name must end in %1, not %2")
        .arg(options.Field ? QStringLiteral(".npy, .npz, ") + PictureFileTypes()
                           : PictureFileTypes(),
             Quoted(options.Output));
  if (!values && PictureFormatOf(options.Output) == "PNG" &&
      std::max(options.Size.width(), options.Size.height()) > SceneLimits::MaxPngSide)
    return QStringLiteral(
               "--size: %1x%2 has a side above %3 pixels, the most a PNG file holds "
               "for its readers (write .bmp instead)")
        .arg(options.Size.width())
        .arg(options.Size.height())
        .arg(SceneLimits::MaxPngSide);
  const qsizetype directives = options.Output.count(kFrameDirective);
  const qsizetype percents = options.Output.count(QLatin1Char('%'));
  if (directives > 1 || percents != directives)
    return QStringLiteral("-o: %1 may hold one frame number (%d, %04d) and no other '%'")
        .arg(Quoted(options.Output));
  if (options.Sweep && options.FrameCount > 1 && directives == 0)
    return QStringLiteral(
        "-o: a sweep needs a frame number in the file name, e.g. "
        "frame-%04d.png");
  return QString();
}

}  // namespace

TProgramArguments ParseProgramArguments(const QStringList& Arguments) {
  TProgramArguments result;
  QCommandLineParser parser;
  AddOptions(parser);
  // A first word that is neither a command nor a session is an unknown command, whatever
  // follows it (options of its own included, which the parser would call unknown first).
  const QString first = Arguments.value(1);
  if (!first.isEmpty() && !first.startsWith(QLatin1Char('-')) && !IsCommand(first) &&
      !IsSessionArgument(first)) {
    result.Error = UnknownCommand(first);
    return result;
  }
  if (!parser.parse(Arguments)) {
    // The parser's own text quotes an unknown option whole: it is quoted as an excerpt here.
    const QStringList unknown = parser.unknownOptionNames();
    result.Error = unknown.isEmpty()
                       ? parser.errorText().simplified()
                       : QStringLiteral("Unknown option %1.").arg(Quoted(unknown.first()));
    result.UnknownOption = !unknown.isEmpty();
    // The command is still known, so a caller can tell render's errors from the window's.
    result.Options.Render = parser.positionalArguments().value(0) == QLatin1String("render");
    result.Options.Merge = parser.positionalArguments().value(0) == QLatin1String("merge");
    result.Options.Continue = parser.positionalArguments().value(0) == QLatin1String("continue");
    result.Options.Orbits = parser.positionalArguments().value(0) == QLatin1String("orbits");
    result.Options.Manifold = parser.positionalArguments().value(0) == QLatin1String("manifold");
    result.Options.Chart = parser.positionalArguments().value(0) == QLatin1String("chart");
    result.Options.Area = parser.positionalArguments().value(0) == QLatin1String("area");
    return result;
  }
  result.Error = ReadOptions(parser, result.Options);
  return result;
}

QString ProgramHelpText(const QString& Command) {
  QCommandLineParser parser;
  if (Command.isEmpty()) {
    AddOptions(parser);
  } else {
    parser.setApplicationDescription(CommandDescription(Command));
    parser.addOptions(CommandOptions(Command));
    // The usage line names the command and what it takes.
    QString text = parser.helpText();
    const QString usage =
        Command == QLatin1String("render")  ? QStringLiteral("render [options] -o FILE")
        : Command == QLatin1String("merge") ? QStringLiteral("merge PART.npz... -o FILE [options]")
        : Command == QLatin1String("chart")
            ? QStringLiteral("chart --angle FROM:TO --line S0:S1 [options] -o FILE")
                                            : Command + QStringLiteral(" [options]");
    return text.replace(0, text.indexOf(QLatin1Char('\n')),
                        QStringLiteral("Usage: quadrelle ") + usage);
  }
  return parser.helpText();
}

QString FrameFileName(const QString& Pattern, int Index) {
  const QRegularExpressionMatch match = kFrameDirective.match(Pattern);
  if (!match.hasMatch()) return Pattern;
  // A width beyond any sensible file name is taken as 32.
  const int width = std::min(match.captured(2).isEmpty() ? 0 : match.captured(2).toInt(), 32);
  const QChar fill = match.captured(1).isEmpty() ? QLatin1Char(' ') : QLatin1Char('0');
  QString number = QString::number(Index).rightJustified(width, fill);
  return QString(Pattern).replace(match.capturedStart(), match.capturedLength(), number);
}

QString SweepAnglesFileName(const QString& Pattern) {
  const QFileInfo info(Pattern);
  QString base = info.completeBaseName().remove(kFrameDirective);
  while (!base.isEmpty() && QStringLiteral("-_. ").contains(base.back())) base.chop(1);
  const QString name =
      base.isEmpty() ? QStringLiteral("angles.csv") : base + QStringLiteral("-angles.csv");
  return info.path() == QLatin1String(".") && !Pattern.startsWith(QLatin1String("./"))
             ? name
             : info.path() + QLatin1Char('/') + name;
}

double FrameAngle(const TProgramOptions& Options, int Index) {
  const double from = Options.AngleFrom.value_or(0);
  if (Options.FrameCount <= 1) return from;
  // Computed in extended precision, so the last frame is TO exactly.
  const TKvR step = (static_cast<TKvR>(Options.AngleTo) - from) / (Options.FrameCount - 1);
  if (Index == Options.FrameCount - 1) return Options.AngleTo;
  return static_cast<double>(from + step * Index);
}

bool IsFieldValuesFile(const QString& FileName) { return IsFieldFileName(FileName); }
