// TPlotItems: what a plot shows, apart from the view: the ordered draw jobs, the two axes, the
// background, and the events that lend a job its bulk data (by job name) while it is drawn.
#pragma once

#include <QString>
#include <atomic>
#include <functional>

#include "ColorModels.h"
#include "DrawJobs.h"
#include "KvStruct.h"

// PointSet holds the last set handed over on entry; the owner stores a pointer to a set it
// keeps alive and unchanged until the job has been drawn.
using TPointSetRequest = std::function<void(const QString& SetName, PKvSet& PointSet)>;
using TPixelMatrixRequest = std::function<void(const QString& MatrixName, PKvPixmap& PixelMatrix)>;
// Fired before a job is painted, with the job's name, the image drawn on (the jobs before it
// already in it) and the pass's map. Returning true: the owner has drawn the job itself and the
// painter skips it; false: the job is painted as usual.
class QImage;
class TPlotMap;
using TPaintJobHook =
    std::function<bool(const QString& JobName, QImage& Frame, const TPlotMap& Map)>;

struct TPlotItems {
  TColor BgColor = 0;    // background (writable)
  TDrawJobs2D DrawJobs;  // drawn in index order
  TAxisStyle2D XAxis;    // horizontal axis at world y = XAxis.Position (writable)
  TAxisStyle2D YAxis;    // vertical axis at world x = YAxis.Position (writable)
  // An axis whose line lies out of the view is drawn along the frame's edge instead, ticks and
  // labels inside: the x axis just above its labels at the bottom, the y axis at the right edge
  // with its ticks pointing left (writable).
  bool FramedAxes = false;
  TPointSetRequest OnPointSetRequest;
  TPixelMatrixRequest OnPixelMatrixRequest;
  TPaintJobHook OnPaintJob;       // unassigned: every job painted as usual
  PKvSet PointSetRef = nullptr;   // last pointer handed over by OnPointSetRequest
  PKvPixmap PixmapRef = nullptr;  // last pointer handed over by OnPixelMatrixRequest
  // Once this turns true the painting ends early: no further job is begun and the axes' ticks
  // and labels (whose work grows with the frame's side) are left unfinished. The picture is
  // then not to be used.
  const std::atomic<bool>* Stop = nullptr;
};
