// The values of the command line's options: numbers written with "." whatever the locale,
// arguments quoted as short excerpts, and the readers of the options several commands share.
// Each reader fills TProgramOptions from the parser and returns the error, one line, or an
// empty string; an option not given leaves its default.
#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <system_error>

#include "ProgramOptions.h"

class QCommandLineParser;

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
QString Quoted(const QString& text);

// The printf-style frame number of a sweep's file names: %d, %4d, %04d.
const QRegularExpression& FrameDirective();

// "a", "a and b", "a, b and c".
QString JoinedList(const QStringList& items);

// --angle A, or FROM:TO:COUNT (a sweep of COUNT frames).
QString ReadAngleOrSweep(const QCommandLineParser& parser, TProgramOptions& options);
// --angle A alone.
QString ReadOneAngle(const QCommandLineParser& parser, TProgramOptions& options);
// --length N, the orbit length, 0 to Limit.
QString ReadOrbitLength(const QCommandLineParser& parser, TProgramOptions& options, int limit);
// --seed N, 0 to 2^32 - 1.
QString ReadSeed(const QCommandLineParser& parser, TProgramOptions& options);
// --threads N, 1 to 1024.
QString ReadThreads(const QCommandLineParser& parser, TProgramOptions& options);
// --view XMIN,XMAX,YMIN,YMAX.
QString ReadView(const QCommandLineParser& parser, TProgramOptions& options);
// --size WxH, at most SceneLimits::MaxPictureBytes of 32-bit pixels.
QString ReadSize(const QCommandLineParser& parser, TProgramOptions& options);
// --period N or MIN:MAX, 1 to SceneLimits::MaxSearchPeriod.
QString ReadPeriodRange(const QCommandLineParser& parser, TProgramOptions& options);
// --format csv or json.
QString ReadCsvOrJson(const QCommandLineParser& parser, TProgramOptions& options);
// --steps N, 1 to SceneLimits::MaxIndicatorSteps.
QString ReadSteps(const QCommandLineParser& parser, TProgramOptions& options);
