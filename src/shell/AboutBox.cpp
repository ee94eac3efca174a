/*
 * Builds a small modal dialog of fixed size from texts set at build time and positions given in
 * pixels. The constructor creates the widgets, each owned by its Qt parent, and keeps pointers to
 * just the two that are used later, the button and the contact label. A click on that label passes
 * through an event filter to EMailClick, which hands a mail link to the desktop. Each showing
 * centres the window again and gives the button the focus.
 */
#include "shell/AboutBox.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <functional>
#include <utility>

#include "AboutSettings.h"
#include "shell/Icons.h"

namespace tevra::shell {

namespace {

// Sizes are in pixels, not points, because the labels sit in rectangles given in pixels: a point
// size would grow with the screen's resolution setting and the text could outgrow them.
QFont PixelFont(const QString& family, int pixels, bool bold = false, bool underline = false) {
  QFont font(family);
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setUnderline(underline);
  return font;
}

// The label belongs to `parent`, which deletes it. A QLabel draws its text in the palette's
// WindowText role, so that is the one changed.
QLabel* MakeLabel(QWidget* parent, const QString& text, const QFont& font, const QColor& color) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  return label;
}

// Watches the contact label for a left click; a label has no click signal of its own.
class ClickFilter : public QObject {
 public:
  ClickFilter(QObject* parent, std::function<void()> onClick)
      : QObject(parent), onClick_(std::move(onClick)) {}

 protected:
  // Acts on the release of the left button and consumes it; every other event goes on to the
  // default handling, so the label still paints and shows its tool tip.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      onClick_();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> onClick_;
};

}  // namespace

QString TAboutBox::ContactAddress() {
  return QString::fromUtf8(about::kContactAddress);
}

TAboutBox::TAboutBox(QWidget* parent, const QString& contactAddress)
    : QDialog(parent), address_(contactAddress) {
  setObjectName("AboutBox");
  setWindowTitle("About TEVRA");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(298, 213);
  setModal(true);

  // The panel: a lowered outer bevel around a raised inner one.
  auto* outer = new QFrame(this);
  outer->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  outer->setLineWidth(1);
  // Ends at y = 7 + 166 = 173, which leaves 5 pixels above the button's top at 178.
  outer->setGeometry(8, 7, 281, 166);
  auto* panel = new QFrame(outer);
  panel->setObjectName("Panel");
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(1);
  // Inset by the outer bevel's line width of 1 on each side: 281 - 2 = 279 and 166 - 2 = 164.
  panel->setGeometry(1, 1, 279, 164);
  // Positions inside the panel are given from the outer bevel's corner.
  const QPoint origin(-1, -1);

  auto* icon = new QLabel(panel);
  icon->setObjectName("ProgramIcon");
  icon->setPixmap(ProgramIcon().pixmap(32, 32));
  // The panel lies at (1, 1) in the outer bevel, so (8, 8) measured from the bevel's corner
  // becomes (7, 7) in the panel's own coordinates.
  icon->setGeometry(QRect(origin + QPoint(8, 8), QSize(32, 32)));

  auto* product =
      MakeLabel(panel, QString::fromUtf8(about::kProduct), PixelFont("Arial", 13, true), Qt::black);
  product->setObjectName("ProductName");
  product->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  product->setWordWrap(true);
  product->setGeometry(QRect(origin + QPoint(45, 8), QSize(230, 48)));

  auto* version =
      MakeLabel(panel, QString::fromUtf8(about::kVersion), PixelFont("Arial", 11), Qt::red);
  version->setObjectName("Version");
  version->move(origin + QPoint(110, 59));
  // The version has no fixed rectangle; the label takes the size of its text.
  version->adjustSize();

  auto* notice =
      MakeLabel(panel, QString::fromUtf8(about::kNotice), PixelFont("Arial", 12), Qt::black);
  notice->setObjectName("Notice");
  notice->setGeometry(QRect(origin + QPoint(15, 79), QSize(251, 15)));

  auto* comments =
      MakeLabel(panel, QString::fromUtf8(about::kComments), PixelFont("Arial", 11), Qt::black);
  comments->setObjectName("Comments");
  comments->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  comments->setWordWrap(true);
  comments->setGeometry(QRect(origin + QPoint(19, 101), QSize(243, 28)));

  EMail_ = MakeLabel(panel, address_, PixelFont(font().family(), 11, false, true), Qt::blue);
  EMail_->setObjectName("EMail");
  EMail_->setAttribute(Qt::WA_TranslucentBackground);
  EMail_->setCursor(Qt::PointingHandCursor);
  EMail_->setToolTip("Send mail to " + address_);
  // An address that does not exist is worse than none: without one the label is not shown.
  EMail_->setVisible(!address_.isEmpty());
  EMail_->move(origin + QPoint(90, 137));
  EMail_->adjustSize();
  // The filter is a child of the dialog and its callback captures the dialog, so neither is used
  // after the other is gone.
  EMail_->installEventFilter(new ClickFilter(this, [this] { EMailClick(); }));

  OKButton_ = new QPushButton("O&K", this);
  OKButton_->setObjectName("OKButton");
  // Centred in the width of 298: 111 pixels to the left and 298 - 111 - 77 = 110 to the right.
  OKButton_->setGeometry(111, 178, 77, 27);
  // Default (Enter) and cancel (Esc, which a dialog always maps to reject) at once.
  OKButton_->setDefault(true);
  OKButton_->setAutoDefault(true);
  OKButton_->setFocus();
  connect(OKButton_, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

void TAboutBox::OKButtonClick() {
  accept();
}

void TAboutBox::EMailClick() {
  // The slot is public and can be called while the label is hidden, so the empty address is tested
  // here as well.
  if (!address_.isEmpty()) QDesktopServices::openUrl(QUrl("mailto:" + address_));
}

void TAboutBox::showEvent(QShowEvent* event) {
  // Centred on the screen, not over the parent.
  const QScreen* screen =
      parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    QRect frame = frameGeometry();
    // The available geometry leaves out the space of task bars and docks. The frame is centred,
    // title bar included, and move() takes the frame's corner too.
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  OKButton_->setFocus();
  QDialog::showEvent(event);
}

}  // namespace tevra::shell
