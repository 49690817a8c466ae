// The commands of the command line, one description each: the options the command takes (as
// its --help shows them), the reader of their values, and its help's summary. An option a
// command does not take is refused from these descriptions alone (RefusalOf), so a new command
// is one more description.
#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <vector>

#include "ProgramOptions.h"

class QCommandLineParser;

// Every member has its default, so a description names only what it has.
struct TCommandDescription {
  QString Name{};                         // the command's word; empty for the window
  bool TProgramOptions::*Flag = nullptr;  // set in the options for the command; none for the window
  QString Usage{};                        // what follows "Usage: quadrelle " in its help
  QString Summary{};                      // what its help says of it
  QList<QCommandLineOption> Options{};    // what it takes (-h and -v aside), with their help
  bool TakesFiles = false;                // the arguments after its word are files (merge's parts)
  // Said after "--X does not apply to NAME" when the command refuses an option, with which
  // every refusal of the command takes that wording.
  QString RefusalNote{};
  // Reads the values of its options; the first error, one line, or empty.
  QString (*Read)(const QCommandLineParser& parser, TProgramOptions& options) = nullptr;

  // Whether the command takes the option of this name (short or long).
  bool Takes(const QString& option) const;
};

// Every command, the window first.
const std::vector<TCommandDescription>& CommandDescriptions();

// The command of this word (empty: the window), or none.
const TCommandDescription* FindCommand(const QString& name);

// Every option of the command line with the help `quadrelle --help` gives it, which tells what
// each command makes of it.
QList<QCommandLineOption> OverviewOptions();

// The one line refusing option Name (its long name) to Command: "--NAME applies only to the C
// command" when one command alone takes it (to the window: the commands that take it), else
// "--NAME does not apply to COMMAND".
QString RefusalOf(const QString& name, const TCommandDescription& command);
