// The about box: its texts, its one button (default and cancel) and the contact label.
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "shell/AboutBox.h"

using tevra::shell::TAboutBox;

// Receives the URLs that the about box asks the desktop to open.
class MailCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls << url; }
};

class AboutBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void textsAndLayout() {
    TAboutBox box;
    QCOMPARE(box.windowTitle(), QString("About TEVRA"));
    QCOMPARE(box.size(), QSize(298, 213));
    QVERIFY(box.findChild<QLabel*>("ProductName") != nullptr);
    QCOMPARE(box.findChild<QLabel*>("ProductName")->text(), QString("Quandrel"));
    QCOMPARE(box.findChild<QLabel*>("Version")->text(), QString("Version 5.23"));
    QVERIFY(!box.findChild<QLabel*>("Notice")->text().isEmpty());
    QVERIFY(!box.findChild<QLabel*>("Comments")->text().isEmpty());
    QVERIFY(!box.findChild<QLabel*>("ProgramIcon")->pixmap().isNull());
    QCOMPARE(box.OKButton()->text(), QString("O&K"));
    QCOMPARE(box.OKButton()->geometry(), QRect(111, 178, 77, 27));

    // The contact label shows the address the build was given, and nothing without one: the
    // box never shows an address that is not real.
    QCOMPARE(box.EMail()->isVisibleTo(&box), !TAboutBox::ContactAddress().isEmpty());
    const QString address = "someone@tevra.test";
    TAboutBox withAddress(nullptr, address);
    QVERIFY(withAddress.EMail()->isVisibleTo(&withAddress));
    QCOMPARE(withAddress.EMail()->text(), address);
    QCOMPARE(withAddress.EMail()->toolTip(), "Send mail to " + address);
    QCOMPARE(withAddress.EMail()->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(withAddress.EMail()->font().underline());

    // No text is cut off: every one-line label is as wide as its text needs, inside the box.
    for (const char* name : {"Version", "Notice", "EMail"}) {
      const auto* label = withAddress.findChild<QLabel*>(name);
      QVERIFY2(label->width() >= label->sizeHint().width(), name);
      const QRect inBox(label->mapTo(&withAddress, QPoint(0, 0)), label->size());
      QVERIFY2(withAddress.rect().contains(inBox), name);
    }
    if (const QByteArray dir = qgetenv("TEVRA_SNAPSHOT_DIR"); !dir.isEmpty()) {
      box.show();
      QVERIFY(QTest::qWaitForWindowExposed(&box));
      box.grab().save(QString::fromLocal8Bit(dir) + "/about-box.png");
    }
  }

  // Enter and Esc close the box as O&K does; O&K has the focus when it shows.
  void okIsDefaultAndCancel_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("Alt+K") << -1;
  }
  void okIsDefaultAndCancel() {
    QFETCH(int, key);
    TAboutBox box;
    QVERIFY(box.OKButton()->isDefault());
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    QCOMPARE(QApplication::focusWidget(), box.OKButton());
    QSignalSpy finished(&box, &QDialog::finished);
    if (key < 0)
      QTest::keyClick(box.windowHandle(), Qt::Key_K, Qt::AltModifier);
    else
      QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_COMPARE(finished.count(), 1);  // a mnemonic animates the click first
    QVERIFY(!box.isVisible());
  }

  void clickingTheAddressOpensAMail() {
    MailCatcher catcher;
    QDesktopServices::setUrlHandler("mailto", &catcher, "open");
    TAboutBox box(nullptr, "someone@tevra.test");
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::mouseClick(box.EMail(), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("mailto");
    QCOMPARE(catcher.urls.size(), 1);
    QCOMPARE(catcher.urls.first(), QUrl("mailto:someone@tevra.test"));
    QVERIFY(box.isVisible());
  }
};

QTEST_MAIN(AboutBoxTest)
#include "AboutBoxTest.moc"
