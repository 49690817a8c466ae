#include "ProgramOptions.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

#include "CommandTable.h"
#include "FieldFile.h"
#include "OptionValues.h"

namespace {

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
  // The options of every command: as the overview tells them, else as their command does.
  QStringList known;
  for (const QCommandLineOption& option : OverviewOptions()) {
    parser.addOption(option);
    known << option.names();
  }
  for (const TCommandDescription& command : CommandDescriptions())
    for (const QCommandLineOption& option : command.Options)
      if (!known.contains(option.names().first())) {
        parser.addOption(option);
        known << option.names();
      }
}

bool IsCommand(const QString& word) { return !word.isEmpty() && FindCommand(word); }

bool IsSessionArgument(const QString& word) {
  return word.endsWith(QLatin1String(".quadrelle"), Qt::CaseInsensitive);
}

QString UnknownCommand(const QString& word) {
  QStringList commands;
  for (const TCommandDescription& command : CommandDescriptions())
    if (!command.Name.isEmpty()) commands << QStringLiteral("'%1'").arg(command.Name);
  return QStringLiteral("unknown command %1 (the commands are %2)")
      .arg(Quoted(word), JoinedList(commands));
}

// The long name of an option given by any of its names (-o: output).
QString LongName(const QString& name) {
  for (const TCommandDescription& command : CommandDescriptions())
    for (const QCommandLineOption& option : command.Options)
      if (option.names().contains(name)) return option.names().last();
  return name;
}

// The first option given that Command does not take, refused; or empty.
QString RefuseOptions(const QCommandLineParser& parser, const TCommandDescription& command) {
  for (const QString& name : parser.optionNames())
    if (!command.Takes(name)) return RefusalOf(LongName(name), command);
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

  const TCommandDescription& command =
      *FindCommand(sessionArgument ? QString() : positional.value(0));
  if (command.Flag) options.*command.Flag = true;
  if (!command.Name.isEmpty() && !command.TakesFiles && positional.size() > 1)
    return QStringLiteral("unexpected argument %1").arg(Quoted(positional.at(1)));
  if (const QString refusal = RefuseOptions(parser, command); !refusal.isEmpty()) return refusal;
  return command.Read(parser, options);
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
    const QString word = parser.positionalArguments().value(0);
    if (const TCommandDescription* command = IsCommand(word) ? FindCommand(word) : nullptr)
      result.Options.*command->Flag = true;
    return result;
  }
  result.Error = ReadOptions(parser, result.Options);
  return result;
}

QString ProgramHelpText(const QString& Command) {
  QCommandLineParser parser;
  const TCommandDescription* command = IsCommand(Command) ? FindCommand(Command) : nullptr;
  if (!command) {
    AddOptions(parser);
    return parser.helpText();
  }
  parser.setApplicationDescription(command->Summary);
  parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                      QStringLiteral("Show this help.")));
  parser.addOptions(command->Options);
  // The usage line names the command and what it takes.
  QString text = parser.helpText();
  return text.replace(0, text.indexOf(QLatin1Char('\n')),
                      QStringLiteral("Usage: quadrelle ") + command->Usage);
}

QString FrameFileName(const QString& Pattern, int Index) {
  const QRegularExpressionMatch match = FrameDirective().match(Pattern);
  if (!match.hasMatch()) return Pattern;
  // A width beyond any sensible file name is taken as 32.
  const int width = std::min(match.captured(2).isEmpty() ? 0 : match.captured(2).toInt(), 32);
  const QChar fill = match.captured(1).isEmpty() ? QLatin1Char(' ') : QLatin1Char('0');
  QString number = QString::number(Index).rightJustified(width, fill);
  return QString(Pattern).replace(match.capturedStart(), match.capturedLength(), number);
}

QString SweepAnglesFileName(const QString& Pattern) {
  const QFileInfo info(Pattern);
  QString base = info.completeBaseName().remove(FrameDirective());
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
