// The report's text view on a long report: every line reachable, the widest line scrollable into
// sight, selections by keyboard and mouse copied as the text they cover, and a report that grows
// or is cleared shown as it now is.
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <string>
#include <vector>

#include "TestRegistry.h"
#include "shell/ReportView.h"

namespace tevra::shell::test {

class ReportViewTest : public QObject {
  Q_OBJECT

 private slots:
  void longReportScrollsAndCopies() {
    TReportText lines;
    for (int i = 0; i < 300000; ++i)
      lines.AddLine(i == 1000 ? std::string(500, 'w') + "|"
                    : i == 2  ? std::string("M\xc3\xbcller =  2")  // characters, not bytes, make
                                                                   // the columns
                             : "OBJ" + std::to_string(i + 1) + "  =  1.5");
    TReportView view;
    view.resize(300, 200);
    view.SetLines(&lines);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.LineCount(), 300000L);
    QCOMPARE(view.FirstVisibleLine(), 0L);
    // The widest line decides how far the view scrolls sideways.
    QVERIFY(view.horizontalScrollBar()->maximum() >
            400 * view.fontMetrics().horizontalAdvance('w'));

    // Ctrl+End goes to the last line; Shift+Up and Shift+Home select the two lines before.
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(view.FirstVisibleLine() > 299000);
    QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Home, Qt::ShiftModifier);
    QCOMPARE(view.selectedText(), QString("OBJ299999  =  1.5\nOBJ300000  =  1.5"));
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString("OBJ299999  =  1.5\nOBJ300000  =  1.5"));

    // A drag from the start of the text over two lines and three characters.
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(view.FirstVisibleLine(), 0L);
    QVERIFY(!view.hasSelection());
    const int h = view.fontMetrics().lineSpacing(), w = view.fontMetrics().horizontalAdvance('W');
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(2, h / 2));
    QMouseEvent move(QEvent::MouseMove, QPointF(4 + 3 * w, 2 * h + h / 2),
                     view.viewport()->mapToGlobal(QPointF(4 + 3 * w, 2 * h + h / 2)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(4 + 3 * w, 2 * h + h / 2));
    QCOMPARE(view.selectedText(), QString("OBJ1  =  1.5\nOBJ2  =  1.5\nM\u00fcl"));

    // A line found from the end is brought to the top, the view at the lines' start.
    QCOMPARE(view.FindLast("OBJ2500 "), 2499L);
    QCOMPARE(view.FindLast("no such text"), -1L);
    view.horizontalScrollBar()->setValue(50);
    view.ScrollToLine(view.FindLast("OBJ250000 "));
    QCOMPARE(view.FirstVisibleLine(), 249999L);
    QCOMPARE(view.horizontalScrollBar()->value(), 0);

    view.selectAll();
    QCOMPARE(view.selectedText(), view.toPlainText());
    QCOMPARE(view.toPlainText().count('\n'), 299999);

    // Cleared and written again: the view shows the new lines from the top, nothing selected.
    lines.Clear();
    lines.AddLine("a");
    lines.AddLine("bb");
    view.Refresh();
    QCOMPARE(view.toPlainText(), QString("a\nbb"));
    QVERIFY(!view.hasSelection());
    QCOMPARE(view.horizontalScrollBar()->maximum(), 0);
  }
};

TEVRA_SHELL_TEST(ReportViewTest);

}  // namespace tevra::shell::test

#include "ReportViewTest.moc"
