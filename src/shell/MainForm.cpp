#include "shell/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include "shell/AboutBox.h"
#include "shell/AnalysisRunner.h"
#include "shell/ComparisonRunner.h"
#include "shell/DialogFolders.h"
#include "shell/FurtherSettings.h"
#include "shell/HelpViewer.h"
#include "shell/Icons.h"
#include "shell/ImportChoices.h"
#include "shell/MessageBoxes.h"
#include "shell/NativePath.h"
#include "shell/OpenRunner.h"
#include "shell/QtUserInterface.h"
#include "shell/RecentFiles.h"
#include "shell/ReportForm.h"
#include "shell/ShellTexts.h"

namespace tevra::shell {

namespace {

// The size is in pixels, not points, because the controls stand at fixed pixel positions: text
// that grew with the screen's resolution could outgrow them.
QFont PixelFont(int pixels) {
  QFont font = QApplication::font();
  font.setPixelSize(pixels);
  return font;
}

// The local files among dropped URLs; empty when any URL is not a local file.
QStringList LocalFiles(const QMimeData* mime) {
  QStringList paths;
  if (!mime || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls()) {
    if (!url.isLocalFile()) return {};
    paths.append(PathOfLocalUrl(url));  // the name's bytes, also when they are not UTF-8
  }
  return paths;
}

}  // namespace

TMainForm::TMainForm(const QString& recentFilesIni, QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(ApplicationTitle());
  setWindowIcon(ProgramIcon());
  // A fixed single border with the system menu and the minimize box only.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFont(PixelFont(13));
  setAcceptDrops(true);

  ui_ =
      std::make_unique<TQtUserInterface>(this, [this](const QString& t) { SetProgressCaption(t); });
  runner_ = std::make_unique<TComparisonRunner>(state_, *ui_, this);
  connect(runner_.get(), &TComparisonRunner::Finished, this,
          [this](CommandResult r) { ComparisonFinished(r == CommandResult::Completed); });
  const auto busyChanged = [this](bool busy) {
    // The job disables the focused button and the focus moves on: it comes back as soon as the
    // job ends, before the summary box, so that the frame of the default button is where it was.
    if (busy) focusBeforeJob_ = focusWidget();
    // The question whether to stop the job is moot once it has ended.
    if (!busy && exitQuestion_) exitQuestion_->done(QMessageBox::No);
    UpdateCommandState();
    if (!busy && focusBeforeJob_ && focusBeforeJob_->isEnabled()) {
      focusBeforeJob_->setFocus(Qt::OtherFocusReason);
      UpdateCommandState();
    }
  };
  connect(runner_.get(), &TComparisonRunner::BusyChanged, this, busyChanged);
  analysis_ = std::make_unique<TAnalysisRunner>(state_, *ui_, this);
  connect(analysis_.get(), &TAnalysisRunner::BusyChanged, this, busyChanged);
  connect(analysis_.get(), &TAnalysisRunner::Finished, this, [this] { AnalysisFinished(); });
  opener_ = std::make_unique<TOpenRunner>(*ui_, this);
  connect(opener_.get(), &TOpenRunner::BusyChanged, this, busyChanged);

  CreateMenus();
  CreateControls();

  OpenDialog_ = NewFileDialog(this, QStringLiteral("Open"), QStringLiteral("OpenDialog"),
                              QFileDialog::AcceptOpen);
  const QString allReadable = QStringLiteral(
      "All readable files (*.nts *.csv *.tsv *.tab *.xlsx *.ods *.sav *.zsav *.dta "
      "*.sas7bdat)");
  OpenDialog_->setNameFilters(
      {QStringLiteral("Data files (*.nts)"), allReadable,
       QStringLiteral("Text tables (*.csv *.tsv *.tab)"),
       QStringLiteral("Workbooks (*.xlsx *.ods)"), QStringLiteral("SPSS files (*.sav *.zsav)"),
       QStringLiteral("Stata files (*.dta)"), QStringLiteral("SAS files (*.sas7bdat)"),
       QStringLiteral("All files (*.*)")});
  OpenDialog_->setDefaultSuffix(QStringLiteral("nts"));
  // A folder of text tables must not look empty.
  OpenDialog_->selectNameFilter(allReadable);
  settingsFile_ = ProgramSettingsFile(recentFilesIni);
  if (const QString folder = LoadOpenFolder(settingsFile_); !folder.isEmpty())
    OpenDialog_->setDirectory(folder);
  openFolderAtStart_ = OpenDialog_->directory().absolutePath();
  state_.Further = LoadFurtherOptions(settingsFile_);
  OptionsFurtherItem_->setChecked(state_.Further.Enabled);

  SaveDialog_ = NewFileDialog(this, QStringLiteral("Save As"), QStringLiteral("SaveDialog"),
                              QFileDialog::AcceptSave);
  SaveDialog_->setNameFilters(
      {QStringLiteral("System Data File (*.sdf)"), QStringLiteral("Comma Separated Values (*.csv)"),
       QStringLiteral("Microsoft Excel 5.0 (*.xls)"), QStringLiteral("Excel workbook (*.xlsx)")});
  SaveDialog_->setDefaultSuffix(QStringLiteral("sdf"));
  // A name typed without an extension gets the chosen type's.
  connect(SaveDialog_, &QFileDialog::filterSelected, SaveDialog_,
          [this](const QString& filter) { SaveDialog_->setDefaultSuffix(FilterSuffix(filter)); });

  RecentFiles_ = new TRecentFiles(FileMenu_, recentFilesIni, this);
  connect(RecentFiles_, &TRecentFiles::ItemClicked, this,
          [this](const QString& path) { RunCommand([&] { RecentFilesMRUItemClick(path); }); });
  // The import choices live beside the recent-files list, in a file of their own.
  ImportChoices_ = std::make_unique<TImportChoices>(
      recentFilesIni.isEmpty()
          ? QString()
          : QFileInfo(recentFilesIni).dir().filePath(QStringLiteral("IMPORTS.INI")));
  try {
    RecentFiles_->Load();
    ImportChoices_->Load();
  } catch (const std::exception& e) {
    // An unreadable settings file reads as empty; nothing to show.
  }

  // The client area is 427 x 254 below the menu bar; the window cannot be resized.
  setFixedSize(427, 254 + menuBar()->sizeHint().height());
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  AboutBox_ = new TAboutBox(this);
  ReportForm_ = new TReportForm(state_.Report, *ui_, this);
  ReportForm_->SetDataFileSource([this] { return QString::fromStdString(state_.FileName); });
  ReportForm_->SetStateSource([this] { return &state_; });

  connect(qApp, &QApplication::focusChanged, this, &TMainForm::UpdateCommandState);
  // The list is stored however the program ends, also when the window never saw a close.
  connect(qApp, &QCoreApplication::aboutToQuit, this, &TMainForm::StoreRecentFiles);
  UpdateCommandState();
  OpenBtn_->setFocus(Qt::OtherFocusReason);
}

TMainForm::~TMainForm() {
  // The focus-change handler goes first: the children are destroyed after this body, and their
  // focus changes must not reach a half-destroyed window.
  disconnect(qApp, nullptr, this, nullptr);
}

// Makes a menu item whose command runs inside RunCommand, as the buttons' commands do. The menu
// owns the item, and `handler` is captured by value, so the connection needs nothing from the
// caller later.
QAction* TMainForm::MakeItem(QMenu* menu, const QString& name, const QString& caption,
                             void (TMainForm::*handler)()) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  connect(action, &QAction::triggered, this,
          [this, handler] { RunCommand([&] { (this->*handler)(); }); });
  return action;
}

void TMainForm::CreateMenus() {
  FileMenu_ = menuBar()->addMenu(QStringLiteral("&File"));
  FileMenu_->setObjectName(QStringLiteral("FileMenu"));
  FileOpenItem_ = MakeItem(FileMenu_, QStringLiteral("FileOpenItem"),
                           QStringLiteral("&Open Data..."), &TMainForm::FileOpenItemClick);
  FileOpenItem_->setIcon(CommandIcon(QStringLiteral("open")));
  FileOpenItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  FileViewItem_ = MakeItem(FileMenu_, QStringLiteral("FileViewItem"),
                           QStringLiteral("&View Report..."), &TMainForm::FileViewItemClick);
  FileMenu_->addSeparator();
  SaveMenu_ = FileMenu_->addMenu(CommandIcon(QStringLiteral("save")), QStringLiteral("&Save"));
  SaveMenu_->setObjectName(QStringLiteral("SaveMenu"));
  SaveScoresItem_ =
      MakeItem(SaveMenu_, QStringLiteral("SaveScoresItem"),
               QStringLiteral("&Discriminant Scores..."), &TMainForm::SaveScoresItemClick);
  SaveTSquaredItem_ =
      MakeItem(SaveMenu_, QStringLiteral("SaveTSquaredItem"),
               QStringLiteral("&Hotteling's T-Squared..."), &TMainForm::SaveTSquaredItemClick);
  SaveLambdaItem_ = MakeItem(SaveMenu_, QStringLiteral("SaveLambdaItem"),
                             QStringLiteral("&Wilks' Lambda..."), &TMainForm::SaveLambdaItemClick);
  SavePosteriorsItem_ =
      MakeItem(SaveMenu_, QStringLiteral("SavePosteriorsItem"),
               QStringLiteral("&Posterior probabilities..."), &TMainForm::SavePosteriorsItemClick);
  SaveClassifiedItem_ =
      MakeItem(SaveMenu_, QStringLiteral("SaveClassifiedItem"),
               QStringLiteral("Classified &cases..."), &TMainForm::SaveClassifiedItemClick);
  FileMenu_->addSeparator();
  FileExitItem_ = MakeItem(FileMenu_, QStringLiteral("FileExitItem"), QStringLiteral("E&xit"),
                           &TMainForm::FileExitItemClick);
  FileExitItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  QMenu* computeMenu = menuBar()->addMenu(QStringLiteral("&Compute"));
  computeMenu->setObjectName(QStringLiteral("ComputeMenu"));
  RunTestItem_ =
      MakeItem(computeMenu, QStringLiteral("RunTestItem"),
               QStringLiteral("Multivariate &Comparisons..."), &TMainForm::RunTestItemClick);
  RunAnalysisItem_ =
      MakeItem(computeMenu, QStringLiteral("RunAnalysisItem"),
               QStringLiteral("Discriminant &Analysis"), &TMainForm::RunAnalysisItemClick);
  ClassifyItem_ =
      MakeItem(computeMenu, QStringLiteral("ClassifyItem"),
               QStringLiteral("Classify &New Cases..."), &TMainForm::ClassifyNewCasesItemClick);

  QMenu* optionsMenu = menuBar()->addMenu(QStringLiteral("&Options"));
  optionsMenu->setObjectName(QStringLiteral("OptionsMenu"));
  OptionsClearFilesListItem_ =
      MakeItem(optionsMenu, QStringLiteral("OptionsClearFilesListItem"),
               QStringLiteral("&Clear MRU Files List"), &TMainForm::OptionsClearFilesListItemClick);
  optionsMenu->addSeparator();
  OptionsFurtherItem_ =
      MakeItem(optionsMenu, QStringLiteral("OptionsFurtherItem"),
               QStringLiteral("&Further Results"), &TMainForm::OptionsFurtherItemClick);
  OptionsFurtherItem_->setCheckable(true);
  OptionsPriorsItem_ = MakeItem(optionsMenu, QStringLiteral("OptionsPriorsItem"),
                                QStringLiteral("&Priors..."), &TMainForm::OptionsPriorsItemClick);

  QMenu* displayMenu = menuBar()->addMenu(QStringLiteral("&Display"));
  displayMenu->setObjectName(QStringLiteral("DisplayMenu"));
  PlotTSquaredItem_ =
      MakeItem(displayMenu, QStringLiteral("PlotTSquaredItem"),
               QStringLiteral("&Hotteling's T-Squared"), &TMainForm::PlotTSquaredItemClick);
  PlotLambdaItem_ = MakeItem(displayMenu, QStringLiteral("PlotLambdaItem"),
                             QStringLiteral("&Wilks' Lambda"), &TMainForm::PlotLambdaItemClick);
  PlotScoresItem_ =
      MakeItem(displayMenu, QStringLiteral("PlotScoresItem"),
               QStringLiteral("Discriminant &Scores"), &TMainForm::PlotScoresItemClick);
  PlotRocItem_ = MakeItem(displayMenu, QStringLiteral("PlotRocItem"), QStringLiteral("&ROC Curve"),
                          &TMainForm::PlotRocItemClick);
  PlotQQItem_ = MakeItem(displayMenu, QStringLiteral("PlotQQItem"),
                         QStringLiteral("Chi-Square &Q-Q Chart"), &TMainForm::PlotQQItemClick);

  QMenu* helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
  helpMenu->setObjectName(QStringLiteral("HelpMenu"));
  HelpIndexItem_ = MakeItem(helpMenu, QStringLiteral("HelpIndexItem"), QStringLiteral("&Contents"),
                            &TMainForm::HelpIndexItemClick);
  HelpIndexItem_->setShortcut(QKeySequence(Qt::Key_F1));
  HelpSearchItem_ = MakeItem(helpMenu, QStringLiteral("HelpSearchItem"),
                             QStringLiteral("Search &Topic..."), &TMainForm::HelpSearchItemClick);
  helpMenu->addSeparator();
  HelpAboutItem_ = MakeItem(helpMenu, QStringLiteral("HelpAboutItem"), QStringLiteral("&About..."),
                            &TMainForm::HelpAboutItemClick);
}

// The button is a child of the central widget, which CreateControls must have set before, and
// `geometry` is counted from that widget's corner. Handlers have the same type as in MakeItem, so
// one method can serve both: FileOpenItemClick stands behind "&Open Data..." and "&Data...".
QPushButton* TMainForm::MakeButton(const QString& name, const QString& caption, const QString& hint,
                                   const QRect& geometry, void (TMainForm::*handler)()) {
  auto* button = new QPushButton(caption, centralWidget());
  button->setObjectName(name);
  button->setToolTip(hint);
  button->setGeometry(geometry);
  // Enter presses the focused button (a main window has no default-button handling of its own).
  button->setAutoDefault(true);
  connect(button, &QPushButton::clicked, this,
          [this, handler] { RunCommand([&] { (this->*handler)(); }); });
  return button;
}

// The buttons lie over the frames but are not their children, so moving a frame leaves its buttons
// behind. TestBtn_ at (18, 150), 85 by 33, ends at (103, 183), inside ComputeFrame_, which reaches
// from (6, 130) to (207, 235). As siblings of the frames, the buttons are raised above them so
// that they get the mouse clicks.
void TMainForm::CreateControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("Client"));
  client->setFixedSize(427, 254);
  setCentralWidget(client);
  const QFont controlFont = PixelFont(13);
  // Black captions, in the active and inactive window only: the disabled commands keep the
  // style's grey, so that a user sees which ones wait.
  QPalette black = client->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    black.setColor(group, QPalette::WindowText, Qt::black);
    black.setColor(group, QPalette::ButtonText, Qt::black);
  }

  auto frame = [&](const QString& name, const QString& title, const QRect& geometry) {
    auto* box = new QGroupBox(title, client);
    box->setObjectName(name);
    box->setGeometry(geometry);
    box->setFont(controlFont);
    box->setPalette(black);
    return box;
  };
  InputFrame_ = frame(QStringLiteral("InputFrame"), QStringLiteral("Input"), {6, 9, 201, 105});
  DisplayFrame_ =
      frame(QStringLiteral("DisplayFrame"), QStringLiteral("Display"), {219, 9, 201, 105});
  ComputeFrame_ =
      frame(QStringLiteral("ComputeFrame"), QStringLiteral("Compute"), {6, 130, 201, 105});

  // The labels, unlike the buttons, are children of the frame and are placed from its corner:
  // (105, 30) is (111, 39) in the client area, just right of OpenBtn_, which ends at 103.
  LblName_ = new QLabel(InputFrame_);
  LblName_->setObjectName(QStringLiteral("LblName"));
  LblName_->move(105, 30);
  LblInfo_ = new QLabel(InputFrame_);
  LblInfo_->setObjectName(QStringLiteral("LblInfo"));
  LblInfo_->move(10, 69);

  OpenBtn_ =
      MakeButton(QStringLiteral("OpenBtn"), QStringLiteral("&Data..."),
                 QStringLiteral("Open data file"), {18, 29, 85, 33}, &TMainForm::FileOpenItemClick);
  OpenBtn_->setIcon(CommandIcon(QStringLiteral("open")));
  OpenBtn_->setDefault(true);
  TestBtn_ = MakeButton(QStringLiteral("TestBtn"), QStringLiteral("T&ests..."),
                        QStringLiteral("Compute multivariate tests"), {18, 150, 85, 33},
                        &TMainForm::RunTestItemClick);
  FunctionBtn_ = MakeButton(QStringLiteral("FunctionBtn"), QStringLiteral("LD&A"),
                            QStringLiteral("Compute linear discriminant functions"),
                            {18, 192, 85, 33}, &TMainForm::RunAnalysisItemClick);
  LambdaBtn_ = MakeButton(QStringLiteral("LambdaBtn"), QStringLiteral("&Lambda"),
                          QStringLiteral("Plot randomized Lambda values"), {230, 29, 85, 33},
                          &TMainForm::PlotLambdaItemClick);
  TSquaredBtn_ = MakeButton(QStringLiteral("TSquaredBtn"), QStringLiteral("&T-Squared"),
                            QStringLiteral("Plot randomized T-Squared values"), {325, 29, 85, 33},
                            &TMainForm::PlotTSquaredItemClick);
  ScoresBtn_ = MakeButton(QStringLiteral("ScoresBtn"), QStringLiteral("DF &Scores"),
                          QStringLiteral("Plot discriminant function scores"), {231, 69, 85, 33},
                          &TMainForm::PlotScoresItemClick);
  CloseBtn_ = MakeButton(QStringLiteral("CloseBtn"), QStringLiteral("&Close"),
                         QStringLiteral("Exit the program"), {323, 202, 89, 33},
                         &TMainForm::FileExitItemClick);
  CloseBtn_->setIcon(CommandIcon(QStringLiteral("close")));
  for (QPushButton* b :
       {OpenBtn_, TestBtn_, FunctionBtn_, LambdaBtn_, TSquaredBtn_, ScoresBtn_, CloseBtn_}) {
    b->setFont(controlFont);
    b->setPalette(black);
    b->raise();
  }
  // Alt+D and Alt+C belong to the "&Display" and "&Compute" menus: the buttons "&Data..." and
  // "&Close" keep their captions but give up the letter, so that Alt+C never ends the program
  // when the user meant a menu. Both buttons stay reachable by Tab and Enter, and their commands
  // by the File menu.
  OpenBtn_->setShortcut(QKeySequence());
  // The ampersand in a caption installs the shortcut when the text is set, so it is cleared after
  // the buttons are made. A later setText with an ampersand would install it again.
  CloseBtn_->setShortcut(QKeySequence());

  // Each call continues from the button where the last one ended, so the pairs must stay in this
  // order. The chain goes from Lambda to DF Scores below it, and only then to T-Squared beside it.
  QWidget::setTabOrder(OpenBtn_, TestBtn_);
  QWidget::setTabOrder(TestBtn_, FunctionBtn_);
  QWidget::setTabOrder(FunctionBtn_, LambdaBtn_);
  QWidget::setTabOrder(LambdaBtn_, ScoresBtn_);
  QWidget::setTabOrder(ScoresBtn_, TSquaredBtn_);
  QWidget::setTabOrder(TSquaredBtn_, CloseBtn_);
}

bool TMainForm::Busy() const {
  return runner_->Busy() || (analysis_ && analysis_->Busy()) || (opener_ && opener_->Busy());
}

void TMainForm::UpdateCommandState() {
  if (!RunTestItem_ || !OpenBtn_) return;
  const bool busy = Busy();
  // While the randomizations run, the busy flag alone decides: every command that reads or
  // replaces the data or the results waits.
  const TCommandState c =
      busy ? TCommandState{}
           : tevra::UpdateCommandState(state_, RecentFiles_ && RecentFiles_->Count() > 0);
  auto set = [](bool enabled, std::initializer_list<QObject*> commands) {
    for (QObject* o : commands) {
      if (auto* a = qobject_cast<QAction*>(o)) a->setEnabled(enabled);
      if (auto* w = qobject_cast<QWidget*>(o)) w->setEnabled(enabled);
    }
  };
  set(c.RunTest, {RunTestItem_, TestBtn_});
  set(c.RunAnalysis, {RunAnalysisItem_, FunctionBtn_});
  set(c.Scores, {SaveScoresItem_, PlotScoresItem_, ScoresBtn_});
  set(c.RandomizedSeries, {SaveTSquaredItem_, SaveLambdaItem_, PlotTSquaredItem_, PlotLambdaItem_,
                           TSquaredBtn_, LambdaBtn_});
  set(c.Posteriors, {SavePosteriorsItem_});
  set(c.ClassifyNewCases, {ClassifyItem_});
  set(c.ClassifiedCases, {SaveClassifiedItem_});
  set(c.Roc, {PlotRocItem_});
  set(c.QQ, {PlotQQItem_});
  set(RecentFiles_ && RecentFiles_->Count() > 0, {OptionsClearFilesListItem_});
  // The options are read when a command starts: they wait while the randomizations run.
  set(!busy, {FileOpenItem_, OpenBtn_, FileViewItem_, OptionsFurtherItem_, OptionsPriorsItem_});
  // The default-button frame follows the focus: the focused button, else "&Data...".
  QPushButton* focused = qobject_cast<QPushButton*>(focusWidget());
  if (!focused || !focused->isEnabled()) focused = OpenBtn_;
  for (QPushButton* b :
       {OpenBtn_, TestBtn_, FunctionBtn_, LambdaBtn_, TSquaredBtn_, ScoresBtn_, CloseBtn_})
    b->setDefault(b == focused);
  if (RecentFiles_) RecentFiles_->SetEnabled(!busy);
  if (!state_.DataLoaded) ShowNoData();
  if (ReportForm_) ReportForm_->SetBusy(busy);
}

void TMainForm::SetProgressCaption(const QString& text) {
  setWindowTitle(text.isEmpty() ? ApplicationTitle() : text);
}

// Gets only the keys that the focused widget has not used; a focused button takes Enter itself.
// animateClick shows the press and raises clicked a moment later, so the command runs after this
// method has returned. While the button is disabled, the key goes on to the base class.
void TMainForm::keyPressEvent(QKeyEvent* event) {
  // Enter with no button focused presses the default button, "&Data...".
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      event->modifiers() == Qt::NoModifier && OpenBtn_->isEnabled()) {
    OpenBtn_->animateClick();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  if (!Busy() && !LocalFiles(event->mimeData()).isEmpty())
    event->acceptProposedAction();
  else
    event->ignore();
}

// Both conditions are tested again, because a run may have started since the drag entered the
// window. The paths are copied into the timer's function, as the event is gone by the time it
// runs. With `this` as its context, the call is dropped if the window is destroyed first.
void TMainForm::dropEvent(QDropEvent* event) {
  const QStringList paths = LocalFiles(event->mimeData());
  if (Busy() || paths.isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // The drop is finished first (the desktop waits for it); the file is opened right after.
  QTimer::singleShot(0, this, [this, paths] { RunCommand([&] { DroppedFiles(paths); }); });
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // A running discriminant analysis is abandoned: nothing of it has changed the state yet.
  if (analysis_->Busy()) analysis_->Cancel();
  // So is a file being read: the open data set stays as it was.
  if (opener_->Busy()) opener_->Cancel();
  if (Busy()) {
    event->ignore();
    RestoreCursor();
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"),
                    QStringLiteral("The randomization test is still running.\nStop it and exit?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    exitQuestion_ = &box;
    const int answer = box.exec();
    exitQuestion_ = nullptr;
    if (answer == QMessageBox::Yes && Busy()) {
      closeWhenIdle_ = true;
      runner_->Cancel();
    }
    return;
  }
  StoreRecentFiles();
  CloseHelp();
  event->accept();
  emit Closed();
}

// Called from closeEvent and on aboutToQuit; the flag lets only the first call through. It is set
// before the work, so a failed store is reported once and not tried again when the program ends.
void TMainForm::StoreRecentFiles() {
  if (recentFilesStored_) return;
  recentFilesStored_ = true;
  bool stored = true;
  // The list and the import choices have a try block each, so a failure with the first does not
  // keep the second from being stored.
  try {
    RecentFiles_->Store();
  } catch (const std::exception& e) {
    stored = false;
    ShowDefaultError(QString::fromStdString(e.what()));
  }
  try {
    ImportChoices_->Store(RecentFiles_->Entries());
  } catch (const std::exception& e) {
    stored = false;
    ShowDefaultError(QString::fromStdString(e.what()));
  }
  // The Open dialog's folder goes to the same folder: after a failure there, one message is enough.
  try {
    if (const QString folder = OpenDialog_->directory().absolutePath();
        stored && folder != openFolderAtStart_)
      StoreOpenFolder(settingsFile_, folder);
  } catch (const std::exception& e) {
    ShowDefaultError(QString::fromStdString(e.what()));
  }
}

}  // namespace tevra::shell
