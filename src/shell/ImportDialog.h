#pragma once
// The import dialog: shown when a text table or an SPSS, Stata or SAS file is opened, it lets the
// user choose how the file becomes a data set (the grouping column and its two groups, the label
// column, the measurement variables, what to do with incomplete rows) while looking at its first
// rows. The dialog only gathers the choice; the core builds the data set.
#include <QDialog>
#include <QString>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "import/DataImport.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QTableWidget;

namespace tevra::shell {

class TImportDialog : public QDialog {
  Q_OBJECT
 public:
  // `table`: the file's contents; it must outlive the dialog. `preset`: the last choices for this
  // file, or null; choices that no longer fit the table (a column or a group gone) give way to
  // the core's DefaultImportOptions as a whole.
  // `sheets`: the sheets of a workbook, of which `table` is `sheet` (empty: the first); with more
  // than one the dialog offers them, and choosing another ends it with kSheetChanged, for the
  // caller to read that sheet and show the dialog again.
  TImportDialog(const QString& fileName, const TImportTable& table, const TImportOptions* preset,
                QWidget* parent = nullptr, const std::vector<std::string>& sheets = {},
                const std::string& sheet = {});

  static constexpr int kSheetChanged = 2;
  // The sheet chosen when the dialog ended with kSheetChanged.
  const std::string& ChosenSheet() const { return chosenSheet_; }

  // The choices as the core takes them: columns and groups by name (groups as a user sees them),
  // Variables empty when every listed variable is checked.
  TImportOptions Options() const;
  // Why OK is disabled; empty when it is enabled.
  QString Reason() const;
  // True when the preset was used (false: none was given, or it did not fit).
  bool PresetUsed() const { return presetUsed_; }

  // OK: the choice is tried on the table first; a refusal (a missing value, a text in a variable)
  // is shown with the core's message and the dialog stays open.
  void accept() override;
  // How OK tries the choice: Ok when the data set could be built; Failed with the core's message,
  // or Cancelled when the user cancelled the trial (the dialog stays open either way). The opening
  // sequence builds it on a thread for a large file and keeps what it built. Without one, the
  // dialog builds a trial data set itself.
  using TTrialBuild = std::function<TStatus(const TImportOptions& options)>;
  void SetTrialBuild(TTrialBuild build) { trialBuild_ = std::move(build); }

 private:
  bool Apply(const TImportOptions& options);
  int GroupColumn() const;
  int LabelColumn() const;
  int SubjectColumn() const;  // -1: none
  void FillGroupValues(int first, int second);
  void FillVariables();
  void UpdateState();
  // The text that names group value `index` to the core; empty when no text names it alone.
  std::string ValueName(int index) const;

  const TImportTable& table_;
  TTrialBuild trialBuild_;
  std::string sheet_, chosenSheet_;   // the sheet shown (empty: the first), the one chosen
  std::vector<TColumnValue> values_;  // of the grouping column
  std::vector<std::size_t> listed_;   // the columns in the variables list, in its order
  std::set<std::size_t> unchecked_;   // variables the user unchecked (kept across columns changes)
  std::size_t missingGroups_ = 0;     // rows whose grouping value is missing
  bool updating_ = false;
  bool presetUsed_ = false;
  // The user has chosen the label column (or the last choices of the file did): a change of the
  // grouping column no longer proposes it.
  bool labelsChosen_ = false;

  QFormLayout* form_ = nullptr;
  QLabel* FileLbl_ = nullptr;
  QLabel* InfoLbl_ = nullptr;
  QTableWidget* PreviewTable_ = nullptr;
  QComboBox* SheetBox_ = nullptr;
  QComboBox* GroupColumnBox_ = nullptr;
  QComboBox* Group1Box_ = nullptr;
  QComboBox* Group2Box_ = nullptr;
  QLabel* LeftOutLbl_ = nullptr;
  QComboBox* LabelColumnBox_ = nullptr;
  QComboBox* SubjectColumnBox_ = nullptr;
  QListWidget* VariableList_ = nullptr;
  QCheckBox* DropIncompleteBox_ = nullptr;
  QLabel* ReasonLbl_ = nullptr;
  QDialogButtonBox* Buttons_ = nullptr;
};

}  // namespace tevra::shell
