/*
 * Follows branches of orbits and turns them into one text, CSV or JSON. RunContinue drives it: the
 * options become a request, Analysis::ContinueOrbits computes the branches, one of the two
 * formatters builds the whole text in memory, and only then does output begin. Both formatters
 * pass their real numbers through Number, so a value reads the same in either format. The stop
 * flag from CatchStopSignals is shared with the computation and tested once more after it.
 */
#include "ContinueCommand.h"

#include <QSaveFile>
#include <charconv>
#include <cstdio>

#include "RenderCommand.h"

namespace {

// Value with 17 significant digits, the shortest form of them, whatever the locale.
std::string Number(TKvR value) {
  // Ample room: a double at this precision needs at most 24 characters, as in a sign, 17 digits, a
  // point and "e-308". to_chars adds no terminating zero, so the string is built from the range up
  // to end. 0.5 gives "0.5", while 0.1 gives "0.10000000000000001".
  char text[64];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
  return error == std::errc() ? std::string(text, end) : std::string("nan");
}

}  // namespace

std::string ContinuationCsv(const std::vector<Analysis::TBranch>& Branches) {
  std::string text = "period,kind,angle,residue,s,x,y,branch,curve\n";
  for (std::size_t b = 0; b < Branches.size(); ++b) {
    const Analysis::TBranch& branch = Branches[b];
    // The last two columns are the same for the whole branch, so they are built once and end each
    // of its rows. Their order must match the end of the header.
    const std::string tail =
        "," + std::to_string(b) + "," + Analysis::CurveName(branch.Curve) + "\n";
    for (const Analysis::TBranchStep& step : branch.Steps)
      text += std::to_string(branch.Period) + "," + Analysis::KindName(step.Kind) + "," +
              Number(step.Angle) + "," + Number(step.Residue) + "," + Number(step.S) + "," +
              Number(step.Point.X) + "," + Number(step.Point.Y) + tail;
  }
  return text;
}

std::string ContinuationJson(const Analysis::TContinuationRequest& Request,
                             const std::vector<Analysis::TBranch>& Branches) {
  std::string text = "{\n  \"angle\": [" + Number(Request.AngleFrom) + ", " +
                     Number(Request.AngleTo) + "],\n  \"period\": [" +
                     std::to_string(Request.PeriodMin) + ", " + std::to_string(Request.PeriodMax) +
                     "],\n  \"view\": [" + Number(Request.XMin) + ", " + Number(Request.XMax) +
                     ", " + Number(Request.YMin) + ", " + Number(Request.YMax) + "],\n  \"line\": ";
  // Without a line the key stays, with the value null, so a reader finds the same keys in every
  // document.
  text += Request.Line
              ? "[" + Number(Request.Line->first) + ", " + Number(Request.Line->second) + "]"
              : std::string("null");
  text += ",\n  \"branches\": [";
  for (std::size_t b = 0; b < Branches.size(); ++b) {
    const Analysis::TBranch& branch = Branches[b];
    // The separator goes before each element except the first, which leaves no trailing comma for
    // JSON to reject. The steps and events below do the same.
    text += b == 0 ? "\n" : ",\n";
    text += "    {\"period\": " + std::to_string(branch.Period) + ", \"curve\": \"" +
            Analysis::CurveName(branch.Curve) + "\",\n     \"steps\": [";
    for (std::size_t k = 0; k < branch.Steps.size(); ++k) {
      const Analysis::TBranchStep& step = branch.Steps[k];
      text += (k == 0 ? "\n      " : ",\n      ");
      text += "{\"angle\": " + Number(step.Angle) + ", \"residue\": " + Number(step.Residue) +
              ", \"s\": " + Number(step.S) + ", \"x\": " + Number(step.Point.X) +
              ", \"y\": " + Number(step.Point.Y) + ", \"kind\": \"" +
              Analysis::KindName(step.Kind) + "\"}";
    }
    text += "],\n     \"events\": [";
    for (std::size_t k = 0; k < branch.Events.size(); ++k) {
      const Analysis::TBranchEventAt& event = branch.Events[k];
      text += (k == 0 ? "\n      " : ",\n      ");
      text += "{\"event\": \"" + std::string(Analysis::EventName(event.Event)) +
              "\", \"period\": " + std::to_string(branch.Period) +
              ", \"angle\": " + Number(event.Angle) + ", \"s\": " + Number(event.S) +
              ", \"residue\": " + Number(event.Residue) + "}";
    }
    text += "]}";
  }
  // With no branches the bracket closes at once, giving "branches": [].
  text += Branches.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return text;
}

Analysis::TContinuationRequest ContinuationRequestOf(const TProgramOptions& Options) {
  Analysis::TContinuationRequest request;
  request.PeriodMin = Options.PeriodMin;
  request.PeriodMax = Options.PeriodMax;
  // An angle that was not given leaves the request's own default start in place; the line and the
  // window below also keep their defaults when absent.
  request.AngleFrom = Options.AngleFrom.value_or(request.AngleFrom);
  request.AngleTo = Options.AngleTo;
  if (Options.Line)
    request.Line = std::make_pair<TKvR, TKvR>((*Options.Line)[0], (*Options.Line)[1]);
  if (Options.View) {
    // The view is ordered x from, x to, y from, y to, not as two corners.
    request.XMin = (*Options.View)[0];
    request.XMax = (*Options.View)[1];
    request.YMin = (*Options.View)[2];
    request.YMax = (*Options.View)[3];
  }
  request.Threads = Options.Threads;
  return request;
}

int RunContinue(const TProgramOptions& Options) {
  const std::atomic<bool>& stop = CatchStopSignals();
  const Analysis::TContinuationRequest request = ContinuationRequestOf(Options);
  const Analysis::TContinuationResult result = Analysis::ContinueOrbits(request, &stop);
  // A stop that arrives just as the computation ends still counts, though the result is complete.
  if (result.Cancelled || stop.load()) {
    std::fputs("quadrelle: stopped; nothing was written\n", stderr);
    return StoppedStatus;
  }
  const std::string text =
      Options.Json ? ContinuationJson(request, result.Branches) : ContinuationCsv(result.Branches);
  if (Options.Output.isEmpty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return 0;
  }
  // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
  // open, write or commit leaves an earlier file of that name as it was. The && and || order
  // matters: commit() is reached only after every byte was accepted.
  QSaveFile file(Options.Output);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit()) {
    std::fprintf(stderr, "quadrelle: cannot write %s: %s\n",
                 Options.Output.toLocal8Bit().constData(),
                 file.errorString().toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
