#include "qtchart/ChartWidget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <exception>

#include "chart/ChartColors.h"
#include "qtchart/QtChartCanvas.h"
#include "qtchart/QtPrinterTarget.h"

namespace tevra {

namespace {

TColor FromQColor(const QColor& c) {
  return RgbColor(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                  static_cast<std::uint8_t>(c.blue()));
}

// The desktop's colours for the system colour names of the scheme file, by Windows system colour
// index, from the nearest role of the widget's palette; indices without a counterpart keep the
// classic desktop colour.
TSystemPalette SystemPaletteOf(const QPalette& pal) {
  struct TRoleOf {
    int index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
  };
  static constexpr TRoleOf kRoles[] = {
      {0, QPalette::Active, QPalette::Button},            // scroll bar
      {2, QPalette::Active, QPalette::Highlight},         // active caption
      {3, QPalette::Inactive, QPalette::Mid},             // inactive caption
      {4, QPalette::Active, QPalette::Window},            // menu
      {5, QPalette::Active, QPalette::Base},              // window
      {6, QPalette::Active, QPalette::Shadow},            // window frame
      {7, QPalette::Active, QPalette::WindowText},        // menu text
      {8, QPalette::Active, QPalette::Text},              // window text
      {9, QPalette::Active, QPalette::HighlightedText},   // caption text
      {10, QPalette::Active, QPalette::Button},           // active border
      {11, QPalette::Inactive, QPalette::Button},         // inactive border
      {12, QPalette::Active, QPalette::Dark},             // application workspace
      {13, QPalette::Active, QPalette::Highlight},        // highlight
      {14, QPalette::Active, QPalette::HighlightedText},  // highlighted text
      {15, QPalette::Active, QPalette::Button},           // button face
      {16, QPalette::Active, QPalette::Dark},             // button shadow
      {17, QPalette::Disabled, QPalette::Text},           // grey text
      {18, QPalette::Active, QPalette::ButtonText},       // button text
      {19, QPalette::Inactive, QPalette::WindowText},     // inactive caption text
      {20, QPalette::Active, QPalette::Light},            // button highlight
      {21, QPalette::Active, QPalette::Shadow},           // 3D dark shadow
      {22, QPalette::Active, QPalette::Midlight},         // 3D light
      {23, QPalette::Active, QPalette::ToolTipText},      // info text
      {24, QPalette::Active, QPalette::ToolTipBase},      // info background
      {26, QPalette::Active, QPalette::Link},             // hot light
      {27, QPalette::Active, QPalette::Highlight},        // gradient active caption
      {29, QPalette::Active, QPalette::Highlight},        // menu highlight
      {30, QPalette::Active, QPalette::Window},           // menu bar
  };
  TSystemPalette result = DefaultSystemPalette();
  for (const TRoleOf& r : kRoles)
    result.Colors[static_cast<std::size_t>(r.index)] = FromQColor(pal.color(r.group, r.role));
  return result;
}

QString FromUtf8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

// The widget as the chart sees it: its size, its picture, its dialogs.
class TChartWidget::THost : public TChartHost {
 public:
  explicit THost(TChartWidget& widget) : widget_(widget) {
    // Like the picture of an image control, any drawing repaints the control.
    canvas_.SetChangeHandler([this] { widget_.update(); });
  }

  const QImage& Picture() { return canvas_.Image(); }

  // While a picture of another size is drawn for a file, the control takes that size, at one
  // device pixel per chart pixel.
  void OverrideSize(const QSize& size) { override_ = size; }

  int ControlWidth() const override {
    return override_.isValid() ? override_.width() : widget_.width();
  }
  int ControlHeight() const override {
    return override_.isValid() ? override_.height() : widget_.height();
  }
  void SetPictureSize(int Width, int Height) override {
    canvas_.SetSize(Width, Height, override_.isValid() ? 1.0 : widget_.devicePixelRatioF());
    widget_.update();
  }
  int PictureWidth() const override { return canvas_.Width(); }
  int PictureHeight() const override { return canvas_.Height(); }
  TChartCanvas& PictureCanvas() override { return canvas_; }
  void Invalidate() override { widget_.update(); }
  bool InputQuery(const std::string& Caption, const std::string& Prompt,
                  std::string& Value) override {
    bool ok = false;
    const QString answer = QInputDialog::getText(&widget_, FromUtf8(Caption), FromUtf8(Prompt),
                                                 QLineEdit::Normal, FromUtf8(Value), &ok);
    if (ok) Value = answer.toStdString();
    return ok;
  }
  void ShowMessage(const std::string& Text) override {
    // A failed drawing is an error of the program's, titled with its name.
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                    FromUtf8(Text), QMessageBox::Ok, &widget_);
    box.exec();
  }
  void SetCursor(TChartCursor Cursor) override {
    if (Cursor == TChartCursor::SizeWE)
      widget_.setCursor(Qt::SizeHorCursor);
    else
      widget_.unsetCursor();
  }
  char DecimalSeparator() const override {
    const QString point = QLocale().decimalPoint();
    return point.size() == 1 && point[0].unicode() < 128 ? static_cast<char>(point[0].unicode())
                                                         : '.';
  }
  void CopyPictureToClipboard() override {
    QGuiApplication::clipboard()->setImage(canvas_.Image());
  }

 private:
  TChartWidget& widget_;
  TQtPictureCanvas canvas_;
  QSize override_;
};

TChartWidget::TChartWidget(QWidget* parent)
    : QWidget(parent), host_(std::make_unique<THost>(*this)) {
  // The picture is empty until the first ResizeGraph, so the demonstration drawing draws nothing.
  graph_ = std::make_unique<TVantrelGraph>(*host_);
  UsePalette();
}

TChartWidget::~TChartWidget() = default;

TVantrelGraph& TChartWidget::Graph() {
  return *graph_;
}

QSize TChartWidget::sizeHint() const {
  return {427, 254};
}

void TChartWidget::ResizeGraph() {
  try {
    Report(graph_->ResizeGraph());
  } catch (const std::exception& e) {
    Report(TStatus::Failure(e.what()));
  }
}

void TChartWidget::ApplyDefaults() {
  try {
    Report(graph_->ApplyDefaults());
  } catch (const std::exception& e) {
    Report(TStatus::Failure(e.what()));
  }
}

bool TChartWidget::PrintGraph(QPrinter& printer, const std::string& where) {
  TStatus status;
  try {
    TQtPrinterTarget page(printer, where);
    status = graph_->PrintGraph(page);
  } catch (const std::exception& e) {
    status = TStatus::Failure(e.what());
  }
  Report(status);
  return status.Ok();
}

void TChartWidget::CopyToClipboard() {
  graph_->CopyToClipboard();
}

QImage TChartWidget::Picture() const {
  return host_->Picture();
}

QImage TChartWidget::PictureOfSize(const QSize& size, std::string& error) {
  // The layout follows the control's size, as on a resize; the legend width that the user
  // dragged comes back with the screen's picture.
  const int legendWidth = graph_->LegendWidth;
  host_->OverrideSize(size);
  TStatus status;
  QImage picture;
  try {
    status = graph_->ResizeGraph();
    // A deep copy: the canvas keeps painting into its own image.
    if (status.Ok()) picture = host_->Picture().copy();
  } catch (const std::exception& e) {
    status = TStatus::Failure(e.what());
  }
  host_->OverrideSize({});
  graph_->LegendWidth = legendWidth;
  try {
    (void)graph_->ResizeGraph();
  } catch (const std::exception&) {
    // The screen's picture fails as it did before; that is reported at its next drawing.
  }
  error = status.Message;
  return status.Ok() ? picture : QImage();
}

void TChartWidget::paintEvent(QPaintEvent*) {
  const QImage& picture = host_->Picture();
  if (picture.isNull()) return;
  QPainter painter(this);
  if (picture.deviceIndependentSize().toSize() == size())
    painter.drawImage(0, 0, picture);
  else
    painter.drawImage(rect(), picture);  // stretched, until the next ResizeGraph
}

void TChartWidget::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  try {
    Report(graph_->MouseDown(at.x(), at.y()));
  } catch (const std::exception& e) {
    Report(TStatus::Failure(e.what()));
  }
}

void TChartWidget::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  try {
    Report(graph_->MouseUp(at.x(), at.y()));
  } catch (const std::exception& e) {
    Report(TStatus::Failure(e.what()));
  }
}

void TChartWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) UsePalette();
  QWidget::changeEvent(event);
}

void TChartWidget::UsePalette() {
  graph_->SetSystemPalette(SystemPaletteOf(palette()));
}

void TChartWidget::Report(const TStatus& status) {
  // One report per user action: while one is queued or on screen, later failures of the same
  // action (resize steps, the release after the press) add nothing.
  if (status.Ok() || reportQueued_ || reporting_) return;
  reportQueued_ = true;
  pendingError_ = FromUtf8(status.Message);
  QMetaObject::invokeMethod(this, &TChartWidget::DeliverReport, Qt::QueuedConnection);
}

void TChartWidget::DeliverReport() {
  reportQueued_ = false;
  reporting_ = true;
  ReportDrawingError(pendingError_);
  reporting_ = false;
}

void TChartWidget::ReportDrawingError(const QString& text) {
  host_->ShowMessage(text.toStdString());
}

}  // namespace tevra
