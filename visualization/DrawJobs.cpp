/*
 * Supplies the starting values for 2D draw jobs and axis styles: each factory returns a fresh
 * record by value, and DefaultJob holds a job built that way between StartupDrawJobs and
 * ShutdownDrawJobs.
 */
#include "DrawJobs.h"

// Stored row by row, so an anchor's index is 3 * Vertical + Horizontal: "middle-right", {2, 1}, is
// at 5.
const std::array<TMapElement, 9> AnchorMap{{
    {"top-left", {0, 0}},
    {"top-center", {1, 0}},
    {"top-right", {2, 0}},
    {"middle-left", {0, 1}},
    {"middle-center", {1, 1}},
    {"middle-right", {2, 1}},
    {"bottom-left", {0, 2}},
    {"bottom-center", {1, 2}},
    {"bottom-right", {2, 2}},
}};

TDrawJob2D DefaultJob;

TDrawJob2D DefaultDrawJob2D() {
  TDrawJob2D Job;
  Job.Kind = diNone;
  Job.Style.Color = 0xFFFFFF;
  Job.Style.FillColor = 0xFFFFFF;
  Job.Style.AuxColor = 0xFFFFFF;
  Job.Style.PenWidth = 1;
  Job.Style.SizeA = 1;
  Job.Style.SizeB = 1;
  Job.Style.Mode = 0;
  Job.Style.FontName = QStringLiteral("Arial");
  Job.Style.FontSize = 10;
  Job.Style.FontStyle = 0;
  Job.Style.FontOrientation = 0;
  Job.Style.Filled = true;
  Job.Style.Anchor = AnchorTopLeft;
  Job.P1 = RealVector2(0, 0);
  Job.P2 = RealVector2(1, 1);
  Job.Radius = 4;
  Job.PixelPos = QPoint(0, 0);
  Job.UsePixelPos = false;
  // Makes the FontSize of 10 a cell height in pixels; false would make it world y units.
  Job.FontSizeInPixels = true;
  return Job;
}

TAxisStyle2D DefaultAxisStyle2D() {
  TAxisStyle2D Axis;
  Axis.Visible = true;
  Axis.Position = 0;
  Axis.PenWidth = 1;
  Axis.Color = 0xFFFFFF;
  Axis.ShowTicks = true;
  Axis.TickSpacing = 1.0L;
  Axis.ShowLabels = true;
  Axis.LabelSpacing = 1.0L;
  Axis.Bounded = false;
  // Takes effect once Bounded is set: the line then runs from -5 to +5.
  Axis.HalfLength = 5.0L;
  Axis.TickColor = 0xFFFFFF;
  Axis.TickLength = 8;
  Axis.FontSize = 10;
  Axis.FontStyle = 0;
  Axis.FontColor = 0xFFFFFF;
  Axis.FontOrientation = 0;
  Axis.OpaqueLabels = false;
  Axis.Reserved1 = 0;
  Axis.Reserved2 = std::numeric_limits<TKvR>::infinity();
  return Axis;
}

void StartupDrawJobs() { DefaultJob = DefaultDrawJob2D(); }

// Leaves the zeroed record from before start-up, so later copies lack the white colours and the
// font.
void ShutdownDrawJobs() { DefaultJob = TDrawJob2D{}; }
