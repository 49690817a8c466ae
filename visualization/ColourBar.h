// The colour bar legend of a coloured picture: a vertical bar of the scale's colours with 3 to 5
// value labels and the scale's title, on a dark box in the top right corner of the plot. The
// window and `quadrelle render` draw it through here.
#pragma once

#include <QRect>

#include "ColourMaps.h"

class QFont;
class QPainter;

// Paints Scale's legend into the top right corner of Plot (the plot's pixel rectangle) with
// Painter's font, scaled to the plot's height. Returns the rectangle it covered.
QRect PaintColourBar(QPainter& Painter, const QRect& Plot, const ColourMaps::TColourScale& Scale);

// The rectangle PaintColourBar covers when painting with Font.
QRect ColourBarRect(const QFont& Font, const QRect& Plot, const ColourMaps::TColourScale& Scale);
