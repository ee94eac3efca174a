// The chart widget on Qt's offscreen platform: mouse, cursor, title dialogs, error reports,
// clipboard, palette, locale and printing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "QtChartTestSupport.h"
#include "TestSupport.h"
#include "chart/ChartFillings.h"
#include "qtchart/ChartWidget.h"
#include "qtchart/ImageChartHost.h"

namespace tevra::test {
namespace {

// Drives a shown chart widget with synthetic mouse events and direct calls, and judges it mainly
// by comparing Picture() before and after. ShownChart supplies the usual chart, while tests that
// need another order of steps or the plain widget build their own. Drawing errors reach the widget
// only when the event loop runs, so a test must call processEvents before it counts reports.
// Colours are TColor values with blue in the high byte, so 0xFF0000 is blue.
constexpr TColor kLime = 0x00FF00, kBlue = 0xFF0000;

class RecordingChartWidget : public TChartWidget {
 public:
  QStringList reports;

 protected:
  // The base class answers with a modal message box, which would stop processEvents until somebody
  // closed it; collecting the texts lets the tests count them.
  void ReportDrawingError(const QString& text) override { reports << text; }
};

// The report window's chart with two series of three points, shown at 427 x 254.
struct ShownChart {
  RecordingChartWidget widget;
  // The settings come before the data and the size before the fitting, because ResizeGraph works
  // on the filled chart at its final size. With false the graph keeps its own defaults.
  explicit ShownChart(bool reportSettings = true) {
    if (reportSettings) ApplyReportWindowSettings(widget.Graph());
    widget.resize(427, 254);
    widget.show();
    Fill(widget.Graph(), {{10, 20, 30}, {5, 15, 25}}, "Discriminant Axis");
    widget.ResizeGraph();
    widget.ApplyDefaults();
  }
  TVantrelGraph& graph() { return widget.Graph(); }
  // A point inside the plot, on the first bar of point 1.
  QPoint InPlot() {
    const TVantrelGraph& g = graph();
    // Three points divide the plot into four steps, and point 1 is centred one step from the left
    // margin. A quarter step back lands on the left bar of its pair, and 10 pixels above the axis
    // is low enough to hit a short bar.
    const int dx = (g.PlotWidth - g.LeftMargin) / (g.PointCount + 1);
    return {g.LeftMargin + dx - dx / 4, g.TopMargin + g.PlotHeight - 10};
  }
};

// Standard output and error go into the same temporary file, so a failing tool's message is in the
// returned text. A nonzero status fails the test but does not stop it.
std::string RunTool(const std::string& command) {
  const std::string out = WriteTempFile("tool.txt", "");
  const int status = std::system((command + " >'" + out + "' 2>&1").c_str());
  EXPECT_EQ(status, 0) << command;
  return ReadBytes(out);
}

TEST(ChartWidget, APressOfAnyButtonShowsTheValuesAndTheReleaseRestoresThePicture) {
  ShownChart chart;
  const QImage before = chart.widget.Picture();
  ASSERT_EQ(before.size(), QSize(427, 254));
  // All three rounds compare with the one picture taken before the first press, so anything a
  // release left behind would also show in the next round.
  for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    QTest::mousePress(&chart.widget, button, {}, chart.InPlot());
    const QImage during = chart.widget.Picture();
    EXPECT_NE(during, before) << "button " << button;
    // The box's shadow is black, its face the inspection colour (white).
    EXPECT_GT(CountColor(during, kColorBlack), CountColor(before, kColorBlack) + 50);
    // What the widget paints is the picture.
    EXPECT_EQ(chart.widget.grab().toImage().convertToFormat(QImage::Format_RGB32), during);
    QTest::mouseRelease(&chart.widget, button, {}, chart.InPlot());
    EXPECT_EQ(chart.widget.Picture(), before) << "button " << button;
  }
  EXPECT_TRUE(chart.widget.reports.isEmpty());
}

TEST(ChartWidget, ALegendDragShowsTheResizeCursorAndMovesTheBoundary) {
  ShownChart chart;
  TVantrelGraph& g = chart.graph();
  const int width = g.PlotWidth, legend = g.LegendWidth;
  const QImage before = chart.widget.Picture();
  // The boundary is where the x axis ends, L + (PC + 1) dx.
  const int dx = qRound((g.PlotWidth - g.LeftMargin) / (g.PointCount + 1.0));
  // Rounding dx can move the boundary off the plot's nominal end: 250 pixels over four steps give
  // qRound(62.5) = 63, and 4 * 63 = 252. Hence the same rounding here, and a press 3 pixels inside
  // the boundary.
  const QPoint edge(g.LeftMargin + (g.PointCount + 1) * dx - 3, g.TopMargin + g.PlotHeight / 2);
  QTest::mousePress(&chart.widget, Qt::LeftButton, {}, edge);
  EXPECT_EQ(chart.widget.cursor().shape(), Qt::SizeHorCursor);
  EXPECT_EQ(chart.widget.Picture(), before) << "no value box during a drag";
  QTest::mouseRelease(&chart.widget, Qt::LeftButton, {}, edge + QPoint(20, 0));
  EXPECT_EQ(chart.widget.cursor().shape(), Qt::ArrowCursor) << "back to the default cursor";
  // The shift is the distance from press to release, so the 3 pixels between press and boundary do
  // not count. The legend loses what the plot gains, which keeps their sum constant.
  EXPECT_EQ(g.PlotWidth, width + 20);
  EXPECT_EQ(g.LegendWidth, legend - 20);
  EXPECT_NE(chart.widget.Picture(), before);
}

TEST(ChartWidget, TitlesAreAskedWithTheVTLGraphDialog) {
  struct Case {
    bool above, accept;
  };
  for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
    ShownChart chart(false);  // MouseEdit is on by default
    TVantrelGraph& g = chart.graph();
    g.Header = "Old title";
    // A reference into the graph, so it shows the text after the dialog; old is a copy taken
    // before it.
    std::string& edited = c.above ? g.Header : g.XAxisHeader;
    const std::string old = edited;
    QString caption, prompt;
    // The dialog runs its own event loop inside the mouse call, which does not return until it is
    // answered. The answer must therefore be queued before the press.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      // A failed assertion leaves only the lambda; caption and prompt then stay empty and the
      // comparisons after the release fail as well.
      ASSERT_NE(dialog, nullptr);
      caption = dialog->windowTitle();
      prompt = dialog->labelText();
      dialog->setTextValue("New text");
      if (c.accept)
        dialog->accept();
      else
        dialog->reject();
    });
    // The header is hit in the middle of the top margin, the axis title 5 pixels below the x axis.
    const int y = c.above ? g.TopMargin / 2 : g.TopMargin + g.PlotHeight + 5;
    QTest::mousePress(&chart.widget, Qt::LeftButton, {}, QPoint(g.LeftMargin + 40, y));
    QTest::mouseRelease(&chart.widget, Qt::LeftButton, {}, QPoint(g.LeftMargin + 40, y));
    EXPECT_EQ(caption, "VTLGraph");
    EXPECT_EQ(prompt, QString::fromStdString(old + "->"));
    EXPECT_EQ(edited, c.accept ? "New text" : old);
  }
}

TEST(ChartWidget, DrawingErrorsAreReportedOncePerActionOutsideTheEvent) {
  ShownChart chart;
  RecordingChartWidget& w = chart.widget;
  chart.graph().DefaultGraphType = 10;
  (void)chart.graph().UpdateGraph();
  // Both calls fail with the same text before the event loop runs, and the list must end up with
  // one entry, not two.
  w.ResizeGraph();
  w.ResizeGraph();
  EXPECT_TRUE(w.reports.isEmpty()) << "never from inside the call";
  QCoreApplication::processEvents();
  EXPECT_EQ(w.reports, QStringList{"DefaultGraphType not supported"});

  // Resizing and painting the widget draw nothing and report nothing.
  w.resize(500, 300);
  // The graph type is still 10, so a redraw caused by the resize or the repaint would add a second
  // report.
  w.repaint();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.reports.size(), 1);

  // A bad colour in the scheme file, the next action.
  const std::string scheme = WriteTempFile("MERIDAN.INI", "[Scheme1]\n1=red\n");
  chart.graph().IniFileName = scheme;
  // The scheme file takes effect here. Without the prefix of a name such as clRed, "red" is read
  // as a number, which gives the integer message.
  w.ApplyDefaults();
  QCoreApplication::processEvents();
  ASSERT_EQ(w.reports.size(), 2);
  EXPECT_EQ(w.reports[1], "'red' is not a valid integer value");
}

TEST(ChartWidget, TheErrorBoxIsAnErrorWithTheProgramsTitle) {
  // The display name belongs to the whole process, so it is saved here and put back before the
  // results are checked.
  const QString name = QGuiApplication::applicationDisplayName();
  QGuiApplication::setApplicationDisplayName("Chart Program");
  TChartWidget widget;
  widget.resize(427, 254);
  widget.show();
  widget.Graph().DefaultGraphType = 10;
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QTimer poll;
  // The box opens at some later turn of the event loop, so a repeating timer looks for it.
  // Accepting it ends its modal loop, without which the wait below could not return.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      title = box->windowTitle();
      icon = box->icon();
      box->accept();
    }
  });
  poll.start(10);
  (void)widget.Graph().UpdateGraph();
  widget.ResizeGraph();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !title.isEmpty(); }, 5000));
  QGuiApplication::setApplicationDisplayName(name);
  EXPECT_EQ(title, "Chart Program");
  EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST(ChartWidget, CopiesThePictureToTheClipboard) {
  ShownChart chart;
  chart.widget.CopyToClipboard();
  // QImage equality also compares the pixel format, which may change on the way through the
  // clipboard.
  EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
            chart.widget.Picture());
}

TEST(ChartWidget, SystemColourNamesTakeTheWidgetsPalette) {
  ShownChart chart;
  chart.graph().IniFileName = WriteTempFile("MERIDAN.INI", "[Scheme1]\n1=clBtnFace\n");
  QPalette palette = chart.widget.palette();
  palette.setColor(QPalette::Button, QColor(0x12, 0x34, 0x56));
  // The palette must be set before ApplyDefaults, which turns the colour name into a colour.
  // Series 1 is then drawn in the button colour and no pixel of its built-in lime may remain.
  chart.widget.setPalette(palette);
  chart.widget.ApplyDefaults();
  EXPECT_GT(CountColor(chart.widget.Picture(), RgbColor(0x12, 0x34, 0x56)), 100);
  EXPECT_EQ(CountColor(chart.widget.Picture(), kLime), 0);
}

TEST(ChartWidget, TheValueBoxUsesTheLocalesDecimalSeparator) {
  const QLocale old;
  // The default locale is process-wide. It is German only while the widget is created and during
  // the press, and is restored straight after each.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  RecordingChartWidget widget;
  widget.resize(427, 254);
  widget.show();
  QLocale::setDefault(old);
  // The same chart drawn without a window, with either separator.
  const auto draw = [](TVantrelGraph& g) {
    ApplyReportWindowSettings(g);
    Fill(g, {{12345.6789, 20000}});
    (void)g.ResizeGraph();
    (void)g.ApplyDefaults();
  };
  draw(widget.Graph());
  const TVantrelGraph& g = widget.Graph();
  // Two points make three steps, and a single series has its bar centred on the point, so no
  // sideways shift is needed.
  const int dx = (g.PlotWidth - g.LeftMargin) / 3;
  const QPoint at(g.LeftMargin + dx, g.TopMargin + g.PlotHeight - 10);
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  QTest::mousePress(&widget, Qt::LeftButton, {}, at);
  QLocale::setDefault(old);
  // The picture with "." must differ, which proves that the box really shows a decimal separator
  // and that the match with "," means something.
  for (const char separator : {',', '.'}) {
    TImageChartHost host(427, 254);
    host.SetDecimalSeparator(separator);
    TVantrelGraph image(host);
    draw(image);
    (void)image.MouseDown(at.x(), at.y());
    EXPECT_EQ(widget.Picture() == host.Picture(), separator == ',') << separator;
  }
  QTest::mouseRelease(&widget, Qt::LeftButton, {}, at);
}

TEST(ChartWidget, PrintsOnePageToAPdfFile) {
  ShownChart chart;
  const QImage screen = chart.widget.Picture();
  const std::string pdf = WriteTempFile("chart.pdf", "");
  // WriteTempFile only supplied the path; with the empty file gone, a file found later comes from
  // the printer.
  std::filesystem::remove(pdf);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf));
  ASSERT_TRUE(chart.widget.PrintGraph(printer));
  EXPECT_EQ(chart.widget.Picture(), screen) << "printing leaves the screen picture alone";

  const std::string info = RunTool("pdfinfo '" + pdf + "'");
  const std::size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  // "Pages:" has six characters, and stoi skips the blanks before the number.
  EXPECT_EQ(std::stoi(info.substr(pages + 6)), 1);
  EXPECT_NE(RunTool("pdftotext '" + pdf + "' -").find("Discriminant Axis"), std::string::npos);
  const std::string prefix = pdf + "-page";
  // With -singlefile the tool adds no page number, so the output is exactly the prefix plus
  // ".png".
  RunTool("pdftoppm -r 40 -png -singlefile '" + pdf + "' '" + prefix + "'");
  const QImage page(QString::fromStdString(prefix + ".png"));
  ASSERT_FALSE(page.isNull());
  EXPECT_GT(CountColor(page, kLime), 50);
  EXPECT_GT(CountColor(page, kBlue), 50);
  QCoreApplication::processEvents();
  EXPECT_TRUE(chart.widget.reports.isEmpty());
}

TEST(ChartWidget, AFailedPrintJobIsReportedAndTheScreenDrawingGoesOn) {
  ShownChart chart;
  TVantrelGraph& g = chart.graph();
  chart.widget.ResizeGraph();  // the first fitting moved the top margin; this one keeps it
  const QImage screen = chart.widget.Picture();
  // The five values that printing changes for the page must be back on their screen values even
  // when the job fails.
  const int geometry[] = {g.LeftMargin, g.TopMargin, g.PlotWidth, g.PlotHeight, g.LegendWidth};
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName("/no/such/folder/chart.pdf");
  EXPECT_FALSE(chart.widget.PrintGraph(printer));
  EXPECT_FALSE(g.Printing);
  const int after[] = {g.LeftMargin, g.TopMargin, g.PlotWidth, g.PlotHeight, g.LegendWidth};
  EXPECT_TRUE(std::equal(std::begin(geometry), std::end(geometry), std::begin(after)));
  QCoreApplication::processEvents();
  ASSERT_EQ(chart.widget.reports.size(), 1);
  EXPECT_TRUE(chart.widget.reports[0].contains("/no/such/folder/chart.pdf"));
  chart.widget.ResizeGraph();
  EXPECT_EQ(chart.widget.Picture(), screen);
}

}  // namespace
}  // namespace tevra::test
