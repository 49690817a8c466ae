// The program run as a process by the tests of its commands: exit status, standard error and
// standard output.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct TProgramRun {
  int Status = -1;  // -1: it crashed or did not end within two minutes
  QString Err;
  QByteArray Out;
};

// Runs the program with Arguments in an environment without a display or a platform choice;
// each entry NAME=VALUE of Environment is added to it.
inline TProgramRun RunProgram(const QStringList& Arguments, const QStringList& Environment = {}) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    environment.remove(QString::fromLatin1(name));
  for (const QString& entry : Environment)
    environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(QUADRELLE_EXECUTABLE), Arguments);
  TProgramRun run;
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.Err = QString::fromLocal8Bit(process.readAllStandardError());
  run.Out = process.readAllStandardOutput();
  return run;
}
