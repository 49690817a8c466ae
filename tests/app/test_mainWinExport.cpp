// Image → Export orbits: the picked orbits as CSV from their starts, the stored set as .npy
// written whole on its own thread, and the refusals.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "MainWindowFixture.h"
#include "MainWindowProbe.h"
#include "OrbitExport.h"
#include "OrbitGrid.h"
#include "PointExport.h"
#include "VisualizationControl2D.h"
#include "Wait.h"
#include "mainWin.h"

namespace {

const QString kPicked = QStringLiteral("Picked orbits (*.csv)");
const QString kSetNpy = QStringLiteral("All orbits, NumPy (*.npy)");
const QString kSetCsv = QStringLiteral("All orbits (*.csv)");

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

long double Parse(const QByteArray& text) {
  long double value = 0;
  std::from_chars(text.constData(), text.constData() + text.size(), value);
  return value;
}

class ExportOrbits : public MainWindow {
 protected:
  QString Path(const char* name) const { return FDir.filePath(QString::fromLatin1(name)); }
  QAction* Export() { return w().findChild<QAction*>(QStringLiteral("aExportOrbits")); }
  // Exports through the dialog with Filter and FileName, to completion.
  void Run(const QString& filter, const QString& fileName) {
    AnswerFileDialog(fileName, filter);
    Export()->trigger();
    EXPECT_TRUE(WaitUntil([&] { return !w().OrbitExport().PointsBeingWritten(); }));
  }
  // The same when a message is expected: its text.
  QString RunRefused(const QString& filter, const QString& fileName) {
    QString message;
    AnswerFileDialog(fileName, filter);
    AnswerMessageBox(&message);
    Export()->trigger();
    return message;
  }
  void Pick(QPoint at) {
    probe().aSpecificOrbit->trigger();
    Click(at);
  }
  // The set's records as the .npy holds them, each with the grid's cell its orbit starts at.
  static QByteArray Records(const TKvRealVectorList& points, const TOrbitEnds& ends) {
    QByteArray bytes;
    std::uint32_t orbit = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      while (orbit < ends.size() && ends[orbit] <= i) ++orbit;
      const TKvRealVectorList::Record& r = points.Records()[i];
      const std::uint32_t colour = PointColour(r.v[2]);
      bytes.append(reinterpret_cast<const char*>(r.v), 16);
      bytes.append(reinterpret_cast<const char*>(&colour), 4);
      bytes.append(reinterpret_cast<const char*>(&orbit), 4);
    }
    return bytes;
  }
  QTemporaryDir FDir;
};

}  // namespace

TEST_F(ExportOrbits, PickedOrbitsAreWrittenOneByOneFromThePointsClicked) {
  Create();
  SettleStartUp();
  const QPoint clicks[] = {QPoint(plot().width() / 2 + 30, plot().height() / 2),
                           QPoint(plot().width() / 2 - 50, plot().height() / 2 + 20)};
  for (QPoint at : clicks) Pick(at);
  Run(kPicked, Path("picked.csv"));
  EXPECT_EQ(probe().StatusBar1->SimpleText(), QStringLiteral("Saved picked.csv"));

  const QList<QByteArray> lines = FileBytes(Path("picked.csv")).trimmed().split('\n');
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines[0], "orbit,step,x,y");
  std::vector<int> rows(2, 0);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QList<QByteArray> f = lines[i].split(',');
    ASSERT_EQ(f.size(), 4) << lines[i].toStdString();
    const int orbit = f[0].toInt(), step = f[1].toInt();
    ASSERT_TRUE(orbit == 0 || orbit == 1) << lines[i].toStdString();
    EXPECT_EQ(step, rows[std::size_t(orbit)]++) << lines[i].toStdString();
    if (step == 0) {
      // The start is the point under the click, as the pick computes it.
      const TKvRArray p = plot().PixelToWorld(clicks[orbit]);
      EXPECT_EQ(Parse(f[2]), static_cast<double>(p[0]));
      EXPECT_EQ(Parse(f[3]), static_cast<double>(-p[1]));
    }
  }
  EXPECT_GT(rows[0], 1);
  EXPECT_GT(rows[1], 1);

  // Cleared, there is nothing picked to export: a message, and no file.
  probe().aClear->trigger();
  EXPECT_EQ(RunRefused(kPicked, Path("none.csv")),
            QStringLiteral("There are no picked orbits to export: pick one with Compute → "
                           "Specific orbit first."));
  EXPECT_FALSE(QFile::exists(Path("none.csv")));
}

TEST_F(ExportOrbits, TheStoredSetIsWrittenWholeEvenWhenClearedMeanwhile) {
  Create();
  SettleStartUp();
  const std::size_t count = probe().FHighRes.RealVectors.size();
  ASSERT_GT(count, 0u);
  // One orbit a cell of the grid, in grid order, none longer than the orbit length.
  const TOrbitEnds& ends = probe().FHighResEnds;
  ASSERT_EQ(ends.size(), std::size_t(TOrbitGrid::Cells));
  EXPECT_EQ(ends.back(), count);
  for (std::size_t k = 0; k < ends.size(); ++k)
    ASSERT_LE(ends[k] - (k == 0 ? 0 : ends[k - 1]), std::size_t(probe().FHighResLen)) << k;
  const QByteArray records = Records(probe().FHighRes.RealVectors, ends);

  // The set fades and goes at once: the export, on its thread, still writes it whole, in the
  // colours it had when it was asked for (a snapshot).
  AnswerFileDialog(Path("set.npy"), kSetNpy);
  Export()->trigger();
  probe().aFade->trigger();
  EXPECT_EQ(probe().FFades, 1);
  EXPECT_FALSE(Records(probe().FHighRes.RealVectors, ends) == records);
  probe().aClear->trigger();
  ASSERT_TRUE(WaitUntil([&] { return !w().OrbitExport().PointsBeingWritten(); }));
  const QByteArray npy = FileBytes(Path("set.npy"));
  const qsizetype preamble = qsizetype(PointsNpyPreamble(count).size());
  ASSERT_EQ(npy.left(preamble).toStdString(), PointsNpyPreamble(count));
  EXPECT_TRUE(npy.mid(preamble) == records);
  EXPECT_EQ(probe().StatusBar1->SimpleText(), QStringLiteral("Saved set.npy"));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // Without the detailed set, the quick one on show is written.
  Run(kSetCsv, Path("set.csv"));
  const QList<QByteArray> lines = FileBytes(Path("set.csv")).trimmed().split('\n');
  EXPECT_EQ(std::size_t(lines.size()), 1 + probe().FLowRes.RealVectors.size());
  EXPECT_EQ(lines[0], "x,y,colour,orbit");
}

TEST_F(ExportOrbits, AnotherTypeGivesTheSuggestedNameItsExtension) {
  Create();
  SettleStartUp();
  Pick(QPoint(plot().width() / 2 + 30, plot().height() / 2));
  AnswerModalIf(IsFileDialog, [this](QWidget* modal) {
    auto* dialog = static_cast<QFileDialog*>(modal);
    EXPECT_EQ(dialog->nameFilters(), (QStringList{kPicked, kSetNpy, kSetCsv}));
    EXPECT_EQ(dialog->selectedNameFilter(), kPicked);  // with orbits picked
    dialog->setDirectory(FDir.path());
    dialog->selectNameFilter(kSetNpy);
    emit dialog->filterSelected(kSetNpy);
    static_cast<QDialog*>(dialog)->accept();
  });
  Export()->trigger();
  ASSERT_TRUE(WaitUntil([&] { return !w().OrbitExport().PointsBeingWritten(); }));
  EXPECT_EQ(FileBytes(Path("points.npy")).left(6), QByteArray("\x93NUMPY"));
}

TEST_F(ExportOrbits, ANameOfTheOtherKindIsRefused) {
  Create();
  SettleStartUp();
  struct TCase {
    const QString& Filter;
    const char* Name;
  };
  for (const TCase& c : {TCase{kPicked, "a.npy"}, TCase{kSetNpy, "b.csv"}}) {
    const QString message = RunRefused(c.Filter, Path(c.Name));
    EXPECT_TRUE(message.contains(QStringLiteral("does not end in"))) << message.toStdString();
    EXPECT_FALSE(QFile::exists(Path(c.Name)));
  }
}
