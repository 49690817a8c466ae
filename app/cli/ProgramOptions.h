// The program's command line: `quadrelle [options]` opens the window, `quadrelle render
// [options]` writes the picture to a file without a window, `quadrelle orbits [options]` lists
// the periodic orbits, `quadrelle chart` charts an indicator over the angle and the line of
// symmetry, `quadrelle area` prints the bounded area at a list of angles. Parsed with
// QCommandLineParser; numbers are written with "." as the decimal point whatever the locale. What
// each command takes is its description in CommandTable.h.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

#include "Indicators.h"
#include "KvStruct.h"

struct TProgramOptions {
  bool Render = false;    // the render sub-command
  bool Merge = false;     // the merge sub-command
  bool Orbits = false;    // the orbits sub-command
  bool Manifold = false;  // the manifold sub-command
  bool Continue = false;  // the continue sub-command
  bool Chart = false;     // the chart sub-command
  bool Area = false;      // the area sub-command
  bool Help = false;      // -h, --help
  bool Version = false;   // -v, --version
  QString HelpCommand;    // the command whose options --help describes (empty: all)

  // --angle: one angle (FrameCount 1, AngleTo = AngleFrom), or FROM:TO:COUNT (Sweep).
  std::optional<double> AngleFrom;
  double AngleTo = 0;
  int FrameCount = 1;
  bool Sweep = false;

  std::optional<int> Length;          // --length
  std::optional<std::uint32_t> Seed;  // --seed
  int Threads = 0;                    // --threads; 0: one per core

  // The window: a session file FILE.quadrelle given as the argument, opened at start.
  // render: --session FILE, whose values the options given on the command line override.
  QString SessionFile;

  // render only
  std::optional<std::array<TKvR, 4>> View;  // --view XMIN,XMAX,YMIN,YMAX (orbits too)
  QSize Size{1920, 1080};                   // --size WxH
  bool SizeGiven = false;                   // --size was given
  bool ShadeGiven = false;                  // --shade was given
  bool Axes = true;                         // --axes / --no-axes
  bool Frame = false;                       // --frame: axes out of view along the edges
  QString Output;                           // -o FILE (a frame-number pattern for a sweep)
  bool ShadeDensity = false;                // --shade density (else none)
  // --periodic FROM:TO: the symmetric periodic orbits of these periods drawn over the picture.
  std::optional<std::array<int, 2>> Periodic;
  // --shard K/N: Shard K of Shards N; a single picture becomes a part file (.npz), a sweep
  // renders the frames i with i mod N = K.
  int Shard = 0;
  int Shards = 1;
  bool Sharded = false;

  // render only: the analysis drawn into the picture
  std::optional<Analysis::EIndicator> Field;     // --field NAME: the indicator map of the view
  std::optional<Analysis::EIndicator> ColourBy;  // --colour-by NAME (none: random colours)
  std::optional<int> Steps;                      // --steps of --field or --colour-by
  std::optional<double> ManifoldArc;             // --manifolds ARC: H's manifolds drawn
  QString Points;  // --points FILE: the drawn set's points written as .npy or .csv besides

  // merge only: the part files, in the order given
  QStringList Parts;

  // orbits only (besides --angle, --view and --threads)
  int PeriodMin = 1, PeriodMax = 12;  // --period N or MIN:MAX
  bool Json = false;                  // --format json (else csv)
  // continue (besides --period, --format, --view, --threads and -o): --angle FROM:TO is the
  // range the branches are followed over (AngleFrom, AngleTo), --line S0:S1 the part of the
  // line of symmetry their points stay in. chart: --line S0:S1 up the chart (always given).
  std::optional<std::array<double, 2>> Line;
  // manifold only: the point (H, or the orbit of period Period near Point), the arc length of
  // each branch (--length) and the branches printed
  bool AtH = true;
  std::array<double, 2> Point{};
  int Period = 1;
  double Arc = 10;
  bool UnstableBranches = true;
  bool StableBranches = true;
  // chart: the indicator (in Field, default rotation) over --angle AngleFrom:AngleTo across and
  // --line S0:S1 up, --size (default 1000x500), --steps (default 1000), -o FILE.
  // area: --angle FROM:TO:COUNT (FrameCount angles), --steps, --view, --size as render's.
};

struct TProgramArguments {
  TProgramOptions Options;
  // Empty when the arguments are valid; else one line telling what is wrong.
  QString Error;
  // The error is an option the parser does not know (it may be one of Qt's own, which the
  // application object takes out of the arguments).
  bool UnknownOption = false;
};

// Parses the arguments (the program name first). Needs no application object.
TProgramArguments ParseProgramArguments(const QStringList& Arguments);

// The help text of the options (needs an application object for the program's name): of
// every option, or of Command's alone with their units and defaults.
QString ProgramHelpText(const QString& Command = QString());

// The output name of frame Index: the printf-style number directive of Pattern (%d, %4d,
// %04d) replaced by Index; a name without a directive is returned as it is.
QString FrameFileName(const QString& Pattern, int Index);

// The file beside a sweep's frames that lists their angles: the pattern's name without its
// frame number, with "-angles.csv" (frame-%04d.png: frame-angles.csv), in the frames' folder.
QString SweepAnglesFileName(const QString& Pattern);

// The output of render --field is the field's values (.npy, or .npz with what they are of)
// rather than a picture.
bool IsFieldValuesFile(const QString& FileName);

// The angle of frame Index of the options' sweep (AngleFrom for a single frame).
double FrameAngle(const TProgramOptions& Options, int Index);
