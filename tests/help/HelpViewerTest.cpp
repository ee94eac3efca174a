// The help window: placeholder until the help collection is built.
#include <QTest>

#include "shell/HelpViewer.h"

class HelpViewerTest : public QObject {
  Q_OBJECT
 private slots:
  void nothingWithoutHelpFiles() {
    QVERIFY(!tevra::shell::HelpAvailable());
    tevra::shell::ShowHelpContents(nullptr);
    tevra::shell::ShowHelpIndex(nullptr);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
  }
};

QTEST_MAIN(HelpViewerTest)
#include "HelpViewerTest.moc"
