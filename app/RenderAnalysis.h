// What `quadrelle render` draws from the analysis library: the grid's orbits coloured by an
// indicator of their starts, the colour bar, the manifolds of H, and indicator maps of the
// view as pictures. Needs a GUI application object for the legends' fonts.
#pragma once

#include <QColor>
#include <QImage>
#include <array>
#include <atomic>
#include <optional>
#include <vector>

#include "ColorModels.h"
#include "ColourMaps.h"
#include "Indicators.h"
#include "KvStruct.h"
#include "Manifolds.h"
#include "PeriodicOrbits.h"

struct TIndicatorColours {
  std::vector<TColor> Colours;  // of the grid's orbits, in grid order
  ColourMaps::TColourScale Scale;
};

// The colour of every orbit of the grid by Indicator of its start after Steps steps at angle
// Alpha, computed on Threads threads (0: one per core); the same whatever their number. Stop
// (may be null) is asked before each row of the grid; none when it turned true.
std::optional<TIndicatorColours> GridIndicatorColours(Analysis::EIndicator Indicator, double Alpha,
                                                      int Steps, int Threads,
                                                      const std::atomic<bool>* Stop);

// Draws Scale's colour bar into the top right corner of Picture.
void PaintLegend(QImage& Picture, const ColourMaps::TColourScale& Scale);
// The rectangle PaintLegend covers in Picture.
QRect LegendRect(const QImage& Picture, const ColourMaps::TColourScale& Scale);

// Draws the symmetric periodic orbits of periods From to To at Alpha found in Window (View when
// null) over Picture showing View, their legend clear of Taken where a corner allows. False
// when Stop turned true.
bool PaintPeriodicOrbits(QImage& Picture, const std::array<TKvR, 4>& View, double Alpha, int From,
                         int To, int Threads, const std::atomic<bool>* Stop,
                         const QRect& Taken = QRect(),
                         const std::array<TKvR, 4>* Window = nullptr);

// Grows the manifolds of Orbit as Request asks and draws them over Picture showing View in the
// two colours. False when Stop turned true; nothing is drawn where they cannot be grown.
bool PaintGrownManifolds(QImage& Picture, const std::array<TKvR, 4>& View,
                         const Analysis::TMap& Map, const Analysis::TPeriodicOrbit& Orbit,
                         const Analysis::TManifoldRequest& Request, const QColor& Unstable,
                         const QColor& Stable, const std::atomic<bool>* Stop);

// Draws the unstable (red) and stable (blue) manifolds of H at Alpha, each branch Arc long, over
// Picture showing View (XMIN, XMAX, YMIN, YMAX). Nothing is drawn where H is not hyperbolic.
// False when Stop turned true.
bool PaintManifoldsOfH(QImage& Picture, const std::array<TKvR, 4>& View, double Alpha, double Arc,
                       int Threads, const std::atomic<bool>* Stop);

// The picture of Field (Format_RGB32): each value's colour on Scale, the default coordinate axes
// when Axes, and the colour bar.
QImage FieldPicture(const Analysis::TField& Field, const ColourMaps::TColourScale& Scale,
                    const std::array<TKvR, 4>& View, bool Axes);
