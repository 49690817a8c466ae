#include "Indicators.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "Workers.h"

namespace Analysis {

namespace {

constexpr int kLanes = 8;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kEscapeRadius2 = 100.0 * 100.0;
// The tangent vector is scaled down by 2^−200 (exactly) when its squared norm passes 2^400.
constexpr double kRescaleAbove = 0x1p400;
constexpr double kRescale = 0x1p-200;
const double kRescaleLog = 200 * std::numbers::ln2;
constexpr double kDigitsCap = 16;

// The weights of a weighted Birkhoff average over H steps, normalised to sum 1.
std::vector<double> BirkhoffWeights(int h) {
  std::vector<double> w(std::max(h, 0));
  double sum = 0;
  for (int k = 0; k < h; ++k) {
    const double t = (k + 1.0) / (h + 1.0);
    w[k] = std::exp(-1 / (t * (1 - t)));
    sum += w[k];
  }
  for (double& v : w) v /= sum;
  return w;
}

// One batch of up to kLanes orbits. Every lane runs exactly the operations of its own orbit.
// The indicator is a template argument so that each lane loop is compiled for one indicator
// alone, without a branch on it per point. Stop (may be null) is asked every 64 steps; once it
// is set the batch ends early and its values mean nothing.
template <EIndicator indicator>
void Batch(double c, double s, int steps, const double* x0, const double* y0, double* out,
           int count, const std::vector<double>& weights, const std::atomic<bool>* stop) {
  double x[kLanes], y[kLanes], wx[kLanes], wy[kLanes];
  int escaped[kLanes];
  // fli: best, scale, largest squared norm in the current scale; megno: S, ΣY;
  // rotation/digits: the two weighted sums.
  double a0[kLanes], a1[kLanes], a2[kLanes];
  for (int i = 0; i < kLanes; ++i) {
    const int from = i < count ? i : 0;
    x[i] = x0[from];
    y[i] = y0[from];
    wx[i] = wy[i] = std::numbers::sqrt2 / 2;
    escaped[i] = 0;
    a0[i] = indicator == EIndicator::Fli ? -std::numeric_limits<double>::infinity() : 0;
    a1[i] = 0;
    a2[i] = 1;
  }
  const int half = steps / 2;
  for (int k = 1; k <= steps; ++k) {
    if constexpr (indicator == EIndicator::Fli) {
      // The FLI's step in two plain loops: the arithmetic of all lanes (which the compiler
      // can run several lanes per instruction), then the rare cases lane by lane.
      for (int i = 0; i < kLanes; ++i) {
        const double xo = x[i], yo = y[i];
        const double w = yo - xo * xo;
        x[i] = c * xo - s * w;
        y[i] = s * xo + c * w;
        const double tx = (c + 2 * xo * s) * wx[i] - s * wy[i];
        const double ty = (s - 2 * xo * c) * wx[i] + c * wy[i];
        wx[i] = tx;
        wy[i] = ty;
        const double n2 = tx * tx + ty * ty;
        a2[i] = n2 > a2[i] ? n2 : a2[i];
      }
      for (int i = 0; i < kLanes; ++i) {
        if (x[i] * x[i] + y[i] * y[i] > kEscapeRadius2) {
          escaped[i] = k;
          x[i] = y[i] = 0;
          wx[i] = wy[i] = std::numbers::sqrt2 / 2;
        } else if (a2[i] > kRescaleAbove) {
          a0[i] = std::max(a0[i], a1[i] + 0.5 * std::log(a2[i]));
          wx[i] *= kRescale;
          wy[i] *= kRescale;
          a1[i] += kRescaleLog;
          a2[i] *= kRescale * kRescale;
        }
      }
    } else {
      for (int i = 0; i < kLanes; ++i) {
        const double xo = x[i], yo = y[i];
        const double w = yo - xo * xo;
        const double xn = c * xo - s * w, yn = s * xo + c * w;
        x[i] = xn;
        y[i] = yn;
        if (xn * xn + yn * yn > kEscapeRadius2) {
          // Its value is settled (NaN, or the escape step): the lane rests at O from now on,
          // where every step is cheap and it cannot escape again.
          escaped[i] = k;
          x[i] = y[i] = 0;
          wx[i] = wy[i] = std::numbers::sqrt2 / 2;
          continue;
        }
        if constexpr (indicator == EIndicator::Megno) {
          const double tx = (c + 2 * xo * s) * wx[i] - s * wy[i];
          const double ty = (s - 2 * xo * c) * wx[i] + c * wy[i];
          const double n2 = tx * tx + ty * ty;
          const double n = std::sqrt(n2);
          wx[i] = tx / n;
          wy[i] = ty / n;
          a0[i] += k * (0.5 * std::log(n2));
          a1[i] += 2 * a0[i] / k;
        } else if constexpr (indicator == EIndicator::Rotation || indicator == EIndicator::Digits) {
          const double theta = std::atan2(xo * yn - yo * xn, xo * xn + yo * yn);
          if constexpr (indicator == EIndicator::Rotation)
            a0[i] += weights[k - 1] * theta;
          else if (k <= half)
            a0[i] += weights[k - 1] * theta;
          else if (k <= 2 * half)
            a1[i] += weights[k - 1 - half] * theta;
        }
      }
    }
    if ((k & 63) == 0) {
      if (stop && stop->load(std::memory_order_relaxed)) break;
      bool all = true;
      for (int i = 0; i < kLanes; ++i) all = all && escaped[i] != 0;
      if (all) break;
    }
  }
  for (int i = 0; i < count; ++i) {
    const bool atO = x0[i] == 0 && y0[i] == 0;
    double v = kNaN;
    if (indicator == EIndicator::Escape) {
      if (escaped[i] != 0) v = escaped[i];
    } else if (escaped[i] == 0 && steps > 0) {
      switch (indicator) {
        case EIndicator::Fli:
          v = std::max(a0[i], a1[i] + 0.5 * std::log(a2[i]));
          break;
        case EIndicator::Megno:
          v = a1[i] / steps;
          break;
        case EIndicator::Rotation:
          if (!atO) v = a0[i] / (2 * std::numbers::pi);
          break;
        case EIndicator::Digits:
          if (!atO && half > 0) {
            const double d = std::fabs(a0[i] - a1[i]);
            v = d > 0 ? std::min(-std::log10(d), kDigitsCap) : kDigitsCap;
          }
          break;
        case EIndicator::Escape:
          break;
      }
    }
    out[i] = v;
  }
}

std::vector<double> WeightsFor(EIndicator indicator, int steps) {
  if (indicator == EIndicator::Rotation) return BirkhoffWeights(steps);
  if (indicator == EIndicator::Digits) return BirkhoffWeights(steps / 2);
  return {};
}

void Compute(EIndicator indicator, double alpha, int steps, const double* x, const double* y,
             double* out, std::size_t count, const std::vector<double>& weights,
             const std::atomic<bool>* stop = nullptr) {
  const double c = std::cos(alpha), s = std::sin(alpha);
  for (std::size_t at = 0; at < count; at += kLanes) {
    if (stop && stop->load(std::memory_order_relaxed)) return;
    const int n = static_cast<int>(std::min<std::size_t>(kLanes, count - at));
    switch (indicator) {
      case EIndicator::Fli:
        Batch<EIndicator::Fli>(c, s, steps, x + at, y + at, out + at, n, weights, stop);
        break;
      case EIndicator::Megno:
        Batch<EIndicator::Megno>(c, s, steps, x + at, y + at, out + at, n, weights, stop);
        break;
      case EIndicator::Digits:
        Batch<EIndicator::Digits>(c, s, steps, x + at, y + at, out + at, n, weights, stop);
        break;
      case EIndicator::Rotation:
        Batch<EIndicator::Rotation>(c, s, steps, x + at, y + at, out + at, n, weights, stop);
        break;
      case EIndicator::Escape:
        Batch<EIndicator::Escape>(c, s, steps, x + at, y + at, out + at, n, weights, stop);
        break;
    }
  }
}

}  // namespace

const char* IndicatorName(EIndicator Indicator) {
  switch (Indicator) {
    case EIndicator::Fli:
      return "fli";
    case EIndicator::Megno:
      return "megno";
    case EIndicator::Digits:
      return "digits";
    case EIndicator::Rotation:
      return "rotation";
    case EIndicator::Escape:
      return "escape";
  }
  return "";
}

std::optional<EIndicator> IndicatorFromName(std::string_view Name) {
  for (EIndicator i : {EIndicator::Fli, EIndicator::Megno, EIndicator::Digits, EIndicator::Rotation,
                       EIndicator::Escape})
    if (Name == IndicatorName(i)) return i;
  return std::nullopt;
}

const char* IndicatorTitle(EIndicator Indicator) {
  switch (Indicator) {
    case EIndicator::Fli:
      return "FLI";
    case EIndicator::Megno:
      return "MEGNO";
    case EIndicator::Digits:
      return "Birkhoff digits";
    case EIndicator::Rotation:
      return "Rotation number";
    case EIndicator::Escape:
      return "Escape time";
  }
  return "";
}

void ComputeIndicators(EIndicator Indicator, double Alpha, int Steps, const double* X,
                       const double* Y, double* Out, std::size_t Count) {
  Compute(Indicator, Alpha, Steps, X, Y, Out, Count, WeightsFor(Indicator, Steps));
}

double ComputeIndicator(EIndicator Indicator, double Alpha, int Steps, double X, double Y) {
  double out = 0;
  ComputeIndicators(Indicator, Alpha, Steps, &X, &Y, &out, 1);
  return out;
}

bool ComputeField(const TFieldRequest& Request, TField& Field, const std::atomic<bool>* Stop,
                  const std::function<void(int Stride)>& Pass,
                  const std::function<void(long Done, long All)>& Progress) {
  const int width = std::max(Request.Width, 0), height = std::max(Request.Height, 0);
  Field.Width = width;
  Field.Height = height;
  Field.Values.assign(static_cast<std::size_t>(width) * height, kNaN);
  if (width == 0 || height == 0) return true;
  const std::vector<double> weights = WeightsFor(Request.Indicator, Request.Steps);
  const TKvR dx = (Request.XMax - Request.XMin) / width,
             dy = (Request.YMax - Request.YMin) / height;
  std::vector<double> xs(width);
  for (int i = 0; i < width; ++i) xs[i] = static_cast<double>(Request.XMin + (i + 0.5L) * dx);
  const int threads = Request.Threads > 0 ? Request.Threads : CoreCount();
  const auto stopped = [&] { return Stop && Stop->load(std::memory_order_relaxed); };

  // The rows of all passes, for progress: a pass of stride k has ⌈height/k⌉ rows.
  long all = 0, done = 0;
  for (int stride : FieldStrides) all += (height + stride - 1) / stride;
  std::atomic<long> doneRows{0};

  int previous = 0;  // the stride of the pass before, 0 for none
  for (int stride : FieldStrides) {
    const int rows = (height + stride - 1) / stride;
    std::atomic<int> nextRow{0};
    RunOnThreads(std::clamp(threads, 1, rows), [&](int) {
      std::vector<double> x, y, out;
      for (;;) {
        if (stopped()) return;
        const int r = nextRow.fetch_add(1);
        if (r >= rows) return;
        const int j = r * stride;
        const double yj = static_cast<double>(Request.YMax - (j + 0.5L) * dy);
        const bool rowDone = previous != 0 && j % previous == 0;
        x.clear();
        for (int i = 0; i < width; i += stride)
          if (!(rowDone && i % previous == 0)) x.push_back(xs[i]);
        y.assign(x.size(), yj);
        out.resize(x.size());
        Compute(Request.Indicator, Request.Alpha, Request.Steps, x.data(), y.data(), out.data(),
                x.size(), weights, Stop);
        if (stopped()) return;  // the row's values are incomplete
        float* row = Field.Values.data() + static_cast<std::size_t>(j) * width;
        std::size_t n = 0;
        for (int i = 0; i < width; i += stride)
          if (!(rowDone && i % previous == 0)) row[i] = static_cast<float>(out[n++]);
        const long d = doneRows.fetch_add(1) + 1;
        if (Progress) Progress(done + d, all);
      }
    });
    if (stopped()) return false;
    done += rows;
    doneRows = 0;
    // Every pixel not computed by this pass or an earlier one takes its block's corner.
    if (stride > 1) {
      for (int j = 0; j < height; ++j) {
        float* row = Field.Values.data() + static_cast<std::size_t>(j) * width;
        const float* corner =
            Field.Values.data() + static_cast<std::size_t>(j - j % stride) * width;
        for (int i = 0; i < width; ++i)
          if (i % stride != 0 || j % stride != 0) row[i] = corner[i - i % stride];
      }
    }
    if (Pass) Pass(stride);
    previous = stride;
  }
  return true;
}

}  // namespace Analysis
