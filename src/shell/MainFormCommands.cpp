// The commands of the main window: opening files, the analyses, the report window, the charts,
// saving series, the recent-files list and help.
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "analysis/Comparison.h"
#include "analysis/DiscriminantAnalysis.h"
#include "chart/ChartFillings.h"
#include "data/Counts.h"
#include "data/Sha256.h"
#include "export/SaveSeries.h"
#include "import/SpreadsheetTable.h"
#include "session/OpenData.h"
#include "session/SaveResults.h"
#include "shell/AboutBox.h"
#include "shell/AnalysisRunner.h"
#include "shell/ComparisonRunner.h"
#include "shell/DialogFolders.h"
#include "shell/FurtherSettings.h"
#include "shell/HelpViewer.h"
#include "shell/ImportChoices.h"
#include "shell/ImportDialog.h"
#include "shell/MainForm.h"
#include "shell/MessageBoxes.h"
#include "shell/NativePath.h"
#include "shell/OpenRunner.h"
#include "shell/PriorsDialog.h"
#include "shell/QtUserInterface.h"
#include "shell/RandomizationCountBox.h"
#include "shell/RecentFiles.h"
#include "shell/ReportForm.h"
#include "shell/ShellTexts.h"
#include "stats/Random.h"

namespace tevra::shell {

namespace {
enum SeriesKind { kScores, kTSquared, kLambda, kPosteriors };
// Places of the two labels inside the "Input" box, and the margin they keep from its edges.
constexpr int kNameX = 105, kNameY = 30, kInfoX = 10, kInfoY = 69, kInputMargin = 6;
}  // namespace

bool TMainForm::ChooseImport(const QString& path, TReadFile& file) {
  const TImportOptions* preset = ImportChoices_->Find(path);
  // A workbook's sheets, for the dialog to offer; the sheet chosen last time if it is still there.
  std::vector<std::string> sheets;
  const DataFileKind kind = DataFileKindOf(NativePath(path));
  if (kind == DataFileKind::Xlsx || kind == DataFileKind::Ods) {
    std::string ignored;  // a damaged workbook is refused by the reading below
    SpreadsheetSheetNames(
        NativePath(path),
        kind == DataFileKind::Xlsx ? SpreadsheetFormat::Xlsx : SpreadsheetFormat::Ods, sheets,
        ignored);
  }
  std::string sheet = preset ? preset->Sheet : std::string();
  if (std::find(sheets.begin(), sheets.end(), sheet) == sheets.end()) sheet.clear();
  const bool background = opener_->InBackground(path);
  const QString name = QFileInfo(path).fileName();
  for (;;) {
    // Read once, for the dialog and the data set; shared with a step that may be abandoned.
    auto table = std::make_shared<TImportTable>();
    auto loaded = std::make_shared<TStatus>(TStatus::Cancel());
    const bool ended =
        opener_->Run(QStringLiteral("Reading %1...").arg(name), background,
                     [table, loaded, file = NativePath(path), sheet](UserInterface& ui) {
                       *loaded = LoadImportTable(
                           file, *table, [&ui] { return ui.CancelRequested(); }, sheet);
                     });
    if (!ended || loaded->Cancelled()) return false;  // cancelled: nothing changes
    if (!loaded->Ok()) {
      // Refused as the reader refuses a file: its message, then "File error"; what is open stays.
      ErrorMessage(*ui_, loaded->Message);
      ErrorMessage(*ui_, "File error");
      return false;
    }
    TImportDialog dialog(path, *table, preset && preset->Sheet == sheet ? preset : nullptr, this,
                         sheets, sheet);
    // OK builds the data set once, to try the choice, and keeps it for the opening.
    auto built = std::make_shared<TReadFile>();
    dialog.SetTrialBuild([&](const TImportOptions& options) {
      auto trial = std::make_shared<TReadFile>();
      auto status = std::make_shared<TStatus>(TStatus::Cancel());
      const bool done =
          opener_->Run(QStringLiteral("Importing %1...").arg(name), background,
                       [table, status, trial, options, file = NativePath(path)](UserInterface&) {
                         *status = BuildImportedDataSet(*table, options, trial->Data);
                         if (!status->Ok()) return;
                         trial->AbsolutePath = AbsoluteDataPath(file);
                         trial->Sha256 = FileSha256(trial->AbsolutePath);
                         trial->Imported = true;
                         trial->Import = options;
                       });
      if (!done) return TStatus::Cancel();
      if (status->Ok()) built = trial;
      return *status;
    });
    const int result = dialog.exec();
    if (result == TImportDialog::kSheetChanged) {
      sheet = dialog.ChosenSheet();
      continue;
    }
    if (result != QDialog::Accepted) return false;
    file = std::move(*built);
    return true;
  }
}

bool TMainForm::OpenData(const QString& path, bool addToList) {
  const QString absolutePath = PathFromNative(AbsoluteDataPath(NativePath(path)));
  const bool imported = DataFileKindOf(NativePath(absolutePath)) != DataFileKind::Nts;
  // Read aside (on the open runner's thread when the file is large): only a file read completely
  // replaces the data set and its results.
  auto file = std::make_shared<TReadFile>();
  OpenResult result = OpenResult::Cancelled;
  if (imported) {
    if (ChooseImport(absolutePath, *file)) result = OpenResult::Opened;
  } else {
    auto read = std::make_shared<OpenResult>(OpenResult::Cancelled);
    opener_->Run(QStringLiteral("Reading %1...").arg(QFileInfo(absolutePath).fileName()),
                 opener_->InBackground(absolutePath),
                 [file, read, native = NativePath(absolutePath)](UserInterface& ui) {
                   *read = ReadDataFileAside(native, ui, *file);
                 });
    result = *read;
  }
  if (result == OpenResult::Opened)
    CommitReadFile(state_, std::move(*file), [this] { UpdateCommandState(); });
  RestoreCursor();
  if (result != OpenResult::Opened) {
    UpdateCommandState();
    return false;
  }
  const QString absolute = PathFromNative(state_.FileName);
  if (addToList) RecentFiles_->Add(absolute);
  if (imported) ImportChoices_->Set(absolute, state_.Request.Import, RecentFiles_->Entries());
  ShowFileName(absolute);
  UpdateCommandState();
  if (state_.Data.IncompleteRowsLeftOut > 0)
    ui_->ShowInformation(IncompleteRowsText(state_.Data.IncompleteRowsLeftOut));
  TestBtn_->setFocus(Qt::OtherFocusReason);
  UpdateCommandState();  // the default-button frame follows the focus
  return true;
}

void TMainForm::ShowFileName(const QString& absolutePath) {
  // The name without its folder beside "&Data..."; a name too long for that place takes the
  // box's whole width on the line of the counts, which move down a line; a name too long even
  // for that is shortened in the middle. The whole path is the label's hint.
  const QString name = QFileInfo(absolutePath).fileName();
  const QFontMetrics metrics = LblName_->fontMetrics();
  const int beside = InputFrame_->width() - kNameX - kInputMargin;
  const bool fits = metrics.horizontalAdvance(name) <= beside;
  const int room = fits ? beside : InputFrame_->width() - kInfoX - kInputMargin;
  LblName_->setText(metrics.elidedText(name, Qt::ElideMiddle, room));
  LblName_->setAccessibleName(name);
  LblName_->setToolTip(absolutePath);
  LblName_->move(fits ? QPoint(kNameX, kNameY) : QPoint(kInfoX, kInfoY));
  LblName_->adjustSize();
  const QString info = QString::fromStdString(state_.Data.LblInfo);
  LblInfo_->setText(FitInputCounts(info, LblInfo_->fontMetrics(),
                                   InputFrame_->width() - kInfoX - kInputMargin, fits));
  LblInfo_->setAccessibleName(info);
  LblInfo_->setToolTip(info);
  LblInfo_->move(kInfoX, fits ? kInfoY : kInfoY + metrics.height() + 1);
  LblInfo_->adjustSize();
}

QString FitInputCounts(const QString& counts, const QFontMetrics& metrics, int room,
                       bool lineBelowFree) {
  // "1000000 objects, 10 descriptors" is wider than the box: the descriptors go on a line of
  // their own where the name left the line below free, else the text is shortened at its end (the
  // label's hint holds it whole).
  if (metrics.horizontalAdvance(counts) <= room) return counts;
  const qsizetype comma = counts.indexOf(QStringLiteral(", "));
  if (lineBelowFree && comma > 0) {
    const QString first = counts.left(comma + 1), second = counts.mid(comma + 2);
    if (metrics.horizontalAdvance(first) <= room && metrics.horizontalAdvance(second) <= room)
      return first + QLatin1Char('\n') + second;
  }
  return metrics.elidedText(counts, Qt::ElideRight, room);
}

void TMainForm::ShowNoData() {
  // Nothing to say before the first file; after one, the old name would claim it is still open.
  if (LblName_->text().isEmpty()) return;
  LblName_->clear();
  LblName_->setAccessibleName(QString());
  LblName_->setToolTip(QString());
  LblName_->move(kNameX, kNameY);
  LblInfo_->setText(QStringLiteral("No data loaded"));
  LblInfo_->setAccessibleName(QString());
  LblInfo_->setToolTip(QString());
  LblInfo_->move(kInfoX, kInfoY);
  LblInfo_->adjustSize();
}

void TMainForm::FileOpenItemClick() {
  if (Busy()) return;
  // A cancel changes nothing: the data set and its results stay.
  if (OpenDialog_->exec() != QDialog::Accepted) return;
  const QStringList files = OpenDialog_->selectedFiles();
  if (files.isEmpty()) return;
  OpenData(files.first(), true);
}

void TMainForm::DroppedFiles(const QStringList& paths) {
  if (Busy() || paths.isEmpty()) return;
  if (paths.size() > 1) {
    PlaySystemSound(SystemSound::Error);
    ShowMessageBox(this, QMessageBox::Information,
                   QStringLiteral("Hey! Only one file at a time..."), QMessageBox::Ok);
    return;
  }
  const QString path = PathFromNative(AbsoluteDataPath(NativePath(paths.first())));
  // The dropped file becomes the current data file's name, as if chosen in the dialog.
  OpenDialog_->selectFile(path);
  OpenData(path, true);
}

void TMainForm::OpenFileAtStart(const QString& path) {
  RunCommand([&] { DroppedFiles({path}); });
}

void TMainForm::RecentFilesMRUItemClick(const QString& fileName) {
  if (Busy()) return;
  if (!IsNativeFile(fileName)) {
    PlaySystemSound(SystemSound::Error);
    ShowMessageBox(this, QMessageBox::Critical,
                   QStringLiteral("File \"%1\" not found!").arg(fileName), QMessageBox::Ok);
    return;
  }
  if (OpenData(fileName, false)) OpenDialog_->selectFile(fileName);
}

void TMainForm::OptionsClearFilesListItemClick() {
  // The list and its menu entries go at once, the stored section right after; a failure to
  // write the file is shown by the default error handler.
  struct Update {
    TMainForm* form;
    ~Update() { form->UpdateCommandState(); }
  } update{this};
  // The import choices go with the list, also when its file cannot be written.
  try {
    RecentFiles_->Clear();
  } catch (...) {
    ImportChoices_->Clear();
    throw;
  }
  ImportChoices_->Clear();
}

void TMainForm::FileViewItemClick() {
  if (Busy()) return;
  ReportForm_->setWindowTitle(QStringLiteral("Report Listing"));
  ReportForm_->ShowMemo();
  ReportForm_->exec();
}

void TMainForm::FileExitItemClick() {
  close();
}

void TMainForm::RunTestItemClick() {
  if (Busy() || !state_.DataLoaded) return;
  // Cancel in the box ends the command with nothing changed.
  const auto R = AskRandomizationCount(this);
  if (!R) return;
  // Every randomization test starts from the clock.
  runner_->Start({*R, ClockSeed()});
}

void TMainForm::ComparisonFinished(bool completed) {
  RestoreCursor();
  // The caption is the status line during the run; after a cancel it keeps saying how far it got.
  SetProgressCaption(state_.Comparison.Status == ComparisonStatus::Cancelled
                         ? ApplicationTitle() + " - " +
                               QString::fromStdString(CancelledRandomizationText(state_.Comparison))
                         : QString());
  ReportForm_->RefreshText();
  UpdateCommandState();
  if (completed) FunctionBtn_->setFocus(Qt::OtherFocusReason);
  UpdateCommandState();  // the default-button frame follows the focus
  if (closeWhenIdle_) {
    closeWhenIdle_ = false;
    close();
  }
}

void TMainForm::RunAnalysisItemClick() {
  if (Busy() || !state_.DataLoaded || !state_.ComparisonDone) return;
  // Large data sets are analysed in the background; AnalysisFinished follows either way.
  analysis_->Start();
}

void TMainForm::AnalysisFinished() {
  RestoreCursor();
  ReportForm_->RefreshText();
  UpdateCommandState();
}

void TMainForm::ShowChart(int kind) {
  if (Busy()) return;
  const TPlotKind plot = kind == kScores     ? TPlotKind::Scores
                         : kind == kTSquared ? TPlotKind::TSquared
                         : kind == kRocChart ? TPlotKind::Roc
                         : kind == kQQChart  ? TPlotKind::QQ
                                             : TPlotKind::Lambda;
  // A failing histogram raises here, before the chart or the window changes.
  const TPlotResult result = PlotResult(ReportForm_->Graph()->Graph(), state_, plot);
  ReportForm_->setWindowTitle(QString::fromStdString(result.Caption));
  ReportForm_->ShowGraph();
  ReportForm_->exec();
}

void TMainForm::PlotQQItemClick() {
  ShowChart(kQQChart);
}

void TMainForm::PlotTSquaredItemClick() {
  ShowChart(kTSquared);
}
void TMainForm::PlotLambdaItemClick() {
  ShowChart(kLambda);
}
void TMainForm::PlotScoresItemClick() {
  ShowChart(kScores);
}

void TMainForm::SaveSeries(int which) {
  if (Busy()) return;
  const TCommandState enabled = tevra::UpdateCommandState(state_, false);
  if (which == kScores       ? !enabled.Scores
      : which == kPosteriors ? !enabled.Posteriors
                             : !state_.RandomizedSeriesUsable())
    return;
  StartInDataFolder(*SaveDialog_, QString::fromStdString(state_.FileName));
  std::string fileName;
  while (fileName.empty()) {
    // A name typed without an extension gets the chosen type's.
    SaveDialog_->setDefaultSuffix(FilterSuffix(SaveDialog_->selectedNameFilter()));
    if (SaveDialog_->exec() != QDialog::Accepted) return;
    const QStringList files = SaveDialog_->selectedFiles();
    if (files.isEmpty()) return;
    if (SeriesFormatOf(files.first().toStdString()) != SeriesFormat::None) {
      fileName = files.first().toStdString();
      break;
    }
    // Another type is refused with a word, and the dialog comes back with the name to mend.
    ErrorMessage(*ui_, UnknownSeriesTypeText(QFileInfo(files.first()).fileName().toStdString()));
    SaveDialog_->selectFile(QFileInfo(files.first()).fileName());
  }
  SaveResultOf(*ui_, XLSfile_, fileName, state_,
               which == kPosteriors ? TSavedSeries::Posteriors
               : which == kScores   ? TSavedSeries::Scores
               : which == kTSquared ? TSavedSeries::TSquared
                                    : TSavedSeries::Lambda);
  RestoreCursor();
}

void TMainForm::SaveScoresItemClick() {
  SaveSeries(kScores);
}
void TMainForm::SaveTSquaredItemClick() {
  SaveSeries(kTSquared);
}
void TMainForm::SaveLambdaItemClick() {
  SaveSeries(kLambda);
}
void TMainForm::SavePosteriorsItemClick() {
  SaveSeries(kPosteriors);
}

void TMainForm::OptionsFurtherItemClick() {
  if (!Busy()) state_.Further.Enabled = OptionsFurtherItem_->isChecked();
  // The mark always shows the switch, also after a click that came too late.
  OptionsFurtherItem_->setChecked(state_.Further.Enabled);
  if (Busy()) return;
  StoreFurtherOptions();
}

void TMainForm::OptionsPriorsItemClick() {
  if (Busy()) return;
  TPriorsDialog dialog(state_.Further, this, state_.Data.GroupNames);
  if (dialog.exec() != QDialog::Accepted) return;
  state_.Further = dialog.Chosen(state_.Further);
  StoreFurtherOptions();
}

void TMainForm::StoreFurtherOptions() {
  try {
    shell::StoreFurtherOptions(settingsFile_, state_.Further);
  } catch (const std::exception& e) {
    ShowDefaultError(QString::fromStdString(e.what()));
  }
}

void TMainForm::HelpIndexItemClick() {
  ShowHelpContents(this);
}
void TMainForm::HelpSearchItemClick() {
  ShowHelpIndex(this);
}
void TMainForm::HelpAboutItemClick() {
  AboutBox_->exec();
}

}  // namespace tevra::shell
