#pragma once
// The report window's text view: the report's lines, drawn only as they come into sight, so that a
// report of a million lines shows at once (a QPlainTextEdit lays every line out first, some ten
// seconds for 10^6 lines). Read-only and without wrapping, in one monospaced font: a line's
// characters stand in columns of one width. The mouse and Shift with the keys select, Ctrl+A and
// Ctrl+C select all and copy, the other keys move through the text as in a text view.
#include <QAbstractScrollArea>
#include <QString>
#include <string>
#include <vector>

#include "analysis/ReportText.h"

namespace tevra::shell {

class TReportView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TReportView(QWidget* parent = nullptr);

  // The lines shown; the view reads them whenever it draws, so they must outlive it. Refresh()
  // after they changed: the view goes back to the top, nothing selected.
  void SetLines(const TReportText* lines);
  void Refresh();

  // The text as one string, lines separated by "\n".
  QString toPlainText() const;
  bool isReadOnly() const { return true; }
  bool hasSelection() const { return anchor_ != cursor_; }
  QString selectedText() const;
  void selectAll();
  // Puts the selected text on the clipboard.
  void copy() const;

  // The last line that holds `text`, -1 when none does.
  long FindLast(const QString& text) const;
  // Shows `line` at the top (as far as the text reaches), scrolled to the lines' start, with the
  // cursor at its start.
  void ScrollToLine(long line);

  long LineCount() const;
  // The first line in sight, from 0.
  long FirstVisibleLine() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // A place in the text: line and column, both from 0; the column counts characters.
  struct TPlace {
    long line = 0;
    long column = 0;
    bool operator==(const TPlace&) const = default;
    auto operator<=>(const TPlace&) const = default;
  };

  QString LineText(long line) const;
  long LineLength(long line) const;
  TPlace PlaceAt(const QPoint& point) const;
  // Moves the cursor (with Shift the selection's end, else both ends) and keeps it in sight.
  void MoveCursor(TPlace place, bool extend);
  void EnsureVisible(TPlace place);
  void UpdateScrollBars();
  int LineHeight() const;
  int CharWidth() const;
  int VisibleLines() const;

  const TReportText* lines_ = nullptr;
  long scanned_ = 0;   // lines measured for the widest one
  long maxChars_ = 0;  // characters of the widest line
  TPlace anchor_, cursor_;
  bool selecting_ = false;
};

}  // namespace tevra::shell
