// The help window: the help collection's table of contents, index and full-text search beside
// the page being read.
#pragma once

#include <QMainWindow>
#include <QTextBrowser>

class QHelpEngine;
class QLineEdit;
class QTabWidget;

namespace tevra::shell {

// Shows the pages of a help collection (qthelp: addresses); other addresses go to the desktop.
class THelpBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  THelpBrowser(QHelpEngine* engine, QWidget* parent = nullptr);
  QVariant loadResource(int type, const QUrl& name) override;
  void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

 private:
  QHelpEngine* engine_;
};

class THelpWindow : public QMainWindow {
  Q_OBJECT
 public:
  // Opens the collection; check IsValid() before showing the window.
  explicit THelpWindow(const QString& collectionFile, QWidget* parent = nullptr);

  bool IsValid() const { return valid_; }
  QHelpEngine* Engine() const { return engine_; }
  THelpBrowser* Browser() const { return browser_; }

  // Brings the window up on its table of contents (and the first page when none is shown yet).
  void ShowContents();
  // Brings the window up on its index, the cursor in the index's look-up field.
  void ShowIndex();
  // Brings the window up on its full-text search and runs a search for the words given.
  void ShowSearch(const QString& words);
  void ShowPage(const QUrl& url);
  // The help's first page.
  QUrl HomePage() const;

 private:
  void BringUp();

  QHelpEngine* engine_ = nullptr;
  THelpBrowser* browser_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QLineEdit* indexLookUp_ = nullptr;
  QWidget* indexPage_ = nullptr;
  QWidget* searchPage_ = nullptr;
  bool valid_ = false;
};

}  // namespace tevra::shell
