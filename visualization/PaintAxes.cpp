// TPlotPainter: the coordinate axes and the vector field.
#include <algorithm>
#include <cmath>
#include <limits>

#include "AxisLabel.h"
#include "ColorModels.h"
#include "PixelRounding.h"
#include "PlotPainter.h"

namespace {

constexpr TKvR kInfinity = std::numeric_limits<TKvR>::infinity();

// The first value of a tick or label walk: k * spacing with k = round(from / spacing), the
// nearest whole number, kept as an extended value so that it cannot overflow in any view.
// Where the quotient is not finite: from itself for a positive spacing too fine for the
// numbers (every value they hold is as near a multiple as they can tell), else k * 0 = 0 for
// a spacing of 0 (and NaN, which draws nothing, for a spacing of NaN).
TKvR FirstValue(TKvR from, TKvR spacing) {
  const TKvR k = std::nearbyint(from / spacing);
  if (std::isfinite(k)) return k * spacing;
  return spacing > 0 ? from : 0 * spacing;
}

// The gap from |v| to the next larger number (NaN for an infinite v).
TKvR UnitInTheLastPlace(TKvR v) {
  const TKvR magnitude = std::fabs(v);
  return std::nextafter(magnitude, kInfinity) - magnitude;
}

// Walks t from FirstValue(from, spacing) while t <= to, adding spacing each step as the
// literal tick and label loops do, and calls visit(t, p) for the values whose forward pixel
// p (the pixel index in the direction of growing t: the column on the x axis, minus the row
// on the y axis) is at least the one the previous visit asked for; visit returns the least
// forward pixel it wants next, beyond p, and the walk starts wanting firstWanted. forward(t)
// is the forward pixel of t; worldAt(q) the value whose unrounded forward position is q.
//
// Where the literal loop would take many steps within the unwanted pixels (more ticks than
// pixels), the walk skips ahead to the first multiple of spacing that reaches the wanted
// pixel. Where literal steps cannot get there (beyond 2^64 spacings from 0 adding spacing no
// longer changes t; the rounding of the view's numbers can leave a skip a pixel short), it
// searches from the first multiple of spacing at the wanted pixel's edge, by steps that double
// from the resolution of the view's numbers, for the first value that reaches the pixel. So
// every step after the first visits, each visit wants a pixel beyond the last, and the values
// looked at are bounded by the pixels from firstWanted to forward(to), whatever the view:
// a few per pixel. A spacing that is not positive ends the walk after the first value (the
// literal loop would never end). Returns the number of values looked at.
template <typename TForward, typename TWorldAt, typename TVisit>
long long WalkAxis(TKvR from, TKvR to, TKvR spacing, long long firstWanted, const TForward& forward,
                   const TWorldAt& worldAt, const TVisit& visit) {
  long long steps = 1;
  TKvR t = FirstValue(from, spacing);
  if (!(t <= to)) return steps;
  long long p = forward(t);
  long long wanted = firstWanted;
  // The least step of the search: no finer step changes a value of the view.
  const TKvR resolution =
      std::fmax(spacing, std::fmax(UnitInTheLastPlace(from), UnitInTheLastPlace(to)));
  // The first value after t that reaches the wanted pixel, into next and nextP; false when
  // there is none up to `to`.
  auto search = [&](TKvR& next, long long& nextP) {
    const TKvR edge = worldAt(static_cast<TKvR>(wanted) - 0.5L);
    next = std::ceil(edge / spacing) * spacing;
    if (!std::isfinite(next)) next = edge;
    for (TKvR stride = resolution;; stride *= 2) {
      if (next > t) {
        nextP = forward(next);
        ++steps;
        if (nextP >= wanted) return next <= to;
      } else {
        next = t;
      }
      if (!(next <= to)) return false;
      const TKvR further = next + stride;
      if (!(further > next)) return false;
      next = further;
    }
  };
  for (;;) {
    if (p >= wanted) wanted = visit(t, p);
    if (!(spacing > 0)) break;
    TKvR next = t + spacing;
    long long nextP = forward(next);
    ++steps;
    if (nextP < wanted && next > t) {
      const TKvR target = worldAt(static_cast<TKvR>(wanted) - 0.5L);
      const TKvR multiples = std::floor((target - t) / spacing);
      if (multiples > 1) {
        const TKvR jump = t + multiples * spacing;
        if (jump > next) {
          next = jump;
          nextP = forward(next);
          ++steps;
        }
      }
      // The jump lands a rounding error short at most: a few literal steps finish it.
      for (int extra = 0; extra < 16 && nextP < wanted && next <= to; ++extra) {
        const TKvR after = next + spacing;
        if (!(after > next)) break;
        next = after;
        nextP = forward(next);
        ++steps;
      }
    }
    if (!(next <= to)) break;
    if ((nextP < wanted || !(next > t)) && !search(next, nextP)) break;
    t = next;
    p = nextP;
  }
  return steps;
}

// Labels anchored this far before the frame are not visited: no label text reaches so far.
constexpr long long kLabelReach = 4096;

// The label font and background of one axis; the canvas keeps them for the jobs after.
void ApplyLabelFont(TFrameCanvas& canvas, const TAxisStyle2D& axis) {
  canvas.SetFontSize(axis.FontSize);
  canvas.FontColor = axis.FontColor;
  canvas.FontStyle = axis.FontStyle;
  canvas.FontOrientation = axis.FontOrientation;
  canvas.BackgroundMode = axis.OpaqueLabels ? bmOpaque : bmTransparent;
}

}  // namespace

// The axes as the literal loops draw them, except that a tick on a column (row) already
// drawn by this axis is skipped and a label that would overlap the previous label drawn (on
// the x axis: come closer to it than a space) is skipped: where labels keep apart the picture
// is the same, and the cost is bounded by the frame for every view.
void TPlotPainter::PaintAxes() {
  if (FItems->XAxis.Visible) PaintAxis(false);
  if (FItems->YAxis.Visible) PaintAxis(true);
}

// One path for both axes. Positions along the axis are either frame pixels (the column of the
// x axis, the row of the y axis) or forward pixels, which grow with the world value (the
// column, minus the row); across it, frame pixels (the row of the x axis, the column of the y
// axis).
void TPlotPainter::PaintAxis(bool vertical) {
  TAxisStyle2D axis = vertical ? FItems->YAxis : FItems->XAxis;
  // The label where the other axis crosses this one is left out.
  const TAxisStyle2D& other = vertical ? FItems->XAxis : FItems->YAxis;
  const TPlotMap& map = *FMap;
  const TKvR from = vertical ? map.YMin : map.XMin, to = vertical ? map.YMax : map.XMax;
  const int length = vertical ? map.Height() : map.Width();  // pixels along the axis
  const bool hasPixels = map.Width() > 0 && map.Height() > 0;
  const long long firstPixel = vertical ? 1 - static_cast<long long>(length) : 0;  // forward
  auto framePoint = [vertical](int along, int across) {
    return vertical ? QPoint(across, along) : QPoint(along, across);
  };
  auto alongPixel = [&](TKvR t) { return vertical ? map.WorldToPixelY(t) : map.WorldToPixelX(t); };
  auto forward = [&](TKvR t) -> long long {
    return vertical ? -static_cast<long long>(map.WorldToPixelY(t)) : map.WorldToPixelX(t);
  };
  auto worldAt = [&](TKvR q) {
    const TKvR fraction = q / static_cast<TKvR>(length);
    return vertical ? (fraction + map.OriginFracYFlipped) * map.ViewHeight
                    : (fraction - map.OriginFracX) * map.ViewWidth;
  };
  // The first pixel of the span [start, start + extent) along the axis, in the other kind of
  // positions: forward to frame and frame to forward alike.
  auto otherStart = [vertical](long long start, long long extent) {
    return vertical ? 1 - start - extent : start;
  };
  int across = vertical ? map.WorldToPixelX(axis.Position) : map.WorldToPixelY(axis.Position);
  // Framed: an axis out of view runs along the frame's edge, its ticks and labels inside, a
  // tick about every 100 pixels on a step of 1, 2 or 5 times a power of ten, and its labels
  // with the decimals that step needs.
  bool ticksInward = false;
  int labelDecimals = 2;
  if (FItems->FramedAxes && (across < 0 || across >= (vertical ? map.Width() : map.Height())) &&
      length > 0 && to > from) {
    const TKvR wanted = (to - from) * map.ScaledLength(100) / length;
    const TKvR decade = std::pow(10.0L, std::floor(std::log10(wanted)));
    TKvR step = decade;
    for (const TKvR factor : {1.0L, 2.0L, 5.0L, 10.0L})
      if (decade * factor >= wanted) {
        step = decade * factor;
        break;
      }
    if (std::isfinite(step) && step > 0) {
      axis.TickSpacing = axis.LabelSpacing = step;
      labelDecimals = std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9L)));
    }
    if (vertical) {
      across = map.Width() - 1;
      ticksInward = true;
    } else {
      ApplyLabelFont(FCanvas, axis);
      across = map.Height() - 1 - map.ScaledLength(4) - FCanvas.TextExtent(QStringLiteral("0")).height();
    }
  }
  auto line = [&](int alongFrom, int acrossFrom, int alongTo, int acrossTo) {
    const QPoint a = framePoint(alongFrom, acrossFrom), b = framePoint(alongTo, acrossTo);
    FCanvas.MoveTo(a.x(), a.y());
    FCanvas.LineTo(b.x(), b.y());
  };
  long long steps = 0;
  // A visit that finds the stop flag set wants no pixel: the walk ends.
  const std::atomic<bool>* stop = FItems->Stop;
  auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
  constexpr long long kNoMore = std::numeric_limits<long long>::max();

  FCanvas.PenColor = axis.Color;
  FCanvas.PenWidth = map.ScaledLength(axis.PenWidth);
  if (axis.Bounded)
    line(std::clamp(alongPixel(-axis.HalfLength), 0, length), across,
         std::clamp(alongPixel(axis.HalfLength), 0, length), across);
  else
    line(0, across, length, across);

  if (axis.ShowTicks) {
    FCanvas.PenColor = axis.TickColor;
    FCanvas.PenWidth = map.ScaledLength(1);
    // Ticks point up from the x axis and right from the y axis.
    const long long tickLength =
        (vertical && !ticksInward ? 1LL : -1LL) * map.ScaledLength(axis.TickLength);
    // Ticks wholly outside the frame across the axis (a pen's width to spare) are not walked.
    const long long acrossLimit = vertical ? map.Width() : map.Height();
    const long long tickEnd = static_cast<long long>(across) + tickLength;
    const long long pen = FCanvas.PenWidth + 1;
    const bool ticksShow = std::max<long long>(across, tickEnd) + pen >= 0 &&
                           std::min<long long>(across, tickEnd) - pen < acrossLimit;
    auto tick = [&](long long p) {
      const int along = int(otherStart(p, 1));
      line(along, across, along, SaturatingAdd(across, tickLength));
    };
    // Ticks at most half a pixel apart, on numbers fine enough to hold them, reach every pixel
    // from the first value's to the last: the pixels are drawn without walking the values
    // (a picture millions of pixels tall draws its ticks in moments).
    const TKvR spacing = axis.TickSpacing;
    const TKvR resolution = std::fmax(UnitInTheLastPlace(from), UnitInTheLastPlace(to));
    const TKvR pixelSpacing = spacing * static_cast<TKvR>(length) / (to - from);
    const bool dense = FCanvas.PenWidth <= 1 && spacing > 0 && to > from &&
                       std::isfinite(pixelSpacing) && pixelSpacing <= 0.5L &&
                       spacing >= 1024 * resolution;
    if (hasPixels && ticksShow && dense) {
      const TKvR firstValue = FirstValue(from, spacing);
      TKvR lastValue = std::floor(to / spacing) * spacing;
      if (lastValue > to) lastValue -= spacing;
      steps += 2;
      if (firstValue <= to) {
        const long long lastPixel = firstPixel + length - 1;
        const long long begin = std::max(forward(firstValue), firstPixel);
        const long long end = std::min(forward(lastValue), lastPixel);
        for (long long p = begin; p <= end && !stopped(); ++p) tick(p);
      }
    } else if (hasPixels && ticksShow) {
      steps += WalkAxis(from, to, spacing, firstPixel, forward, worldAt, [&](TKvR, long long p) {
        if (stopped()) return kNoMore;
        tick(p);
        return p + 1;
      });
    }
  }

  if (axis.ShowLabels) {
    ApplyLabelFont(FCanvas, axis);
    // Labels lie below the x axis and end left of the y axis, this far from it.
    const int gap = map.ScaledLength(vertical ? 6 : 4);
    // Side by side, labels closer than a space would read as one number.
    const long long space = vertical ? 0 : FCanvas.TextWidth(QStringLiteral(" "));
    long long nextStart = std::numeric_limits<long long>::min();  // forward, free for the next
    // Labels wholly outside the frame across the axis are neither measured nor drawn: those of
    // the y axis end left of it (no glyph reaches a space beyond its advance), those of the x
    // axis are one line high below it.
    const long long reach = FCanvas.TextWidth(QStringLiteral(" "));
    const long long lineHeight = FCanvas.TextExtent(QStringLiteral("0")).height();
    const long long labelsAt = static_cast<long long>(across) + (vertical ? -gap : gap);
    const bool labelsShow =
        vertical ? labelsAt + reach > 0
                 : labelsAt - reach < map.Height() && labelsAt + lineHeight + reach > 0;
    if (hasPixels && labelsShow)
      steps += WalkAxis(
          from, to, axis.LabelSpacing, firstPixel - kLabelReach, forward, worldAt,
          [&](TKvR t, long long p) {
            if (stopped()) return kNoMore;
            const QString text = AxisLabelText(t, labelDecimals);
            const QSize size = FCanvas.TextExtent(text);
            const long long extent = vertical ? size.height() : size.width();
            // Centred on the tick: its top or left edge in the frame, and where it starts.
            const long long frameStart = otherStart(p, 1) - extent / 2;
            const long long start = otherStart(frameStart, extent);
            if (start < nextStart || (t == other.Position && other.Visible))
              return std::max(nextStart, p + 1);
            const int labelAcross =
                vertical ? SaturatingAdd(across, -static_cast<long long>(gap) - size.width())
                         : SaturatingAdd(across, gap);
            const QPoint corner = framePoint(int(frameStart), labelAcross);
            FCanvas.TextOut(corner.x(), corner.y(), text);
            if (FAxesTrace)
              FAxesTrace->Labels.push_back({vertical, t, int(otherStart(p, 1)), text});
            nextStart = start + extent + space;
            return std::max(nextStart, p + 1);
          });
  }
  if (FAxesTrace) FAxesTrace->Steps += steps;
}

namespace {

inline double Sign(double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; }

}  // namespace

void TPlotPainter::PaintVectorField(const TDrawJob2D& Job) {
  RequestPointSet(Job, "diVectorField");
  if (!FItems->PointSetRef) return;
  const TDrawJobGeneralStyle& style = Job.Style;
  const int mode = style.Mode;
  if (mode < 0 || mode > 2) return;
  const TKvRealVectorList& points = FItems->PointSetRef->RealVectors;
  const std::size_t count = points.size();
  // Vectors need four elements [x, y, vx, vy]; shorter ones are skipped.
  TKvR scale = 0;
  if (mode == 1 || mode == 2) {
    TKvR M = 0;
    for (std::size_t i = 0; i < count; ++i)
      if (points.Length(i) >= 4)
        M = std::max(M, std::hypot(points.Element(i, 2), points.Element(i, 3)));
    scale = 1 / M;
  }
  const THSV base = RGBToHSV(ColorToRGBRec(style.Color));
  const int headLength = FMap->ScaledLength(static_cast<unsigned>(style.SizeB) & 0xFFFFu);
  const int headHalfWidth =
      FMap->ScaledLength((static_cast<unsigned>(style.SizeB) >> 16) & 0xFFFFu);
  for (std::size_t i = 0; i < count; ++i) {
    if (points.Length(i) < 4) continue;
    const TKvR vx = points.Element(i, 2), vy = points.Element(i, 3);
    const int px = FMap->WorldToPixelX(points.Element(i, 0)),
              py = FMap->WorldToPixelY(points.Element(i, 1));
    double u = static_cast<double>(vx), v = -static_cast<double>(vy);
    if (u == 0 && v == 0) continue;
    if (std::fabs(u) == std::fabs(v)) {
      u = Sign(u);
      v = Sign(v);
    } else if (std::fabs(u) > std::fabs(v)) {
      v = v / std::fabs(u);
      u = Sign(u);
    } else {
      u = u / std::fabs(v);
      v = Sign(v);
    }
    const TKvR magnitude = std::hypot(vx, vy) * scale;
    const TKvR rel = mode == 1 ? magnitude : TKvR(1);
    // In extended precision: a double product of the width and a component can land on
    // .5 where the exact one does not.
    const TKvR length = FMap->ScaledLength(style.PenWidth);
    const int hy = RoundToPixel(length * v * rel) / 2;
    const int hx = RoundToPixel(length * u * rel) / 2;
    FCanvas.PenWidth = FMap->ScaledLength(style.SizeA);
    TColor arrowColor = style.Color;
    if (mode == 2) arrowColor = HSVToColor(MakeHSV(base.H, base.S, static_cast<double>(magnitude)));
    FCanvas.PenColor = arrowColor;
    FCanvas.MoveTo(SaturatingAdd(px, -static_cast<long long>(hx)),
                   SaturatingAdd(py, -static_cast<long long>(hy)));
    FCanvas.LineTo(SaturatingAdd(px, hx), SaturatingAdd(py, hy));
    const QPoint tip = FCanvas.PenPos;
    const double len = std::hypot(u, v);
    const double ux = -u / len, uy = -v / len;
    const double nx = uy, ny = -ux;
    TKvR L = headLength, Hh = headHalfWidth;
    if (mode == 1) {
      L = std::nearbyint(L * rel);
      Hh = std::nearbyint(Hh * rel);
    }
    const QPoint corners[3] = {
        tip,
        QPoint(SaturatingAdd(tip.x(), RoundToPixel(Hh * nx + L * ux)),
               SaturatingAdd(tip.y(), RoundToPixel(Hh * ny + L * uy))),
        QPoint(SaturatingAdd(tip.x(), RoundToPixel(-Hh * nx + L * ux)),
               SaturatingAdd(tip.y(), RoundToPixel(-Hh * ny + L * uy))),
    };
    if (mode == 0) {
      FCanvas.PenColor = style.FillColor;
      FCanvas.SetBrushColor(style.FillColor);
    } else if (mode == 1) {
      FCanvas.SetBrushColor(style.FillColor);
    } else {
      FCanvas.SetBrushColor(arrowColor);
    }
    FCanvas.Polygon(corners, 3);
  }
}
