// The application's error report: where errors go that reach no caller (an error during a
// repaint the platform asked for). The program installs a report that shows a message box;
// until then, and after SetErrorReport(nullptr), messages are written to stderr.
#pragma once

#include <QString>
#include <functional>

using TErrorReport = std::function<void(const QString& message)>;

// Replaces the report; null restores the default.
void SetErrorReport(TErrorReport report);

// Hands message to the report. GUI thread only.
void ReportError(const QString& message);
