// The frame's canvas: text cells of the requested height in whatever face a name resolves
// to. The test programme also runs these tests with fontconfig pinned to one font set at a
// time (see CMakeLists.txt); QUADRELLE_TEST_FONT_FAMILY then names the family "Arial" must
// resolve to.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <cstdlib>

#include "FrameCanvas.h"

TEST(FrameCanvas, ArialResolvesToThePinnedFamily) {
  const char* Family = std::getenv("QUADRELLE_TEST_FONT_FAMILY");
  if (!Family) GTEST_SKIP() << "fontconfig is not pinned to a font set in this run";
  QFont Font(QStringLiteral("Arial"));
  // Qt adds the foundry where several have the family: "Nimbus Sans [UKWN]".
  EXPECT_TRUE(QFontInfo(Font).family().startsWith(QString::fromUtf8(Family)))
      << QFontInfo(Font).family().toStdString()
      << "the font set is missing: scripts/setup.sh installs it";
}

namespace {

struct CellCase {
  const char* Name;  // the row's name
  const char* Face;  // empty: the platform's default face
  TFontStyles Style;
};

void PrintTo(const CellCase& K, std::ostream* Out) { *Out << K.Name; }

class FrameCanvasCells : public ::testing::TestWithParam<CellCase> {};

}  // namespace

// Every cell height from 4 to 80 pixels, measured and drawn: the text extent is the cell,
// and an opaque text box covers exactly that many rows.
TEST_P(FrameCanvasCells, TextCellIsTheRequestedHeight) {
  QImage Image(400, 120, QImage::Format_RGB32);
  TFrameCanvas Canvas(&Image);
  Canvas.FontName = QString::fromUtf8(GetParam().Face);
  Canvas.FontStyle = GetParam().Style;
  Canvas.SetBrushColor(0x00FF00);
  Canvas.FontColor = 0x0000FF;
  Canvas.BackgroundMode = bmOpaque;
  for (int Cell = 4; Cell <= 80; ++Cell) {
    Canvas.SetFontHeight(Cell);
    ASSERT_EQ(Canvas.TextExtent(QStringLiteral("Hello")).height(), Cell) << "cell " << Cell;
    Canvas.Flush();
    Image.fill(0xFF000000u);
    Canvas.TextOut(10, 10, QStringLiteral("Hello"));
    Canvas.Flush();
    int Rows = 0;
    for (int Y = 0; Y < Image.height(); ++Y)
      if ((Image.pixel(10, Y) & 0xFFFFFFu) != 0) ++Rows;
    ASSERT_EQ(Rows, Cell) << "cell " << Cell;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faces, FrameCanvasCells,
    ::testing::Values(CellCase{"Arial", "Arial", 0}, CellCase{"ArialBold", "Arial", fsBold},
                      CellCase{"DefaultFace", "", 0}, CellCase{"TahomaItalic", "Tahoma", fsItalic}),
    [](const ::testing::TestParamInfo<CellCase>& Info) { return std::string(Info.param.Name); });
