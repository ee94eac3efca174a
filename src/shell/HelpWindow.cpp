/*
 * Builds the help window around one help engine, which supplies the contents tree, the index, the
 * search and the data of the pages. A choice in any of the three tabs ends in ShowPage, which
 * hands the address to the browser; the browser then fetches the page from the engine or passes a
 * foreign address to the desktop. The engine has to be set up first, because the browser and the
 * tabs are made from it.
 */
#include "shell/HelpWindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "shell/Icons.h"

namespace tevra::shell {

THelpBrowser::THelpBrowser(QHelpEngine* engine, QWidget* parent)
    : QTextBrowser(parent), engine_(engine) {
  // With these two settings a clicked link goes through setSource, and so through doSetSource
  // below, instead of QTextBrowser opening outside addresses itself.
  setObjectName("HelpBrowser");
  setOpenLinks(true);
  setOpenExternalLinks(false);
}

// Pages and the pictures and style sheets they name by qthelp addresses come out of the help
// collection, not from disk.
QVariant THelpBrowser::loadResource(int type, const QUrl& name) {
  if (name.scheme() == "qthelp") return engine_->fileData(name);
  return QTextBrowser::loadResource(type, name);
}

void THelpBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type) {
  // Only the help's own pages are shown here; web and mail addresses open on the desktop.
  if (name.scheme() != "qthelp" && !name.isRelative() && name.scheme() != "file") {
    // Returning without the base call leaves the current page and the history as they were. A
    // mailto: link ends here, while a relative "page.html" goes on to the base class.
    QDesktopServices::openUrl(name);
    return;
  }
  QTextBrowser::doSetSource(name, type);
}

THelpWindow::THelpWindow(const QString& collectionFile, QWidget* parent) : QMainWindow(parent) {
  setObjectName("HelpWindow");
  setWindowTitle("TEVRA Help");
  setWindowIcon(CommandIcon("help"));
  // A window of its own: closing the main window must still end the program.
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(900, 620);

  engine_ = new QHelpEngine(collectionFile, this);
  // Lets the engine write to the collection file. This and the filter setting come before
  // setupData, which opens the collection.
  engine_->setReadOnly(false);
  engine_->setUsesFilterEngine(true);
  // A collection that opens but registers no documentation counts as invalid too, since HomePage
  // would have no page to name.
  valid_ = engine_->setupData() && !engine_->registeredDocumentations().isEmpty();

  browser_ = new THelpBrowser(engine_, this);

  auto* contents = engine_->contentWidget();
  contents->setObjectName("HelpContents");
  contents->setHeaderHidden(true);
  connect(contents, &QHelpContentWidget::linkActivated, this, &THelpWindow::ShowPage);
  // The chapters show at once; their sections open on demand.
  connect(engine_->contentModel(), &QHelpContentModel::contentsCreated, contents,
          [contents] { contents->expandToDepth(0); });

  // The index: a look-up field above the keyword list, as in a printed book's index.
  indexPage_ = new QWidget(this);
  auto* indexLayout = new QVBoxLayout(indexPage_);
  indexLayout->setContentsMargins(4, 4, 4, 4);
  auto* lookUpLabel = new QLabel("&Look for:", indexPage_);
  indexLookUp_ = new QLineEdit(indexPage_);
  indexLookUp_->setObjectName("HelpIndexLookUp");
  indexLookUp_->setClearButtonEnabled(true);
  lookUpLabel->setBuddy(indexLookUp_);
  auto* index = engine_->indexWidget();
  index->setObjectName("HelpIndex");
  indexLayout->addWidget(lookUpLabel);
  indexLayout->addWidget(indexLookUp_);
  indexLayout->addWidget(index);
  connect(indexLookUp_, &QLineEdit::textChanged, index,
          [index](const QString& text) { index->filterIndices(text); });
  // Enter in the look-up field opens the list's current entry, so the user need not move to the
  // list.
  connect(indexLookUp_, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
  connect(index, &QHelpIndexWidget::documentActivated, this,
          [this](const QHelpLink& document, const QString&) { ShowPage(document.url); });
  // A keyword with several pages is reported by this signal instead; the first page is shown
  // without asking.
  connect(index, &QHelpIndexWidget::documentsActivated, this,
          [this](const QList<QHelpLink>& documents, const QString&) {
            if (!documents.isEmpty()) ShowPage(documents.first().url);
          });

  // The full-text search.
  auto* search = engine_->searchEngine();
  searchPage_ = new QWidget(this);
  auto* searchLayout = new QVBoxLayout(searchPage_);
  searchLayout->setContentsMargins(4, 4, 4, 4);
  searchLayout->addWidget(search->queryWidget());
  searchLayout->addWidget(search->resultWidget(), 1);
  search->queryWidget()->setObjectName("HelpSearchQuery");
  search->resultWidget()->setObjectName("HelpSearchResults");
  connect(search->queryWidget(), &QHelpSearchQueryWidget::search, search,
          [search] { search->search(search->queryWidget()->searchInput()); });
  connect(search->resultWidget(), &QHelpSearchResultWidget::requestShowLink, this,
          &THelpWindow::ShowPage);
  // The indexing is only scheduled here and starts from the event loop, so the constructor does
  // not wait for it.
  search->scheduleIndexDocumentation();

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("HelpTabs");
  // ShowContents selects this tab by position 0, so it must stay first; the other two are selected
  // by their widgets.
  tabs_->addTab(contents, "&Contents");
  tabs_->addTab(indexPage_, "&Index");
  tabs_->addTab(searchPage_, "&Search");

  auto* splitter = new QSplitter(this);
  splitter->addWidget(tabs_);
  splitter->addWidget(browser_);
  // Extra width goes to the page, not the tabs. The sizes below add up to the window's initial
  // width: 260 + 640 = 900.
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({260, 640});
  setCentralWidget(splitter);

  auto* toolBar = addToolBar("Navigation");
  toolBar->setObjectName("HelpToolBar");
  toolBar->setMovable(false);
  auto* back =
      toolBar->addAction(CommandIcon("return"), "&Back", browser_, &QTextBrowser::backward);
  back->setShortcut(QKeySequence::Back);
  // There is no history yet; the browser's signal enables the button once there is a page to go
  // back to.
  back->setEnabled(false);
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
  auto* forward =
      toolBar->addAction(CommandIcon("forward"), "&Forward", browser_, &QTextBrowser::forward);
  forward->setShortcut(QKeySequence::Forward);
  forward->setEnabled(false);
  connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
  auto* home =
      toolBar->addAction(CommandIcon("home"), "&Home", this, [this] { ShowPage(HomePage()); });
  home->setShortcut(QKeySequence("Alt+Home"));
  toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

  // Esc and Ctrl+W close the window, as they close a document's window.
  auto* closeAction = new QAction("Close", this);
  closeAction->setObjectName("HelpCloseAction");
  closeAction->setShortcuts(
      {QKeySequence(Qt::Key_Escape), QKeySequence::Close, QKeySequence(Qt::CTRL | Qt::Key_W)});
  closeAction->setShortcutContext(Qt::WindowShortcut);
  connect(closeAction, &QAction::triggered, this, &QWidget::close);
  // The action is in no menu or tool bar, so it must be added to the window itself for its
  // shortcuts to work.
  addAction(closeAction);
}

// A minimized window is restored first, because show() alone would leave it minimized.
void THelpWindow::BringUp() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

// An invalid address, such as an empty one, leaves the current page in place.
void THelpWindow::ShowPage(const QUrl& url) {
  if (url.isValid()) browser_->setSource(url);
}

// Takes the first registered documentation and expects its pages under the virtual folder "doc".
// With none registered, value(0) gives an empty text instead of failing.
QUrl THelpWindow::HomePage() const {
  return QUrl(
      QString("qthelp://%1/doc/index.html").arg(engine_->registeredDocumentations().value(0)));
}

// The first page is loaded only when the browser is still empty, so a reader who comes back finds
// the page last read. The focus is set after BringUp, once the window is shown and activated.
void THelpWindow::ShowContents() {
  tabs_->setCurrentIndex(0);
  if (browser_->source().isEmpty()) ShowPage(HomePage());
  BringUp();
  engine_->contentWidget()->setFocus();
}

void THelpWindow::ShowIndex() {
  tabs_->setCurrentWidget(indexPage_);
  if (browser_->source().isEmpty()) ShowPage(HomePage());
  BringUp();
  indexLookUp_->setFocus();
  // With the old text selected, typing replaces the previous look-up.
  indexLookUp_->selectAll();
}

void THelpWindow::ShowSearch(const QString& words) {
  tabs_->setCurrentWidget(searchPage_);
  if (browser_->source().isEmpty()) ShowPage(HomePage());
  BringUp();
  auto* search = engine_->searchEngine();
  // This only fills in the query field; the search itself is started by the next call, as the
  // field's own signal would do.
  search->queryWidget()->setSearchInput(words);
  search->search(words);
}

}  // namespace tevra::shell
