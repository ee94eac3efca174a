// The main window's commands that apply the discriminant function: Compute > "Classify New
// Cases...", File > Save > "Classified cases..." and Display > "ROC Curve".
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QScrollBar>

#include "analysis/ClassifyReport.h"
#include "data/OutputFile.h"
#include "export/NewCaseOutput.h"
#include "session/NewCaseFile.h"
#include "shell/DialogFolders.h"
#include "shell/MainForm.h"
#include "shell/MessageBoxes.h"
#include "shell/NativePath.h"
#include "shell/QtUserInterface.h"
#include "shell/ReportForm.h"

namespace tevra::shell {

namespace {

// The messages of the rows that could not be classified, at most a screenful of them.
std::string RowMessages(const TNewCaseResult& result) {
  // The heading gives the full number of unclassified rows, even when the list below it is cut
  // short.
  std::string text = std::to_string(result.Unclassified) + " row" +
                     (result.Unclassified == 1 ? "" : "s") + " could not be classified:";
  int shown = 0;
  for (const TNewCase& k : result.Cases) {
    if (k.Message.empty()) continue;
    // Ten messages are listed; an eleventh only adds the dots. With 12 messages the text has the
    // heading, 10 lines and "...".
    if (++shown > 10) {
      text += "\n...";
      break;
    }
    text += "\n" + k.Message;
  }
  return text;
}

}  // namespace

void TMainForm::ClassifyNewCasesItemClick() {
  // The qualified name is the free function that derives the flags from the state; the unqualified
  // UpdateCommandState() further down is the window's own member.
  if (Busy() || !tevra::UpdateCommandState(state_, false).ClassifyNewCases) return;
  if (!ClassifyDialog_) {
    ClassifyDialog_ = NewFileDialog(this, QStringLiteral("Classify New Cases"),
                                    QStringLiteral("ClassifyDialog"), QFileDialog::AcceptOpen);
    // The dialog is made at the first use and kept, so these filters are copied from the open
    // dialog once. value(1) yields an empty string, not a fault, if there is no second filter.
    ClassifyDialog_->setNameFilters(OpenDialog_->nameFilters());
    ClassifyDialog_->selectNameFilter(OpenDialog_->nameFilters().value(1));
  }
  StartInDataFolder(*ClassifyDialog_, PathFromNative(state_.FileName));
  if (ClassifyDialog_->exec() != QDialog::Accepted) return;
  const QStringList files = ClassifyDialog_->selectedFiles();
  if (files.isEmpty()) return;
  const std::string path = NativePath(files.first());
  TNewCaseRun run;
  {
    // The scope ends the busy cursor before any of the message boxes below can appear.
    TBusyCursor busy;
    run = ClassifyNewCaseFile(state_, path, *ui_);
  }
  RestoreCursor();
  // The list goes into the report also when nothing could be classified: it says why.
  WriteNewCaseReport(state_.Report, run.Model, run.Result, path);
  state_.Report.AddLine("Command: " + ClassifyCommandOf(state_, path));
  for (const std::string& note : run.Set.Notes) ui_->ShowInformation(note);
  if (!run.Result.Error.empty()) {
    ErrorMessage(*ui_, run.Result.Error);
    // A failed run also drops the cases of an earlier one, so that what is held for saving never
    // differs from the latest list in the report.
    state_.NewCases.reset();
  } else {
    if (run.Result.Unclassified > 0) ui_->ShowWarning(RowMessages(run.Result));
    // `run` is moved from here, so the report, the notes and the warning have to be done with it
    // before this line.
    state_.NewCases = std::move(run);
  }
  ReportForm_->RefreshText();
  // Must follow the change of NewCases, since the commands are updated from the state.
  UpdateCommandState();
  // The report opens at the list just written.
  ReportForm_->setWindowTitle(QStringLiteral("Report Listing"));
  ReportForm_->ShowMemo();
  TReportView* memo = ReportForm_->Memo();
  // The report may hold the lists of several runs; the last match is the one just added. The
  // search needs the text refreshed above.
  memo->ScrollToLine(memo->FindLast(QStringLiteral("Classified new cases")));
  ReportForm_->exec();
}

void TMainForm::SaveClassifiedItemClick() {
  if (Busy() || !tevra::UpdateCommandState(state_, false).ClassifiedCases) return;
  if (!ClassifiedDialog_) {
    ClassifiedDialog_ = NewFileDialog(this, QStringLiteral("Save Classified Cases"),
                                      QStringLiteral("ClassifiedDialog"), QFileDialog::AcceptSave);
    ClassifiedDialog_->setNameFilters({QStringLiteral("Comma Separated Values (*.csv)"),
                                       QStringLiteral("Excel Workbook (*.xlsx)"),
                                       QStringLiteral("System Data File (*.sdf)")});
    ClassifiedDialog_->setDefaultSuffix(QStringLiteral("csv"));
    connect(ClassifiedDialog_, &QFileDialog::filterSelected, ClassifiedDialog_,
            [this](const QString& filter) {
              // The suffix follows the chosen filter, so a name typed without an extension gets
              // that of the selected type.
              ClassifiedDialog_->setDefaultSuffix(FilterSuffix(filter));
            });
  }
  StartInDataFolder(*ClassifiedDialog_, PathFromNative(state_.FileName));
  // A refused name brings the dialog back; cancelling, an empty selection or an attempt to write
  // ends the loop.
  for (;;) {
    if (ClassifiedDialog_->exec() != QDialog::Accepted) return;
    const QStringList files = ClassifiedDialog_->selectedFiles();
    if (files.isEmpty()) return;
    const std::string path = NativePath(files.first());
    TNewCaseFormat format;
    // `format` is compared only after NewCaseFormatOf has accepted the path. The list of three
    // then narrows the accepted formats to those this dialog offers.
    const bool known = NewCaseFormatOf(path, format) &&
                       (format == TNewCaseFormat::Csv || format == TNewCaseFormat::Xlsx ||
                        format == TNewCaseFormat::Sdf);
    if (!known) {
      // Another type is refused with a word, and the dialog comes back with the name to mend.
      ErrorMessage(*ui_, "\"" + QFileInfo(files.first()).fileName().toStdString() +
                             "\": the classified cases are saved as .csv, .xlsx or .sdf.");
      ClassifiedDialog_->selectFile(QFileInfo(files.first()).fileName());
      continue;
    }
    // Neither the open data file nor the file the cases were read from may be overwritten by the
    // save. NewCases is dereferenced here and below, relying on the command test at the top.
    if (SameExistingFile(path, state_.FileName) || SameExistingFile(path, state_.NewCases->File)) {
      ErrorMessage(*ui_, "\"" + path + "\" is a data file: choose another name.");
      continue;
    }
    std::string error;
    const std::string bytes = NewCaseTableBytes(state_.NewCases->Result, format, error);
    // The file is written only if the table was built without an error, so a failed conversion
    // leaves an existing file alone. Both steps report through the same string, empty on success.
    if (error.empty()) error = WriteWholeFile(path, bytes);
    if (!error.empty()) ErrorMessage(*ui_, error);
    return;
  }
}

void TMainForm::PlotRocItemClick() {
  ShowChart(kRocChart);
}

}  // namespace tevra::shell
