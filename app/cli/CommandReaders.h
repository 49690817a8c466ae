// The reader of each command's option values: it fills TProgramOptions from the parser and
// returns the first error, one line, or an empty string. A reader sees only the options its
// command takes: the others were refused before it runs (CommandTable.h).
#pragma once

#include <QString>

#include "ProgramOptions.h"

class QCommandLineParser;

// The window: no command, or a session file FILE.quadrelle as the only argument.
QString ReadWindowOptions(const QCommandLineParser& parser, TProgramOptions& options);
QString ReadRenderOptions(const QCommandLineParser& parser, TProgramOptions& options);
QString ReadMergeOptions(const QCommandLineParser& parser, TProgramOptions& options);
QString ReadOrbitsOptions(const QCommandLineParser& parser, TProgramOptions& options);
QString ReadManifoldOptions(const QCommandLineParser& parser, TProgramOptions& options);
QString ReadContinueOptions(const QCommandLineParser& parser, TProgramOptions& options);
QString ReadChartOptions(const QCommandLineParser& parser, TProgramOptions& options);
QString ReadAreaOptions(const QCommandLineParser& parser, TProgramOptions& options);
