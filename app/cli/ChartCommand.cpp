/*
 * Turns program options into requests for the analysis code and delivers the results, a chart as
 * one file or areas as CSV rows. Both commands take a stop flag from CatchStopSignals and pass it
 * into the computation, then check it again before they write anything. Errors and stops are
 * reported on standard error, so standard output carries only the CSV.
 */
#include "ChartCommand.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "ChartPicture.h"
#include "MainPicture.h"
#include "NpyFile.h"
#include "PictureFile.h"
#include "PointExport.h"
#include "RenderCommand.h"
#include "SceneOptions.h"

namespace {

void PrintError(const QString& message) {
  // The message is an argument and not the format, so a percent sign in a file name prints as it
  // stands.
  std::fprintf(stderr, "quadrelle: %s\n", message.toLocal8Bit().constData());
  std::fflush(stderr);
}

constexpr int kDefaultSteps = DefaultFieldSteps;

}  // namespace

Analysis::TChartRequest ChartRequestOf(const TProgramOptions& Options) {
  Analysis::TChartRequest request;
  request.Indicator = Options.Field.value_or(Analysis::EIndicator::Rotation);
  request.Steps = Options.Steps.value_or(kDefaultSteps);
  request.AngleMin = Options.AngleFrom.value_or(0);
  request.AngleMax = Options.AngleTo;
  const std::array<double, 2> line = Options.Line.value_or(std::array<double, 2>{});
  request.LineMin = line[0];
  request.LineMax = line[1];
  request.Width = Options.SizeGiven ? Options.Size.width() : 1000;
  request.Height = Options.SizeGiven ? Options.Size.height() : 500;
  request.Threads = Options.Threads;
  return request;
}

int RunChart(const TProgramOptions& Options) {
  const Analysis::TChartRequest request = ChartRequestOf(Options);
  try {
    const std::atomic<bool>& stop = CatchStopSignals();
    Analysis::TField chart;
    // The flag is read again after a successful return, so a signal that arrives at the very end
    // also leaves the chart unwritten.
    if (!Analysis::ComputeChart(request, chart, &stop) || stop.load()) {
      PrintError(QStringLiteral("stopped; the chart being computed was not written"));
      return StoppedStatus;
    }
    if (Options.Output.endsWith(QLatin1String(".npy"), Qt::CaseInsensitive)) {
      // Height goes before width, giving an array of rows by columns. This writer gets no stop
      // flag, so a signal during the write does not change the exit status.
      WriteNpyFloat32(Options.Output, chart.Height, chart.Width, chart.Values.data());
    } else {
      const QImage picture = DrawChart(request, chart);
      // A null image is treated as failed memory and joins the handler that names the chart's
      // size.
      if (picture.isNull()) throw std::bad_alloc();
      try {
        WritePicture(picture, Options.Output, &stop);
      } catch (const EWriteStopped&) {
        // Caught inside, so that a stopped write returns StoppedStatus and does not reach the
        // handlers below, which end in 1.
        PrintError(QStringLiteral("stopped; the chart was not written"));
        return StoppedStatus;
      }
    }
    return 0;
  } catch (const std::bad_alloc&) {
    // bad_alloc is itself a std::exception, so its handler has to stay ahead of the general one.
    PrintError(QStringLiteral("not enough memory for a %1x%2 chart")
                   .arg(request.Width)
                   .arg(request.Height));
  } catch (const std::exception& error) {
    PrintError(QString::fromLocal8Bit(error.what()));
  }
  return 1;
}

int RunArea(const TProgramOptions& Options) {
  const std::atomic<bool>& stop = CatchStopSignals();
  const QSize size = Options.SizeGiven ? Options.Size : QSize(1920, 1080);
  // A view from the options is used exactly as given; only the default view is fitted to the
  // picture's size.
  const MainPicture::TView view =
      Options.View ? MainPicture::TView{(*Options.View)[0], (*Options.View)[1],
                                        (*Options.View)[2], (*Options.View)[3]}
                   : MainPicture::FitView(MainPicture::DefaultView, size);
  Analysis::TFieldRequest request;
  request.Steps = Options.Steps.value_or(kDefaultSteps);
  request.Width = size.width();
  request.Height = size.height();
  request.XMin = view[0];
  request.XMax = view[1];
  request.YMin = view[2];
  request.YMax = view[3];
  request.Threads = Options.Threads;
  std::fputs("angle,area,share\n", stdout);
  // Flushed here and after each row, because output to a pipe or file is otherwise held back until
  // a buffer fills.
  std::fflush(stdout);
  for (int k = 0; k < Options.FrameCount; ++k) {
    // Only the angle changes between rounds; view, size and steps are shared by all the rows.
    request.Alpha = FrameAngle(Options, k);
    std::optional<Analysis::TBoundedArea> area;
    try {
      area = Analysis::BoundedArea(request, &stop);
    } catch (const std::bad_alloc&) {
      PrintError(QStringLiteral("not enough memory for a %1x%2 field")
                     .arg(request.Width)
                     .arg(request.Height));
      return 1;
    }
    // An area finished just as the signal came is dropped too, while the rows before it are
    // already out.
    if (!area || stop.load()) {
      PrintError(QStringLiteral("stopped; the rows printed are complete"));
      return StoppedStatus;
    }
    // The row is put together in full before it is written, so a stop noticed above never leaves
    // half a row.
    const std::string row = DoubleText(area->Angle) + ',' + DoubleText(area->Area) + ',' +
                            DoubleText(area->Share) + '\n';
    std::fputs(row.c_str(), stdout);
    std::fflush(stdout);
  }
  return 0;
}
