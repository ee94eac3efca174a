#pragma once
// The main window: three group boxes of buttons, five menus, the recent-files list, and the state
// of the program (data set, results, flags) that its commands drive. Every button runs its menu
// item's handler; UpdateCommandState enables each command from the flags.
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <memory>

#include "export/XLSfile.h"
#include "import/DataImport.h"
#include "session/MainState.h"
#include "session/OpenData.h"

class QAction;
class QFileDialog;
class QFontMetrics;
class QGroupBox;
class QLabel;
class QMessageBox;
class QMenu;
class QPushButton;

namespace tevra::shell {

// The counts of the "Input" box ("4 objects, 2 descriptors") as they fit `room` pixels: whole, on
// two lines after the comma when `lineBelowFree`, else shortened at the end.
QString FitInputCounts(const QString& counts, const QFontMetrics& metrics, int room,
                       bool lineBelowFree);

class TAboutBox;
class TComparisonRunner;
class TAnalysisRunner;
class TOpenRunner;
class TImportChoices;
class TQtUserInterface;
class TRecentFiles;
class TReportForm;

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  // `recentFilesIni`: the recent-files list's settings file ("" keeps the list in memory only).
  explicit TMainForm(const QString& recentFilesIni, QWidget* parent = nullptr);
  ~TMainForm() override;

  TMainState& State() { return state_; }
  TRecentFiles& RecentFiles() { return *RecentFiles_; }
  // The last import choices of the imported files on the recent-files list.
  TImportChoices& ImportChoices() { return *ImportChoices_; }
  TReportForm* ReportForm() const { return ReportForm_; }
  TAboutBox* AboutBox() const { return AboutBox_; }
  QFileDialog* OpenDialog() const { return OpenDialog_; }
  QFileDialog* SaveDialog() const { return SaveDialog_; }
  // True while the randomizations of a comparison run.
  bool Busy() const;
  // The randomization job's runner (its progress dialog), for tests.
  TComparisonRunner& ComparisonRunner() { return *runner_; }
  TAnalysisRunner& AnalysisRunner() { return *analysis_; }
  TOpenRunner& OpenRunner() { return *opener_; }

  // Opens a file given on the command line, as a dropped file is opened (a text table or a
  // statistics program's file through the import dialog).
  void OpenFileAtStart(const QString& path);

 signals:
  // The window has closed for good (the program ends).
  void Closed();

 public slots:
  void UpdateCommandState();

  void FileOpenItemClick();
  void FileViewItemClick();
  void SaveScoresItemClick();
  void SaveTSquaredItemClick();
  void SaveLambdaItemClick();
  void SavePosteriorsItemClick();
  // Classifies a file of new cases by the current function (ClassifyCommands.cpp): the list goes
  // into the report, which is shown; File > Save > "Classified cases..." writes it.
  void ClassifyNewCasesItemClick();
  void SaveClassifiedItemClick();
  void PlotRocItemClick();
  void PlotQQItemClick();
  void FileExitItemClick();
  void RunTestItemClick();
  void RunAnalysisItemClick();
  void OptionsClearFilesListItemClick();
  // Turns the further results on or off and stores the choice in the program's settings file.
  void OptionsFurtherItemClick();
  // The priors dialog; OK stores the choice.
  void OptionsPriorsItemClick();
  void PlotTSquaredItemClick();
  void PlotLambdaItemClick();
  void PlotScoresItemClick();
  void HelpIndexItemClick();
  void HelpSearchItemClick();
  void HelpAboutItemClick();
  void RecentFilesMRUItemClick(const QString& fileName);
  // Files dropped from the desktop: exactly one local file is opened.
  void DroppedFiles(const QStringList& paths);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateMenus();
  void CreateControls();
  QPushButton* MakeButton(const QString& name, const QString& caption, const QString& hint,
                          const QRect& geometry, void (TMainForm::*handler)());
  QAction* MakeItem(QMenu* menu, const QString& name, const QString& caption,
                    void (TMainForm::*handler)());

  // The opening sequence around OpenDataFile; true on success. `addToList`: a success puts the
  // path at the top of the recent-files list. A text table or a statistics program's file is
  // loaded and shown in the import dialog first; a cancel there changes nothing.
  bool OpenData(const QString& path, bool addToList);
  // Loads the file at `path` (absolute), asks for the import choices and builds the data set
  // into `file`; false when the file cannot be read (its message and "File error" shown) or the
  // user cancels. Large files are read and built on the open runner's thread.
  bool ChooseImport(const QString& path, TReadFile& file);
  void SaveSeries(int which);
  void ShowChart(int kind);
  static constexpr int kRocChart = 100;  // ShowChart's kind of the ROC curve
  static constexpr int kQQChart = 101;   // and of the chi-square Q-Q chart
  void ComparisonFinished(bool completed);
  void AnalysisFinished();
  void StoreRecentFiles();
  // Stores state_.Further in the settings file; a failure is shown and the choice stays for this
  // run.
  void StoreFurtherOptions();
  void SetProgressCaption(const QString& text);
  // The "Input" box: the current file's name and counts, beside and under "&Data...", each in
  // the width the box has; once no data set is loaded any more, "No data loaded".
  void ShowFileName(const QString& absolutePath);
  void ShowNoData();

  TMainState state_;
  std::unique_ptr<TQtUserInterface> ui_;
  std::unique_ptr<TComparisonRunner> runner_;
  std::unique_ptr<TAnalysisRunner> analysis_;
  std::unique_ptr<TOpenRunner> opener_;
  std::unique_ptr<TImportChoices> ImportChoices_;
  TXLSfile XLSfile_;
  bool recentFilesStored_ = false;
  bool closeWhenIdle_ = false;
  // The control that had the focus when the randomization job started: disabling it while the
  // job runs moves the focus on (to "&Close", say), and the end of the job gives it back.
  QPointer<QWidget> focusBeforeJob_;
  // The "Stop it and exit?" question while it is on screen: the end of the job withdraws it.
  QPointer<QMessageBox> exitQuestion_;

  TRecentFiles* RecentFiles_ = nullptr;
  TReportForm* ReportForm_ = nullptr;
  TAboutBox* AboutBox_ = nullptr;
  QFileDialog* OpenDialog_ = nullptr;
  QFileDialog* SaveDialog_ = nullptr;
  // The program's settings file (the Open dialog's last folder, the further results' options) and
  // the folder that the Open dialog showed at start, stored again only when it has changed.
  QString settingsFile_;
  QString openFolderAtStart_;

  QMenu* FileMenu_ = nullptr;
  QMenu* SaveMenu_ = nullptr;
  QAction* FileOpenItem_ = nullptr;
  QAction* FileViewItem_ = nullptr;
  QAction* SaveScoresItem_ = nullptr;
  QAction* SaveTSquaredItem_ = nullptr;
  QAction* SaveLambdaItem_ = nullptr;
  QAction* SavePosteriorsItem_ = nullptr;
  QAction* SaveClassifiedItem_ = nullptr;
  QAction* ClassifyItem_ = nullptr;
  QAction* PlotRocItem_ = nullptr;
  QAction* PlotQQItem_ = nullptr;
  QFileDialog* ClassifyDialog_ = nullptr;    // made at the first use
  QFileDialog* ClassifiedDialog_ = nullptr;  // likewise
  QAction* FileExitItem_ = nullptr;
  QAction* RunTestItem_ = nullptr;
  QAction* RunAnalysisItem_ = nullptr;
  QAction* OptionsClearFilesListItem_ = nullptr;
  QAction* OptionsFurtherItem_ = nullptr;
  QAction* OptionsPriorsItem_ = nullptr;
  QAction* PlotTSquaredItem_ = nullptr;
  QAction* PlotLambdaItem_ = nullptr;
  QAction* PlotScoresItem_ = nullptr;
  QAction* HelpIndexItem_ = nullptr;
  QAction* HelpSearchItem_ = nullptr;
  QAction* HelpAboutItem_ = nullptr;

  QGroupBox* InputFrame_ = nullptr;
  QGroupBox* DisplayFrame_ = nullptr;
  QGroupBox* ComputeFrame_ = nullptr;
  QLabel* LblName_ = nullptr;
  QLabel* LblInfo_ = nullptr;
  QPushButton* OpenBtn_ = nullptr;
  QPushButton* TestBtn_ = nullptr;
  QPushButton* FunctionBtn_ = nullptr;
  QPushButton* LambdaBtn_ = nullptr;
  QPushButton* TSquaredBtn_ = nullptr;
  QPushButton* ScoresBtn_ = nullptr;
  QPushButton* CloseBtn_ = nullptr;
};

}  // namespace tevra::shell
