#include "ErrorReport.h"

#include <cstdio>
#include <utility>

namespace {

TErrorReport& InstalledReport() {
  static TErrorReport installed;
  return installed;
}

}  // namespace

void SetErrorReport(TErrorReport report) { InstalledReport() = std::move(report); }

void ReportError(const QString& message) {
  // A copy: the report may replace itself while it runs.
  const TErrorReport report = InstalledReport();
  if (report)
    report(message);
  else
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}
