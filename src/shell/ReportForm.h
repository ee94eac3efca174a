#pragma once
// The report window: the report as a document (headings, tables, charts: DocumentPane.h) or as
// the classic text in a read-only text view (View > Document unchecked), or one chart; one at a
// time. One instance lives for the whole run; the main window's commands choose the view, set the
// caption and show it modally. From it the user saves, prints or copies what is visible, exports
// the report (File > Export Report...: HTML, PDF, ODT, XLSX, JSON or text) and copies the command
// that repeats the run (Edit > Copy Command).
#include <QDialog>
#include <QFont>
#include <QPrinter>
#include <functional>
#include <memory>

#include "analysis/ReportText.h"
#include "data/UserInterface.h"
#include "qtchart/ChartWidget.h"
#include "session/MainState.h"
#include "shell/ReportView.h"

class QAction;
class QFileDialog;
class QMenuBar;

namespace tevra::shell {

class TDocumentPane;
using TReportChart = tevra::TChartWidget;

class TReportForm : public QDialog {
  Q_OBJECT
 public:
  // Writes the report's first header (title, date and time of analysis, a rule) into `report`
  // and shows it. `ui` answers the date and time and shows the window's messages.
  TReportForm(TReportText& report, UserInterface& ui, QWidget* parent = nullptr);
  ~TReportForm() override;

  TReportView* Memo() const { return Memo_; }
  TDocumentPane* DocumentView() const { return Document_; }
  TReportChart* Graph() const { return Graph_; }
  QFileDialog* SaveDialog() const { return SaveDialog_; }
  QPrinter& Printer() { return printer_; }
  QMenuBar* MenuBar() const { return menuBar_; }

  // The text view shows the report text again (after a command has written to it).
  void RefreshText();
  // Makes the text view visible and the chart invisible, or the other way round.
  void ShowMemo();
  void ShowGraph();
  bool GraphVisible() const;

  // Where the save dialog starts: the folder of the file that `dataFile` names (the current data
  // file's full path, "" while none is open).
  void SetDataFileSource(std::function<QString()> dataFile) { dataFile_ = std::move(dataFile); }
  // The state whose run the document shows, exports and repeats; without it the window shows the
  // classic text only.
  void SetStateSource(std::function<const TMainState*()> state) { state_ = std::move(state); }
  // The document view instead of the classic text (View > Document).
  void SetDocumentView(bool document);
  bool DocumentVisible() const;

  // Writes the report to `fileName` in `format` ("html", "pdf", "odt", "xlsx", "json", "txt"), as
  // Export Report does after its dialog; throws Exception with the message on failure.
  void ExportReport(const QString& fileName, const std::string& format) const;

  // While a long command runs, saving, printing and copying are refused.
  void SetBusy(bool busy);

  // The printer font's size in points from the widths of "W" on the screen (wS) and on the
  // printer (wP): q = the integer nearest to s wS / wP, halves to even; s + q - 1 when wP > wS,
  // otherwise s - q - 1. A width of 0 or a result below 1 keeps s.
  static int PrinterFontSize(int s, int wS, int wP);

 public slots:
  void FileSaveAsItemClick();
  void FilePrintItemClick();
  void PrinterSetupItemClick();
  void FileReturnItemClick();
  void EditCopyItemClick();
  void FileExportItemClick();
  void EditCopyCommandItemClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SaveText(const QString& fileName) const;
  // The chart in the kind of picture its name's extension asks for, at a size the user chooses.
  void SaveChart();
  // Prints the report on printer_; `where` names the printer or the file in messages.
  void PrintText(const QString& where);
  void ShowTextView();

  TReportText& report_;
  UserInterface& ui_;
  QMenuBar* menuBar_ = nullptr;
  TReportView* Memo_ = nullptr;
  TReportChart* Graph_ = nullptr;
  QFileDialog* SaveDialog_ = nullptr;
  QAction* FileSaveAsItem_ = nullptr;
  QAction* FilePrintItem_ = nullptr;
  QAction* PrinterSetupItem_ = nullptr;
  QAction* EditCopyItem_ = nullptr;
  QAction* FileExportItem_ = nullptr;
  QAction* EditCopyCommandItem_ = nullptr;
  QAction* ViewDocumentItem_ = nullptr;
  TDocumentPane* Document_ = nullptr;
  QFileDialog* ExportDialog_ = nullptr;
  std::function<const TMainState*()> state_;
  QPrinter printer_{QPrinter::HighResolution};
  std::function<QString()> dataFile_;
  QString chartFilter_;  // the picture kind chosen last
};

// The report's monospaced font: "Courier New" of 13 pixels, or the system's fixed font when that
// family is not installed with fixed pitch.
QFont ReportFont();

}  // namespace tevra::shell
