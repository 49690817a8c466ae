// Parameters of the deep pictures the tests draw, and drawing them.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "DeepPart.h"
#include "DeepRenderer.h"
#include "HenonMap.h"

// The main window's default view [−1.5, 1.5]² fitted to a Width x Height picture: the x range
// kept, the y range centred and scaled to the picture's aspect.
inline std::array<TKvR, 4> FittedDefaultView(int Width, int Height) {
  const TKvR ratio = static_cast<TKvR>(Width) / static_cast<TKvR>(Height);
  const TKvR height = 3 / ratio;
  return {-1.5L, 1.5L, -height * 0.5L, height * 0.5L};
}

// A picture at angle Angle (made the map's angle here), the default view, seed 1.
inline TDeepParams DeepParams(double Angle, int Length, int Width, int Height) {
  SetAngle(Angle);
  TDeepParams p;
  p.Angle = GetAngle();
  p.Length = Length;
  p.Seed = 1;
  p.View = FittedDefaultView(Width, Height);
  p.Width = Width;
  p.Height = Height;
  return p;
}

inline constexpr double kHalfPi = 1.5707963267948966;

// The buffers of a render on Threads threads, which must complete.
inline TDeepPart Render(const TDeepParams& Params, int Threads) {
  TDeepRunOptions options;
  options.Threads = Threads;
  TDeepPart part;
  EXPECT_EQ(RenderDeep(Params, options, part), TDeepStatus::Done);
  EXPECT_TRUE(part.Complete);
  return part;
}
