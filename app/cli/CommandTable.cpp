/*
 * Describes every command of the program as data: its word, help texts, accepted options, flag in
 * TProgramOptions and reader. The table is built once, on the first call of CommandDescriptions,
 * and is then only read. FindCommand looks up an entry by the command's word, Takes tells whether
 * an entry accepts an option, and RefusalOf searches the whole table to word the message for one
 * it does not accept. OverviewOptions is a separate list that explains each option across
 * commands; the window's entry, which has no name, picks its options from it.
 */
#include "CommandTable.h"

#include <QCommandLineParser>
#include <QStringList>
#include <algorithm>

#include "CommandReaders.h"
#include "MainPicture.h"
#include "OptionValues.h"
#include "SceneLimits.h"

namespace {

// The limits quoted in the help come from the same SceneLimits constants that the readers test, so
// a changed limit shows in both the help and the error messages. This one bounds the searches over
// a range of periods, in orbits and continue.
constexpr int kMaxOrbitPeriod = SceneLimits::MaxSearchPeriod;
// Bounds --steps in the help of render, chart and area. ReadAnalysisOptions holds the orbit length
// to the same constant when --colour-by is given without --steps.
constexpr int kMaxIndicatorSteps = SceneLimits::MaxIndicatorSteps;
// Shared by render's --manifolds and the manifold command's --length, which both give the arc
// length of a branch.
constexpr double kMaxArc = SceneLimits::MaxManifoldArc;
// For the manifold command alone, where --period names the period of one orbit near a given point
// instead of a range to search.
constexpr int kMaxPeriod = SceneLimits::MaxNewtonPeriod;

// The value name decides the kind of option. With one, such as "n" for length, the parser expects
// a value after the option; with the null default, as for axes, the option is a plain switch.
// Leaving the value name out of an option that needs one would therefore change how the command
// line is parsed, not just its help.
QCommandLineOption Option(const char* name, const QString& text, const char* value = nullptr) {
  return value ? QCommandLineOption(QString::fromLatin1(name), text, QString::fromLatin1(value))
               : QCommandLineOption(QString::fromLatin1(name), text);
}

// One option with two names, which Option cannot build because it takes a single name. Readers ask
// the parser for "output" and get the value whether -o or --output was typed.
QCommandLineOption OutputOption(const QString& text) {
  return QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")}, text,
                            QStringLiteral("FILE"));
}

// The options of Overview named Names, in that order.
QList<QCommandLineOption> Picked(const QList<QCommandLineOption>& overview,
                                 std::initializer_list<const char*> names) {
  // Names drive the outer loop, so the result follows their order and not that of the overview. A
  // name that the overview lacks adds nothing and raises no error: a misspelt one would vanish
  // from the window's help and from what Takes accepts.
  QList<QCommandLineOption> picked;
  for (const char* name : names)
    for (const QCommandLineOption& option : overview)
      if (option.names().contains(QString::fromLatin1(name))) picked << option;
  return picked;
}

// Fills the table entry by entry. Fields that an entry leaves out keep the defaults of
// TCommandDescription, and the named initialisers have to follow the order in which the members
// are declared. An option listed in an entry must also be read by the function in its Read field,
// otherwise it is accepted and has no effect.
std::vector<TCommandDescription> MakeDescriptions() {
  // Used by orbits and manifold, which work at one angle. The other commands take ranges or counts
  // and carry their own text.
  const QString angle =
      QStringLiteral("The map's angle α in radians (default π/2 = 1.5707963267948966).");
  // Used by the commands other than render. The bound 1024 is written out here and again in
  // renderThreads, so a new limit means changing both texts.
  const QString threads = QStringLiteral("Threads computing (default: one per core), 1 to 1024.");
  // Shared by chart and area. Render has its own text, because its default differs between --field
  // and --colour-by.
  const QString steps =
      QStringLiteral("Steps of the map, 1 to %1 (default 1000).").arg(kMaxIndicatorSteps);
  // The order of the entries shows to the user: RefusalOf lists the commands that take an option
  // in table order.
  std::vector<TCommandDescription> commands;

  // The window: its help is the overview of every command.
  commands.push_back({.Options = Picked(OverviewOptions(), {"angle", "length", "seed", "threads"}),
                      .Read = ReadWindowOptions});

  // Render explains more because each thread draws into a buffer of its own. At 1920x1080 a buffer
  // takes 1920 x 1080 x 4 = 8,294,400 bytes, about 7.9 MiB, and twice that with density, so 16
  // threads need about 127 or 253 MiB together. The shift by 20 turns the limit from bytes into
  // MiB, rounded down.
  const QString renderThreads =
      QStringLiteral(
          "Threads computing (default: one per core), 1 to 1024. At most one per core is used, "
          "and a picture is drawn on fewer where their buffers (WxH x 4 bytes each, x 8 with "
          "--shade density) would pass %1 MiB together.")
          .arg(SceneLimits::MaxThreadBufferBytes >> 20);
  // Flag points to the member of TProgramOptions that belongs to the command, so code holding an
  // entry can reach it without comparing names. The texts of this table that show frame-%04d.png
  // are used without arg(), since a '%' followed by digits reads as a place marker there.
  // Conflicts between these options are not expressed here: the entry says what render takes, and
  // ReadRenderOptions and its helpers decide which combinations are valid.
  commands.push_back(
      {.Name = QStringLiteral("render"),
       .Flag = &TProgramOptions::Render,
       .Usage = QStringLiteral("render [options] -o FILE"),
       .Summary = QStringLiteral(
           "Computes the orbits of the 101x101 grid of starts and writes their picture to FILE "
           "without a window or a display; with --field the indicator map of the view instead."),
       .Options =
           {
               OutputOption(QStringLiteral(
                   "The picture file, .png or .bmp (required); for a sweep a name with a frame "
                   "number, frame-%04d.png (frames count from 0); .npy or .npz with --field; a "
                   "part "
                   "file .npz with --shard of one picture.")),
               Option("angle",
                      QStringLiteral(
                          "The map's angle α in radians (default π/2 = 1.5707963267948966); "
                          "FROM:TO:COUNT, COUNT frames at evenly spaced angles, listed in "
                          "NAME-angles.csv beside frames NAME-%04d.png."),
                      "radians"),
               Option("length",
                      QStringLiteral("Orbit length: steps of the map from each start, 0 to %1 "
                                     "(default %2).")
                          .arg(SceneLimits::MaxStreamedLength)
                          .arg(MainPicture::DefaultHighResLength),
                      "n"),
               Option(
                   "seed",
                   QStringLiteral("Seed of the orbit colours, 0 to 4294967295 (default: drawn)."),
                   "n"),
               Option("threads", renderThreads, "n"),
               Option("view",
                      QStringLiteral("The rectangle shown, in map coordinates (default "
                                     "-1.5,1.5,-1.5,1.5 widened to the picture's shape)."),
                      "XMIN,XMAX,YMIN,YMAX"),
               Option("size",
                      QStringLiteral("The picture's size in pixels (default 1920x1080), at most %1 "
                                     "MiB of 32-bit pixels; a side of a .png at most %2.")
                          .arg(SceneLimits::MaxPictureBytes >> 20)
                          .arg(SceneLimits::MaxPngSide),
                      "WxH"),
               Option("axes", QStringLiteral("Draw the coordinate axes (the default).")),
               Option("no-axes", QStringLiteral("Leave the coordinate axes out.")),
               Option("frame", QStringLiteral("Draw an axis out of view along the picture's edge, "
                                              "with its ticks and labels.")),
               Option("shade",
                      QStringLiteral("none (the default), or density: each pixel dimmed by how few "
                                     "points reach it."),
                      "none|density"),
               Option("periodic",
                      QStringLiteral("Draw the symmetric periodic orbits of periods FROM to TO, 1 "
                                     "to %1 (default: none).")
                          .arg(SceneLimits::MaxSearchPeriod),
                      "FROM:TO"),
               Option("field",
                      QStringLiteral("The indicator map of the view instead of the orbits: fli, "
                                     "megno, digits, rotation or escape (default: none). -o "
                                     "FILE.npy writes the values (float32), FILE.npz the values "
                                     "with their view, angle, steps and indicator."),
                      "NAME"),
               Option("colour-by",
                      QStringLiteral("Colour each orbit by its start's indicator: fli, megno, "
                                     "digits, rotation, escape, or random (the default)."),
                      "NAME"),
               Option("steps",
                      QStringLiteral("Steps of the map for --field (default 1000) or --colour-by "
                                     "(default the orbit length), 1 to %1.")
                          .arg(kMaxIndicatorSteps),
                      "n"),
               Option("manifolds",
                      QStringLiteral("Draw H's unstable and stable manifolds, each branch ARC long "
                                     "in map coordinates, at most %1 (default: none).")
                          .arg(kMaxArc),
                      "ARC"),
               Option("points",
                      QStringLiteral("Also write the points drawn to FILE.npy (records x, y, "
                                     "colour, orbit) or FILE.csv (default: none)."),
                      "FILE"),
               Option("shard",
                      QStringLiteral("Compute shard K of N: a part file -o PART.npz for merge "
                                     "(needs --seed), or for a sweep the frames i with i mod N = K "
                                     "(default: all)."),
                      "K/N"),
               Option("session",
                      QStringLiteral("Draw the session FILE.quadrelle; the options given besides "
                                     "it override its values."),
                      "FILE"),
           },
       .Read = ReadRenderOptions});

  // Takes few options because the part files bring the rest; the axes are not among what they
  // bring, so they are asked for again. TakesFiles and RefusalNote are set in no other entry. The
  // note ends the refusals: --shade with merge gives "--shade does not apply to merge (the parts
  // carry their options)". The reader skips the command word and takes the remaining arguments as
  // the parts.
  commands.push_back(
      {.Name = QStringLiteral("merge"),
       .Flag = &TProgramOptions::Merge,
       .Usage = QStringLiteral("merge PART.npz... -o FILE [options]"),
       .Summary = QStringLiteral(
           "Joins the part files written by `render --shard K/N` (every shard of one picture) "
           "into the picture FILE."),
       .Options = {OutputOption(QStringLiteral("The picture file, .png or .bmp (required).")),
                   Option("axes", QStringLiteral("Draw the coordinate axes (the default).")),
                   Option("no-axes",
                          QStringLiteral("Leave the axes out (as the parts' render had)."))},
       .TakesFiles = true,
       .RefusalNote = QStringLiteral("the parts carry their options"),
       .Read = ReadMergeOptions});

  // Has no output option, so the rows go to standard output and -o is refused. The shared angle
  // text promises one angle; the reader keeps that promise by refusing FROM:TO:COUNT after parsing
  // it.
  commands.push_back(
      {.Name = QStringLiteral("orbits"),
       .Flag = &TProgramOptions::Orbits,
       .Usage = QStringLiteral("orbits [options]"),
       .Summary = QStringLiteral(
           "Prints the symmetric periodic orbits with a point in the search window, one line "
           "each: period, kind, residue, rotation number, first point, number of points."),
       .Options =
           {Option("angle", angle, "radians"),
            Option("view",
                   QStringLiteral("The search window in map coordinates: orbits with a point on a "
                                  "symmetry curve inside it (default -1.5,1.5,-1.5,1.5)."),
                   "XMIN,XMAX,YMIN,YMAX"),
            Option("period",
                   QStringLiteral("The periods searched, N or MIN:MAX, 1 to %1 (default 1:12).")
                       .arg(kMaxOrbitPeriod),
                   "MIN:MAX"),
            Option("format",
                   QStringLiteral(
                       "csv, one line per orbit (the default), or json with all the points."),
                   "csv|json"),
            Option("threads", threads, "n")},
       .Read = ReadOrbitsOptions});

  // The same option names mean other things here than in render: --length is an arc length and may
  // be fractional, not a number of steps. The limit on points is printed with format 'f' and no
  // decimals to get a plain whole number, where the default format could switch to an exponent for
  // a large value.
  commands.push_back(
      {.Name = QStringLiteral("manifold"),
       .Flag = &TProgramOptions::Manifold,
       .Usage = QStringLiteral("manifold [options]"),
       .Summary =
           QStringLiteral("Prints the unstable and stable manifolds of H, or of the hyperbolic "
                          "periodic orbit near --point, as CSV rows branch,index,x,y."),
       .Options =
           {Option("angle", angle, "radians"),
            Option("point",
                   QStringLiteral("H, the hyperbolic fixed point (the default), or x,y in map "
                                  "coordinates near a point of a hyperbolic orbit of period "
                                  "--period."),
                   "H|x,y"),
            Option("period",
                   QStringLiteral("The period of the orbit near --point x,y, 1 to %1 (default 1).")
                       .arg(kMaxPeriod),
                   "n"),
            Option(
                "length",
                QStringLiteral("The arc length of each branch in map coordinates, above 0 and at "
                               "most %1 (default 10). The branches together hold at most %2 "
                               "points: each stops at its share, shorter than ARC then, and a "
                               "line on standard error says so.")
                    .arg(kMaxArc)
                    .arg(SceneLimits::MaxManifoldPoints, 0, 'f', 0),
                "ARC"),
            Option("branch", QStringLiteral("The branches printed (default both)."),
                   "stable|unstable|both"),
            Option("format", QStringLiteral("csv, the only format (the default)."), "csv"),
            Option("threads", threads, "n")},
       .Read = ReadManifoldOptions});

  // The angle is a required range, and the reader reports its absence, since an option list cannot
  // mark an option as required. The span is printed with 17 significant digits, just as in the
  // reader's own error message, so both show the same number. Unlike in chart, -o and --line may
  // be left out: the output then goes to standard output and the window limits the search.
  commands.push_back(
      {.Name = QStringLiteral("continue"),
       .Flag = &TProgramOptions::Continue,
       .Usage = QStringLiteral("continue [options]"),
       .Summary = QStringLiteral(
           "Follows the symmetric periodic orbits found in the search window over the angles "
           "FROM to TO (through folds, where an elliptic and a hyperbolic orbit meet) and prints "
           "one row per step: period, kind, angle, residue, s (the point's position on the line "
           "of symmetry, or x on the parabola), x, y, branch, curve. JSON adds the events: "
           "birth, fold, residue 1, residue 0, exit."),
       .Options =
           {Option("angle",
                   QStringLiteral("The range of angles α in radians, FROM:TO with FROM < TO and TO "
                                  "- FROM at most %1 (required).")
                       .arg(SceneLimits::MaxContinuationSpan, 0, 'g', 17),
                   "FROM:TO"),
            Option("period",
                   QStringLiteral("The periods followed, N or MIN:MAX, 1 to %1 (default 1:12).")
                       .arg(kMaxOrbitPeriod),
                   "MIN:MAX"),
            Option("line",
                   QStringLiteral("Only orbits with a point on the line of symmetry at a signed "
                                  "distance from O from S0 to S1 (default: the window)."),
                   "S0:S1"),
            Option("view",
                   QStringLiteral("The search window in map coordinates: a branch ends where its "
                                  "orbit's points on the symmetry curves leave it (default "
                                  "-1.5,1.5,-1.5,1.5)."),
                   "XMIN,XMAX,YMIN,YMAX"),
            Option("format",
                   QStringLiteral("csv, one row per step (the default), or json with each branch's "
                                  "steps and events."),
                   "csv|json"),
            OutputOption(QStringLiteral("Write to FILE instead of standard output.")),
            Option("threads", threads, "n")},
       .Read = ReadContinueOptions});

  // Needs --angle, --line and -o, which the usage line therefore shows outside the brackets;
  // ReadChartOrArea checks them in the order angle, line, output. There is no --view, because the
  // two ranges already fix what the width and height of the chart stand for.
  commands.push_back(
      {.Name = QStringLiteral("chart"),
       .Flag = &TProgramOptions::Chart,
       .Usage = QStringLiteral("chart --angle FROM:TO --line S0:S1 [options] -o FILE"),
       .Summary = QStringLiteral(
           "Charts an indicator over the angle α (across) and the signed distance s from O "
           "along the line of symmetry (up): each pixel is the indicator of the orbit at its "
           "column's angle starting at s·(cos α/2, sin α/2). Writes the coloured chart with its "
           "colour bar (.png, .bmp) or its values (.npy: float32, shape (height, width), row 0 "
           "the top, NaN where undefined). Ctrl+C stops it without writing (status 130)."),
       .Options =
           {OutputOption(QStringLiteral("The chart's file: .npy for its values, .png or .bmp for "
                                        "its picture (required).")),
            Option("angle",
                   QStringLiteral("The angles across the chart, 0 < FROM < TO <= π (required)."),
                   "FROM:TO"),
            Option("line",
                   QStringLiteral("The signed distances s from O along the line of symmetry up the "
                                  "chart, S0 < S1 (required)."),
                   "S0:S1"),
            Option("indicator",
                   QStringLiteral("fli, megno, digits, rotation (the default) or escape."), "NAME"),
            Option("size",
                   QStringLiteral("The chart's size in pixels, sides 1 to %1 (default 1000x500).")
                       .arg(SceneLimits::MaxPlotSide),
                   "WxH"),
            Option("steps", steps, "n"), Option("threads", threads, "n")},
       .Read = ReadChartOptions});

  // Area and share are two scalings of one count. With a view 3 wide and 3 high at 300x300 a pixel
  // covers 0.01 x 0.01 = 0.0001; if 20,000 starts stay bounded, the area is 2 and the share 20,000
  // / 90,000, about 0.222. A finer size therefore refines both numbers without changing their
  // meaning. The reader is the one chart uses, with its area flag set.
  commands.push_back(
      {.Name = QStringLiteral("area"),
       .Flag = &TProgramOptions::Area,
       .Usage = QStringLiteral("area [options]"),
       .Summary = QStringLiteral(
           "Prints CSV rows angle,area,share: at COUNT angles evenly from FROM to TO, the starts "
           "at the pixel centres of the view whose orbits stay bounded (never escape, as the "
           "escape field tells) for --steps steps; area is their count times the pixel's area, "
           "share their count over all pixels."),
       .Options = {Option("angle",
                          QStringLiteral(
                              "COUNT angles evenly from FROM to TO inclusive, 0 < FROM < TO <= π "
                              "and COUNT from 1 to %1; or one angle (required).")
                              .arg(SceneLimits::MaxAreaAngles),
                          "FROM:TO:COUNT"),
                   Option("steps", steps, "n"),
                   Option("view",
                          QStringLiteral(
                              "The world rectangle whose pixel centres are the starts (default: "
                              "render's default view fitted to the size)."),
                          "XMIN,XMAX,YMIN,YMAX"),
                   Option(
                       "size",
                       QStringLiteral(
                           "The pixels of the view, sides 1 to %1 (default 1920x1080, as render).")
                           .arg(SceneLimits::MaxPlotSide),
                       "WxH"),
                   Option("threads", threads, "n")},
       .Read = ReadAreaOptions});
  return commands;
}

}  // namespace

// Compares against every name of an option, so "o" and "output" give the same answer. The name is
// expected without its dashes, as the options were built. An entry with no options answers false.
bool TCommandDescription::Takes(const QString& option) const {
  return std::any_of(Options.begin(), Options.end(), [&option](const QCommandLineOption& taken) {
    return taken.names().contains(option);
  });
}

const std::vector<TCommandDescription>& CommandDescriptions() {
  // Built on the first call and kept until the program ends; the language makes this
  // initialisation happen once even if several threads arrive together. Nothing changes the vector
  // afterwards, so references and pointers to its entries stay valid.
  static const std::vector<TCommandDescription> commands = MakeDescriptions();
  return commands;
}

// Compares the whole word, case included, so "Render" finds nothing and the caller gets null. An
// empty name matches the window's entry, which has no Name. The pointer refers into the static
// table: it may be kept, but must not be deleted.
const TCommandDescription* FindCommand(const QString& name) {
  for (const TCommandDescription& command : CommandDescriptions())
    if (command.Name == name) return &command;
  return nullptr;
}

// Words the refusal of an option that the command does not take. It first collects who does take
// it, then either points the user to those commands or just says that the option does not fit.
// When the command is the window, some named command has to take the option, or the sentence would
// have no command to name.
QString RefusalOf(const QString& name, const TCommandDescription& command) {
  QStringList takers;
  bool windowTakes = false;
  for (const TCommandDescription& other : CommandDescriptions())
    if (other.Takes(name)) {
      // The window has no name to put in the list, so it is remembered as a flag. Without the
      // flag, the sentence "applies only to" could be false for an option that the window takes as
      // well.
      if (other.Name.isEmpty())
        windowTakes = true;
      else
        takers << other.Name;
    }
  // From the window this form is used whatever the number of takers, since the window has no name
  // for the other one: --field gives "--field applies only to the render command". From a named
  // command it needs exactly one taker, no window and no note, as for --shade given to orbits.
  if (command.Name.isEmpty() ||
      (takers.size() == 1 && !windowTakes && command.RefusalNote.isEmpty()))
    return QStringLiteral("--%1 applies only to the %2 command%3")
        .arg(name, JoinedList(takers), takers.size() > 1 ? QStringLiteral("s") : QString());
  // The remaining cases. --seed given to orbits comes here: render is its one named taker, but the
  // window takes it too, so the message is "--seed does not apply to orbits". The note, if there
  // is one, follows in brackets.
  return QStringLiteral("--%1 does not apply to %2%3")
      .arg(name, command.Name,
           command.RefusalNote.isEmpty() ? QString()
                                         : QStringLiteral(" (%1)").arg(command.RefusalNote));
}

// One entry stands for an option in all commands, so its text names the commands where meanings or
// defaults differ, as for --period and --line. A new option belongs here as well as in its
// command's entry, whose text is written separately; a changed default has to be corrected in both
// places. The list is built anew on each call.
QList<QCommandLineOption> OverviewOptions() {
  // Entries with three parts take a value and those with two are switches. Help and version appear
  // in no command's option list, so Takes answers false for them everywhere, and a caller that
  // refuses options by Takes has to let these two through itself.
  return {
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
       QStringLiteral(
           "render, merge, chart: the picture file, .png or .bmp; for a sweep a name with a "
           "frame number such as frame-%04d.png (frames count from 0); a part file "
           ".npz for render --shard of one picture."),
       QStringLiteral("FILE")},
  };
}
