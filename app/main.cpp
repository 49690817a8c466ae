// Quadrelle: an explorer of Hénon's area-preserving quadratic map.
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "ApplicationIcon.h"
#include "ChartCommand.h"
#include "ContinueCommand.h"
#include "ErrorBox.h"
#include "ErrorReport.h"
#include "FileVersion.h"
#include "HenonMap.h"
#include "MainPicture.h"
#include "ManifoldCommand.h"
#include "MergeCommand.h"
#include "OrbitGen.h"
#include "OrbitsCommand.h"
#include "ProgramOptions.h"
#include "RenderCommand.h"
#include "SessionFiles.h"
#include "Startup.h"
#include "angleWin.h"
#include "mainWin.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kNoDisplay = 1;

void PrintLine(std::FILE* stream, const QString& text) {
  std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
}

int UsageError(const QString& message) {
  PrintLine(stderr, QStringLiteral("quadrelle: %1 (see quadrelle --help)").arg(message));
  return kUsageError;
}

// --help and --version; they need an application object, not a display.
int ShowHelpOrVersion(int argc, char* argv[], const TProgramOptions& options) {
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("quadrelle"));
  if (options.Help)
    std::fputs(ProgramHelpText(options.HelpCommand).toLocal8Bit().constData(), stdout);
  else
    PrintLine(stdout, QStringLiteral("Quadrelle %1")
                          .arg(QString::fromStdString(FileVersionString(
                              QCoreApplication::applicationFilePath().toStdString()))));
  return 0;
}

// The window's options that its workers read: they are started through the process-wide
// worker registry, which takes no settings of its own. Render hands its options to its
// renderer as values instead.
void ApplyWindowOptions(const TProgramOptions& options) {
  if (options.AngleFrom) SetAngle(*options.AngleFrom);
  SetOrbitGenThreads(options.Threads);
  // Without --seed one is drawn for the window, so that a session saved from it draws the
  // same colours again.
  SetOrbitColourSeed(options.Seed ? *options.Seed : std::random_device()());
}

// Render's standard error carries its own lines only: Qt's notes about the environment (no
// runtime directory, fonts) are dropped; its critical and fatal messages still go through.
void RenderMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) PrintLine(stderr, message);
}

int RunRenderCommand(int argc, char* argv[], const TProgramOptions& options) {
  // No display is needed or asked for: the picture is drawn on the offscreen platform.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(RenderMessageHandler);
  // The picture needs fonts (the axes' labels) but no widget.
  QGuiApplication application(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Quadrelle"));
  return options.Merge ? RunMerge(options) : options.Chart ? RunChart(options) : RunRender(options);
}

// While the window's application object connects to the display, Qt's messages are held
// back: when no display can be opened, Qt ends the process from its fatal message, and one
// line of ours takes the place of its own lines.
std::vector<std::pair<QtMsgType, QString>>* HeldMessages = nullptr;

void StartupMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) {
    PrintLine(stderr, QStringLiteral("quadrelle: the window needs a display, and none could be "
                                     "opened (render works without one)"));
    std::_Exit(kNoDisplay);
  }
  if (HeldMessages) HeldMessages->emplace_back(type, message);
}

int RunWindow(int argc, char* argv[], const std::optional<TProgramOptions>& checked) {
  std::vector<std::pair<QtMsgType, QString>> held;
  HeldMessages = &held;
  const QtMessageHandler previous = qInstallMessageHandler(StartupMessageHandler);
  QApplication application(argc, argv);
  // The display is open: Qt's messages go their usual way again, the held ones first.
  qInstallMessageHandler(previous);
  HeldMessages = nullptr;
  for (const auto& [type, message] : held) {
    switch (type) {
      case QtDebugMsg:
        qDebug("%s", qUtf8Printable(message));
        break;
      case QtInfoMsg:
        qInfo("%s", qUtf8Printable(message));
        break;
      case QtWarningMsg:
        qWarning("%s", qUtf8Printable(message));
        break;
      default:
        qCritical("%s", qUtf8Printable(message));
        break;
    }
  }
  QApplication::setApplicationName(QStringLiteral("Quadrelle"));
  // Every window's icon (and the About box's); the desktop entry ties the windows to the
  // installed program on desktops that ask for it.
  QApplication::setWindowIcon(ApplicationIcon());
  QGuiApplication::setDesktopFileName(QLatin1String(ApplicationId));
  TProgramOptions options;
  if (checked) {
    options = *checked;
  } else {
    // The application has taken its own options (-platform, -style, ...) out of the
    // arguments; what is left must be ours.
    const TProgramArguments arguments = ParseProgramArguments(QApplication::arguments());
    if (!arguments.Error.isEmpty()) return UsageError(arguments.Error);
    if (arguments.Options.Render || arguments.Options.Merge || arguments.Options.Orbits ||
        arguments.Options.Manifold || arguments.Options.Continue || arguments.Options.Chart ||
        arguments.Options.Area || arguments.Options.Help || arguments.Options.Version)
      return UsageError(QStringLiteral("render, merge, orbits, manifold, continue, chart, area, "
                                       "--help and --version take no options of Qt's"));
    options = arguments.Options;
  }
  ApplyWindowOptions(options);
  // Errors that reach no caller (a failing repaint of the plot) end in a message box.
  SetErrorReport(
      [](const QString& message) { ShowErrorBox(QApplication::activeWindow(), message); });
  int result = 0;
  {
    TfrmMain frmMain(nullptr, options.Length.value_or(MainPicture::DefaultHighResLength));
    // Hidden until the angle selector command shows it; destroyed with the main window.
    frmMain.SetAngleWindow(new TfrmAngle(&frmMain, &frmMain));
    frmMain.show();
    if (!options.SessionFile.isEmpty()) frmMain.Sessions().OpenSessionAtStart(options.SessionFile);
    result = application.exec();
  }
  SetErrorReport(nullptr);
  return result;
}

}  // namespace

int main(int argc, char* argv[]) {
  // The arguments are read before any application object exists: render must choose its
  // platform first, and bad values are reported without opening a display.
  QStringList rawArguments;
  for (int k = 0; k < argc; ++k) rawArguments << QString::fromLocal8Bit(argv[k]);
  const TProgramArguments arguments = ParseProgramArguments(rawArguments);
  // An unknown option of the window may be one of Qt's own: the window's application object
  // takes those out and the rest is parsed again.
  const bool reparseInWindow = arguments.UnknownOption && !arguments.Options.Render &&
                               !arguments.Options.Merge && !arguments.Options.Orbits &&
                               !arguments.Options.Manifold && !arguments.Options.Continue &&
                               !arguments.Options.Chart && !arguments.Options.Area;
  if (!arguments.Error.isEmpty() && !reparseInWindow) return UsageError(arguments.Error);

  try {
    StartupModules();
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "%s\n", Error.what());
    return 1;
  }
  int result = 0;
  if (!reparseInWindow && (arguments.Options.Help || arguments.Options.Version))
    result = ShowHelpOrVersion(argc, argv, arguments.Options);
  else if (!reparseInWindow && arguments.Options.Orbits)
    result = RunOrbits(arguments.Options);  // plain text: no application object, no display
  else if (!reparseInWindow && arguments.Options.Manifold)
    result = RunManifold(arguments.Options);
  else if (!reparseInWindow && arguments.Options.Continue)
    result = RunContinue(arguments.Options);
  else if (!reparseInWindow && arguments.Options.Area)
    result = RunArea(arguments.Options);  // plain text, as orbits
  else if (!reparseInWindow &&
           (arguments.Options.Render || arguments.Options.Merge || arguments.Options.Chart))
    result = RunRenderCommand(argc, argv, arguments.Options);
  else
    result = RunWindow(argc, argv,
                       reparseInWindow ? std::nullopt : std::make_optional(arguments.Options));
  ShutdownModules();
  return result;
}
