/*
 * Draws a report as a scrollable, selectable grid of character cells. Refresh measures the lines
 * into maxChars_, UpdateScrollBars turns that and the line count into scroll ranges, and painting
 * starts at FirstVisibleLine. Mouse points become text places in PlaceAt, keys alter a copy of the
 * cursor, and both go through MoveCursor, which clamps the place, updates the selection and
 * scrolls. The vertical bar counts lines, the horizontal one pixels. anchor_ and cursor_ are the
 * selection's ends in either order; equal ends mean nothing is selected.
 */
#include "shell/ReportView.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>

namespace tevra::shell {

namespace {

// Characters of a UTF-8 text: its bytes but the continuation bytes.
long Utf8Chars(std::string_view text) {
  long n = 0;
  // A continuation byte has 10 as its top two bits, so "é" (C3 A9) counts once.
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// A margin left of the text, as a text view keeps one.
constexpr int kMargin = 4;

}  // namespace

TReportView::TReportView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TReportView::SetLines(const TReportText* lines) {
  lines_ = lines;
  Refresh();
}

void TReportView::Refresh() {
  const long count = LineCount();
  // The report grows at its end; only a shorter one (cleared) is measured again from the start.
  if (count < scanned_) {
    scanned_ = 0;
    maxChars_ = 0;
  }
  // With 1000 lines measured and 1200 present, this reads just the 200 new ones. It must run
  // before UpdateScrollBars, which takes the width from maxChars_.
  for (; scanned_ < count; ++scanned_)
    maxChars_ = std::max(maxChars_, Utf8Chars(lines_->Line(static_cast<std::size_t>(scanned_))));
  anchor_ = cursor_ = TPlace{};
  UpdateScrollBars();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  viewport()->update();
}

long TReportView::FindLast(const QString& text) const {
  // The search compares UTF-8 bytes, the form the report's lines are stored in, and runs from the
  // end to stop at the last match.
  const std::string needle = text.toStdString();
  for (long i = LineCount() - 1; i >= 0; --i)
    if (lines_->Line(static_cast<std::size_t>(i)).find(needle) != std::string::npos) return i;
  return -1;
}

void TReportView::ScrollToLine(long line) {
  // FindLast's -1 may be passed straight in; the view then stays where it is.
  if (line < 0) return;
  anchor_ = cursor_ = TPlace{std::min(line, std::max(0L, LineCount() - 1)), 0};
  verticalScrollBar()->setValue(static_cast<int>(std::min<long>(line, INT_MAX)));
  horizontalScrollBar()->setValue(0);
  viewport()->update();
}

long TReportView::LineCount() const {
  return lines_ ? static_cast<long>(lines_->Count()) : 0;
}

long TReportView::FirstVisibleLine() const {
  return verticalScrollBar()->value();
}

QString TReportView::LineText(long line) const {
  if (line < 0 || line >= LineCount()) return {};
  const std::string_view text = lines_->Line(static_cast<std::size_t>(line));
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

long TReportView::LineLength(long line) const {
  return LineText(line).size();
}

QString TReportView::toPlainText() const {
  QString text;
  for (long i = 0; i < LineCount(); ++i) {
    // The break goes before each line but the first, so the text does not end in an extra one.
    if (i) text += QLatin1Char('\n');
    text += LineText(i);
  }
  return text;
}

QString TReportView::selectedText() const {
  const TPlace from = std::min(anchor_, cursor_), to = std::max(anchor_, cursor_);
  QString text;
  for (long i = from.line; i <= to.line && i < LineCount(); ++i) {
    const QString line = LineText(i);
    const long begin = i == from.line ? std::min<long>(from.column, line.size()) : 0;
    const long end = i == to.line ? std::min<long>(to.column, line.size()) : line.size();
    if (i > from.line) text += QLatin1Char('\n');
    text += line.mid(begin, std::max(0L, end - begin));
  }
  return text;
}

void TReportView::selectAll() {
  anchor_ = TPlace{};
  const long last = std::max(0L, LineCount() - 1);
  // In an empty report this is (0, 0), equal to the anchor, so nothing counts as selected.
  cursor_ = TPlace{last, LineLength(last)};
  viewport()->update();
}

void TReportView::copy() const {
  // Without a selection the clipboard keeps what it holds.
  if (hasSelection()) QApplication::clipboard()->setText(selectedText());
}

int TReportView::LineHeight() const {
  // At least 1, as this height and the character width serve as divisors.
  return std::max(1, fontMetrics().lineSpacing());
}

int TReportView::CharWidth() const {
  return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('W')));
}

int TReportView::VisibleLines() const {
  return std::max(1, viewport()->height() / LineHeight());
}

void TReportView::UpdateScrollBars() {
  const long count = LineCount();
  const int visible = VisibleLines();
  // The largest value puts the last line at the bottom: 100 lines with 20 in sight give 0 to 80. A
  // report that fits gives 0 to 0, which hides the bar.
  verticalScrollBar()->setRange(0, static_cast<int>(std::clamp<long>(count - visible, 0, INT_MAX)));
  verticalScrollBar()->setPageStep(visible);
  verticalScrollBar()->setSingleStep(1);
  // Room for a margin on both sides: 120 characters of 8 pixels need 968, so a viewport 800 wide
  // scrolls by up to 168.
  const long width = maxChars_ * CharWidth() + 2 * kMargin;
  horizontalScrollBar()->setRange(
      0, static_cast<int>(std::clamp<long>(width - viewport()->width(), 0, INT_MAX)));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(CharWidth());
}

void TReportView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QPalette& pal = palette();
  painter.fillRect(viewport()->rect(), pal.color(QPalette::Base));
  painter.setFont(font());
  const int height = LineHeight(), width = CharWidth(), ascent = fontMetrics().ascent();
  const int x0 = kMargin - horizontalScrollBar()->value();
  const long first = FirstVisibleLine();
  // VisibleLines counts whole lines, and the inclusive end adds the one cut off at the bottom
  // edge. An empty report gives -1 and the loop does not run.
  const long last = std::min(LineCount() - 1, first + VisibleLines());
  const TPlace from = std::min(anchor_, cursor_), to = std::max(anchor_, cursor_);
  for (long i = first; i <= last; ++i) {
    const int y = static_cast<int>(i - first) * height;
    const QString line = LineText(i);
    if (hasSelection() && i >= from.line && i <= to.line) {
      const long begin = i == from.line ? from.column : 0;
      // The extra cell also makes an empty line inside the selection visible.
      const long end = i == to.line ? to.column : line.size() + 1;  // the line break too
      if (end > begin)
        painter.fillRect(x0 + static_cast<int>(begin) * width, y,
                         static_cast<int>(end - begin) * width, height,
                         pal.color(QPalette::Highlight));
    }
    painter.setPen(pal.color(QPalette::Text));
    painter.drawText(x0, y + ascent, line);
    if (hasSelection() && i >= from.line && i <= to.line) {
      // The selected characters again in the highlighted text colour, clipped to the band.
      const long begin = i == from.line ? from.column : 0;
      const long end = i == to.line ? to.column : line.size();
      if (end > begin) {
        // The saved state confines the clip to this line; left in place, it would cut off the
        // lines drawn after it.
        painter.save();
        painter.setClipRect(x0 + static_cast<int>(begin) * width, y,
                            static_cast<int>(end - begin) * width, height);
        painter.setPen(pal.color(QPalette::HighlightedText));
        painter.drawText(x0, y + ascent, line);
        painter.restore();
      }
    }
  }
}

void TReportView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The ranges depend on the viewport's size, and on the font's as well in changeEvent.
  UpdateScrollBars();
}

void TReportView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    UpdateScrollBars();
    viewport()->update();
  }
}

TReportView::TPlace TReportView::PlaceAt(const QPoint& point) const {
  const long count = LineCount();
  if (count == 0) return {};
  // A drag beyond the top or bottom edge gives a line out of sight, and MoveCursor then scrolls to
  // it.
  long line = FirstVisibleLine() + point.y() / LineHeight();
  line = std::clamp(line, 0L, count - 1);
  const int x = point.x() - kMargin + horizontalScrollBar()->value();
  // Half a cell is added to pick the nearer boundary between characters: with cells of 8 pixels, x
  // = 11 gives column 1 and x = 12 gives column 2.
  long column = (x + CharWidth() / 2) / CharWidth();
  column = std::clamp(column, 0L, LineLength(line));
  return {line, column};
}

void TReportView::EnsureVisible(TPlace place) {
  QScrollBar* v = verticalScrollBar();
  if (place.line < v->value()) v->setValue(static_cast<int>(place.line));
  if (place.line >= v->value() + VisibleLines())
    v->setValue(static_cast<int>(place.line - VisibleLines() + 1));
  QScrollBar* h = horizontalScrollBar();
  const long x = place.column * CharWidth();
  if (x < h->value()) h->setValue(static_cast<int>(x));
  if (x + 2 * kMargin > h->value() + viewport()->width())
    h->setValue(static_cast<int>(x + 2 * kMargin - viewport()->width()));
}

void TReportView::MoveCursor(TPlace place, bool extend) {
  const long count = LineCount();
  // Callers may pass places outside the text. The line is clamped first because the column's limit
  // is that line's length; going down through a shorter line therefore shortens the column for the
  // lines after it too.
  place.line = std::clamp(place.line, 0L, std::max(0L, count - 1));
  place.column = std::clamp(place.column, 0L, LineLength(place.line));
  cursor_ = place;
  if (!extend) anchor_ = place;
  EnsureVisible(place);
  viewport()->update();
}

void TReportView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  selecting_ = true;
  MoveCursor(PlaceAt(event->position().toPoint()), (event->modifiers() & Qt::ShiftModifier) != 0);
}

void TReportView::mouseMoveEvent(QMouseEvent* event) {
  // Moves count only after a left press in the view, and they leave the anchor where that press
  // put it.
  if (selecting_) MoveCursor(PlaceAt(event->position().toPoint()), true);
}

void TReportView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) selecting_ = false;
  QAbstractScrollArea::mouseReleaseEvent(event);
}

void TReportView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) return copy();
  if (event->matches(QKeySequence::SelectAll)) return selectAll();
  const bool extend = (event->modifiers() & Qt::ShiftModifier) != 0;
  const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
  // The cases below change this copy without checking limits; Left at column 0 stays there instead
  // of going to the previous line.
  TPlace place = cursor_;
  switch (event->key()) {
    case Qt::Key_Up:
      --place.line;
      break;
    case Qt::Key_Down:
      ++place.line;
      break;
    case Qt::Key_Left:
      --place.column;
      break;
    case Qt::Key_Right:
      ++place.column;
      break;
    case Qt::Key_PageUp:
      place.line -= VisibleLines();
      break;
    case Qt::Key_PageDown:
      place.line += VisibleLines();
      break;
    case Qt::Key_Home:
      if (control) place.line = 0;
      place.column = 0;
      break;
    case Qt::Key_End:
      if (control) place.line = LineCount() - 1;
      // MoveCursor cuts this to the length of the line reached.
      place.column = LONG_MAX;
      break;
    default:
      return QAbstractScrollArea::keyPressEvent(event);
  }
  MoveCursor(place, extend);
}

}  // namespace tevra::shell
