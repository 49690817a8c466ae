/*
 * Draws a dark legend box with a title, a vertical strip of the scale's colours and labelled tick
 * marks. One layout step measures the font, title and tick labels, and both the painting and the
 * rectangle query use it, so they agree for equal fonts, plots and scales. Painting reads the
 * colours straight from the scale's Table, which must therefore be set.
 */
#include "ColourBar.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

struct TBarLayout {
  int Line, Margin, BarWidth, BarHeight, LabelWidth;
  QRect Box;
};

TBarLayout LayOut(const QFontMetrics& Metrics, const QRect& Plot,
                  const std::vector<ColourMaps::TTick>& Ticks, const QString& Title) {
  TBarLayout l;
  l.Line = Metrics.height();
  l.Margin = std::max(4, l.Line / 2);
  l.BarWidth = std::max(8, l.Line);
  // A third of the plot's height, held between 3 and 12 text lines: a 540 pixel plot with 16 pixel
  // lines gives 180, inside [48, 192].
  l.BarHeight = std::clamp(Plot.height() / 3, 3 * l.Line, 12 * l.Line);
  l.LabelWidth = 0;
  for (const ColourMaps::TTick& tick : Ticks)
    l.LabelWidth =
        std::max(l.LabelWidth, Metrics.horizontalAdvance(QString::fromStdString(tick.Text)));
  const int boxWidth =
      std::max(l.BarWidth + l.Margin + l.LabelWidth, Metrics.horizontalAdvance(Title)) +
      2 * l.Margin;
  const int boxHeight = l.Line + l.Margin + l.BarHeight + l.Line + l.Margin;
  // QRect::right() is left + width - 1, so the + 1 leaves exactly Margin pixels between the box
  // and the plot's right edge.
  l.Box = QRect(Plot.right() - l.Margin - boxWidth + 1, Plot.top() + l.Margin, boxWidth, boxHeight);
  return l;
}

}  // namespace

QRect ColourBarRect(const QFont& Font, const QRect& Plot, const ColourMaps::TColourScale& Scale) {
  return LayOut(QFontMetrics(Font), Plot, Scale.Ticks(), QString::fromStdString(Scale.Title)).Box;
}

QRect PaintColourBar(QPainter& Painter, const QRect& Plot, const ColourMaps::TColourScale& Scale) {
  const std::vector<ColourMaps::TTick> ticks = Scale.Ticks();
  const QString title = QString::fromStdString(Scale.Title);
  const TBarLayout l = LayOut(QFontMetrics(Painter.font()), Plot, ticks, title);
  const int line = l.Line, margin = l.Margin, barWidth = l.BarWidth, barHeight = l.BarHeight,
            labelWidth = l.LabelWidth, boxWidth = l.Box.width();
  const QRect box = l.Box;

  Painter.save();
  Painter.setRenderHint(QPainter::Antialiasing, false);
  Painter.fillRect(box, QColor(0, 0, 0, 176));
  Painter.setPen(Qt::white);
  Painter.drawText(QRect(box.left() + margin, box.top() + margin / 2, boxWidth - 2 * margin, line),
                   Qt::AlignLeft | Qt::AlignVCenter, title);

  // The bar, top = position 1, one row of pixels per colour sample.
  const QRect bar(box.left() + margin, box.top() + margin / 2 + line + margin / 2 + line / 2,
                  barWidth, barHeight);
  for (int row = 0; row < bar.height(); ++row) {
    // The first row gets t = 1 and the last t = 0; a bar of one row takes the middle colour
    // instead of dividing by zero.
    const double t = bar.height() > 1 ? 1.0 - double(row) / (bar.height() - 1) : 0.5;
    const ColourMaps::TColourTable& table = *Scale.Table;
    // With 256 entries, t = 1 on a cyclic scale gives 256 % 256 = 0, so both ends of the bar show
    // the same colour.
    const std::size_t index =
        Scale.Kind == ColourMaps::EScaleKind::Cyclic
            ? std::size_t(std::lround(t * double(table.size()))) % table.size()
            : std::size_t(std::lround(t * double(table.size() - 1)));
    Painter.fillRect(QRect(bar.left(), bar.top() + row, bar.width(), 1),
                     QColor::fromRgb(table[index]));
  }
  Painter.setPen(QColor(220, 220, 220));
  // A one pixel outline covers one pixel more than the rectangle's size each way, so it is shrunk
  // to stay on the bar.
  Painter.drawRect(bar.adjusted(0, 0, -1, -1));

  Painter.setPen(Qt::white);
  for (const ColourMaps::TTick& tick : ticks) {
    // Same mapping as the colour rows, so a tick meets its own colour: position 0.25 on 180 rows
    // is row 134.
    const int y = bar.top() + int(std::lround((1 - tick.Position) * (bar.height() - 1)));
    Painter.drawLine(bar.right() + 1, y, bar.right() + 3, y);
    Painter.drawText(QRect(bar.right() + margin, y - line / 2, labelWidth + margin, line),
                     Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(tick.Text));
  }
  Painter.restore();
  return box;
}
