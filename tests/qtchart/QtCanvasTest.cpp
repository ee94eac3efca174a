// The QPainter canvas draws what the chart's device context drew, pixel for pixel where it matters:
// rectangle coverage, line ends, opaque text, pies, pens and fonts on devices of other resolutions.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "QtChartTestSupport.h"
#include "qtchart/QtChartCanvas.h"

namespace tevra::test {
namespace {

// Draws single shapes on small canvases and compares the resulting pixels with rows of characters,
// colour counts or sample points. A TQtPictureCanvas keeps its own image and needs SetSize before
// it can draw, while a TQtPainterCanvas draws through a painter the caller supplies and ends. The
// checks ask for exact colours, so a blended edge pixel would fail them.
constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000, kYellow = 0x00FFFF;

// One character per pixel of the rows y0..y1: '.' white, 'p' pen red, 'b' brush blue, '?' other.
std::vector<std::string> Map(const QImage& image, int y0, int y1) {
  std::vector<std::string> rows;
  for (int y = y0; y <= y1; ++y) {
    std::string row;
    for (int x = 0; x < image.width(); ++x) {
      // The mask removes the alpha byte. QRgb has red in the high byte, the reverse of TColor, so
      // the pen's kRed, 0x0000FF, appears here as 0xFF0000.
      const QRgb c = image.pixel(x, y) & 0xFFFFFF;
      row += c == 0xFFFFFF ? '.' : c == 0xFF0000 ? 'p' : c == 0x0000FF ? 'b' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(QtCanvas, RectangleCoversHalfOpenBoxWhateverTheCornerOrder) {
  const std::vector<std::string> expected = {
      "..........",  // y 2
      "..pppppp..",  // y 3: x 2..7
      "..pbbbbp..", "..pbbbbp..",
      "..pppppp..",  // y 6: the last row, y 7 is outside
      "..........",
  };
  // The same box from each pair of opposite corners, in both orders. Left 2 and right 8 cover
  // columns 2 to 7, top 3 and bottom 7 cover rows 3 to 6.
  const int corners[][4] = {{2, 3, 8, 7}, {8, 7, 2, 3}, {8, 3, 2, 7}, {2, 7, 8, 3}};
  for (const auto& c : corners) {
    TQtPictureCanvas canvas;
    canvas.SetSize(10, 10);
    canvas.SetPenColor(kRed);
    canvas.SetBrushColor(kBlue);
    canvas.Rectangle(c[0], c[1], c[2], c[3]);
    EXPECT_EQ(Map(canvas.Image(), 2, 7), expected)
        << c[0] << "," << c[1] << "," << c[2] << "," << c[3];
  }
  // Without width or height nothing is drawn.
  TQtPictureCanvas canvas;
  canvas.SetSize(10, 10);
  canvas.SetBrushColor(kBlue);
  // Left equals right here, and top equals bottom in the next call, so not even the outline
  // appears. All 10 * 10 pixels must stay white.
  canvas.Rectangle(5, 1, 5, 9);
  canvas.Rectangle(1, 4, 9, 4);
  EXPECT_EQ(CountColor(canvas.Image(), kColorWhite), 100);
}

TEST(QtCanvas, AtADevicePixelRatioOfTwoEveryChartPixelIsTwoByTwo) {
  TQtPictureCanvas canvas;
  canvas.SetSize(10, 5, 2.0);
  EXPECT_EQ(canvas.Width(), 10);
  EXPECT_EQ(canvas.Height(), 5);
  canvas.SetPenColor(kRed);
  canvas.SetBrushColor(kBlue);
  canvas.Rectangle(2, 1, 5, 4);
  const QImage image = canvas.Image();
  EXPECT_EQ(image.size(), QSize(20, 10));
  EXPECT_EQ(image.deviceIndependentSize(), QSizeF(10, 5));
  // Map reads device pixels, two for each chart pixel: chart row 1 is image rows 2 and 3, and
  // chart columns 2 to 4 are image columns 4 to 9. The one-pixel outline becomes two pixels thick.
  EXPECT_EQ(Map(image, 2, 9), (std::vector<std::string>{
                                  "....pppppp..........",  // chart row 1: x 2..4, outline
                                  "....pppppp..........",
                                  "....ppbbpp..........",  // chart row 2: the brush inside
                                  "....ppbbpp..........",
                                  "....pppppp..........",
                                  "....pppppp..........",
                                  "....................",  // chart row 4 is outside
                                  "....................",
                              }));
  // Text keeps its size in chart pixels and is drawn with twice the pixels.
  TQtPictureCanvas plain;
  plain.SetSize(10, 5);
  for (TQtPictureCanvas* c : {&canvas, &plain}) c->SetFontSize(9);
  EXPECT_EQ(canvas.TextWidth("Mg 0.61"), plain.TextWidth("Mg 0.61"));
  EXPECT_EQ(canvas.TextHeight("Mg"), plain.TextHeight("Mg"));
}

TEST(QtCanvas, LinesLeaveOutTheEndPixelAndWidthZeroIsOnePixel) {
  struct Case {
    int width, x1, y1, x2, y2;
    std::vector<std::string> rows;  // rows 3..5
  };
  const std::vector<Case> cases = {
      {1, 2, 4, 8, 4, {"..........", "..pppppp..", ".........."}},
      {0, 2, 4, 8, 4, {"..........", "..pppppp..", ".........."}},
      {1, 8, 4, 2, 4, {"..........", "...pppppp.", ".........."}},
      {0, 5, 3, 5, 6, {".....p....", ".....p....", ".....p...."}},
  };
  for (const Case& c : cases) {
    TQtPictureCanvas canvas;
    canvas.SetSize(10, 10);
    canvas.SetPenColor(kRed);
    canvas.SetPenWidth(c.width);
    // The start pixel is drawn and the end pixel is not, so direction matters: from 2 to 8 covers
    // columns 2 to 7, but from 8 to 2 covers 8 down to 3.
    canvas.MoveTo(c.x1, c.y1);
    canvas.LineTo(c.x2, c.y2);
    EXPECT_EQ(Map(canvas.Image(), 3, 5), c.rows) << "width " << c.width << " to " << c.x2;
  }
}

TEST(QtCanvas, PieRunsCounterclockwiseAndCoincidingRadialsGiveTheWholeEllipse) {
  struct Case {
    const char* what;
    int x3, y3, x4, y4;
    bool upperLeft, upperRight, lowerLeft, lowerRight;
  };
  // The centre is (20, 20) and y grows downwards, so (20, 0) is 12 o'clock and (0, 20) is 9
  // o'clock. Swapping the two gives the other three quarters. In the last case (20, 10) lies on
  // the same ray as (20, 0), so only the direction of a point counts, not its distance.
  const Case cases[] = {
      {"12 to 9 o'clock", 20, 0, 0, 20, true, false, false, false},
      {"9 to 12 o'clock", 0, 20, 20, 0, false, true, true, true},
      {"12 to 6 o'clock", 20, 0, 20, 40, true, false, true, false},
      {"same point", 20, 0, 20, 0, true, true, true, true},
      {"same direction", 20, 0, 20, 10, true, true, true, true},
  };
  for (const Case& c : cases) {
    TQtPictureCanvas canvas;
    canvas.SetSize(40, 40);
    canvas.SetPenColor(kRed);
    canvas.SetBrushColor(kBlue);
    canvas.Pie(0, 0, 40, 40, c.x3, c.y3, c.x4, c.y4);
    const QImage image = canvas.Image();
    // The four sample points lie 8 pixels from the centre in x and in y, about 11 away in all,
    // well inside the radius of 20 and clear of the radial lines.
    const auto filled = [&](int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) == 0x0000FF; };
    EXPECT_EQ(filled(12, 12), c.upperLeft) << c.what;
    EXPECT_EQ(filled(28, 12), c.upperRight) << c.what;
    EXPECT_EQ(filled(12, 28), c.lowerLeft) << c.what;
    EXPECT_EQ(filled(28, 28), c.lowerRight) << c.what;
    EXPECT_EQ(CountColor(image, kColorWhite) + CountColor(image, kRed) + CountColor(image, kBlue),
              1600)
        << c.what << ": no colour but white, pen and brush";
  }
}

TEST(QtCanvas, TextIsOpaqueOnTheBrushAndExactInTheFontColour) {
  TQtPictureCanvas canvas;
  canvas.SetSize(60, 30);
  canvas.SetFontSize(9);
  canvas.SetBrushColor(kYellow);
  canvas.SetFontColor(kRed);
  canvas.TextOut(3, 4, "Mg");
  const int w = canvas.TextWidth("Mg"), h = canvas.TextHeight("Mg");
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  const QImage image = canvas.Image();
  // The two colours together fill exactly the measured box, so the brush covers the background and
  // no letter edge is blended. The next counts tie the rest of the picture to white.
  EXPECT_EQ(CountColor(image, kYellow) + CountColor(image, kRed), w * h);
  EXPECT_GT(CountColor(image, kRed), 0);
  EXPECT_EQ(CountColor(image, kColorWhite), 60 * 30 - w * h);
  EXPECT_EQ(image.pixel(3, 4) & 0xFFFFFF, 0xFFFF00u) << "the box starts at the top-left corner";
}

TEST(QtCanvas, FontsScaleWithTheResolutionAndPensDoNot) {
  // A page of 600 dots per inch against the 96 of a picture.
  QImage page(400, 400, QImage::Format_RGB32);
  // 23622 dots per metre times 0.0254 is 600 dots per inch.
  page.setDotsPerMeterX(23622);
  page.setDotsPerMeterY(23622);
  page.fill(Qt::white);
  QPainter painter(&page);
  TQtPainterCanvas pageCanvas(painter, &page);
  TQtPictureCanvas picture;
  picture.SetSize(10, 10);
  for (TChartCanvas* c :
       {static_cast<TChartCanvas*>(&pageCanvas), static_cast<TChartCanvas*>(&picture)}) {
    c->SetFontName("Arial");
    c->SetFontSize(16);
  }
  // 600 / 96 is 6.25; the limits leave room for text heights being rounded to whole pixels.
  const double ratio = double(pageCanvas.TextHeight("Mg")) / picture.TextHeight("Mg");
  EXPECT_GT(ratio, 5.8);
  EXPECT_LT(ratio, 6.7);

  pageCanvas.SetPenWidth(3);
  pageCanvas.SetPenColor(kRed);
  pageCanvas.MoveTo(100, 200);
  pageCanvas.LineTo(300, 200);
  // The painter is ended before the page's pixels are read, so the line is complete by then.
  painter.end();
  int thickness = 0;
  // Column 200 is the middle of the line, away from its ends. A pen scaled like the font would be
  // about 19 pixels thick instead of 3.
  for (int y = 190; y <= 210; ++y) thickness += (page.pixel(200, y) & 0xFFFFFF) == 0xFF0000;
  EXPECT_EQ(thickness, 3);
}

TEST(QtCanvas, FontSizeZeroIsTheDefaultSize) {
  TQtPictureCanvas canvas;
  canvas.SetSize(10, 10);
  canvas.SetFontSize(0);
  const int byDefault = canvas.TextHeight("Mg");
  // The application font's size may be fractional, so it is rounded to the whole number that
  // SetFontSize is given here.
  canvas.SetFontSize(qRound(QGuiApplication::font().pointSizeF()));
  EXPECT_EQ(byDefault, canvas.TextHeight("Mg"));
  EXPECT_GT(byDefault, 0);
}

TEST(QtCanvas, NoPictureDrawsNothingButStillMeasures) {
  TQtPictureCanvas canvas;
  // A width of zero is enough for having no picture, even with a height of 50. The drawing calls
  // must then return without effect, while measuring text needs no picture.
  canvas.SetSize(0, 50);
  canvas.Rectangle(0, 0, 10, 10);
  canvas.TextOut(0, 0, "text");
  canvas.Pie(0, 0, 10, 10, 5, 0, 0, 5);
  canvas.Polygon({{0, 0}, {5, 5}, {0, 5}});
  EXPECT_TRUE(canvas.Image().isNull());
  EXPECT_GT(canvas.TextWidth("text"), 0);
}

}  // namespace
}  // namespace tevra::test
