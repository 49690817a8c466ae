#include "ColourBar.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

QRect PaintColourBar(QPainter& Painter, const QRect& Plot, const ColourMaps::TColourScale& Scale) {
  const std::vector<ColourMaps::TTick> ticks = Scale.Ticks();
  const QString title = QString::fromStdString(Scale.Title);
  const QFontMetrics metrics(Painter.font());
  const int line = metrics.height();
  const int margin = std::max(4, line / 2);
  const int barWidth = std::max(8, line);
  const int barHeight = std::clamp(Plot.height() / 3, 3 * line, 12 * line);
  int labelWidth = 0;
  for (const ColourMaps::TTick& tick : ticks)
    labelWidth = std::max(labelWidth, metrics.horizontalAdvance(QString::fromStdString(tick.Text)));
  const int boxWidth =
      std::max(barWidth + margin + labelWidth, metrics.horizontalAdvance(title)) + 2 * margin;
  const int boxHeight = line + margin + barHeight + line + margin;
  const QRect box(Plot.right() - margin - boxWidth + 1, Plot.top() + margin, boxWidth, boxHeight);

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
    const double t = bar.height() > 1 ? 1.0 - double(row) / (bar.height() - 1) : 0.5;
    const ColourMaps::TColourTable& table = *Scale.Table;
    const std::size_t index =
        Scale.Kind == ColourMaps::EScaleKind::Cyclic
            ? std::size_t(std::lround(t * double(table.size()))) % table.size()
            : std::size_t(std::lround(t * double(table.size() - 1)));
    Painter.fillRect(QRect(bar.left(), bar.top() + row, bar.width(), 1),
                     QColor::fromRgb(table[index]));
  }
  Painter.setPen(QColor(220, 220, 220));
  Painter.drawRect(bar.adjusted(0, 0, -1, -1));

  Painter.setPen(Qt::white);
  for (const ColourMaps::TTick& tick : ticks) {
    const int y = bar.top() + int(std::lround((1 - tick.Position) * (bar.height() - 1)));
    Painter.drawLine(bar.right() + 1, y, bar.right() + 3, y);
    Painter.drawText(QRect(bar.right() + margin, y - line / 2, labelWidth + margin, line),
                     Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(tick.Text));
  }
  Painter.restore();
  return box;
}
