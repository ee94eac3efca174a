/*
 * Builds the import dialog from a parsed table and turns the widgets' state into import options.
 * The constructor fills the column boxes, connects the handlers and then runs Apply, first with
 * the preset and, if that does not fit, with the defaults. A change of column refills the
 * dependent group values and variables, and UpdateState then derives the left-out text, the reason
 * and the OK button from the result. While updating_ is set, programmatic changes pass the
 * handlers by. On OK the current Options are tried on the table, and the dialog closes only if
 * that succeeds.
 */
#include "shell/ImportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <unordered_set>

#include "shell/MessageBoxes.h"

namespace tevra::shell {

namespace {

constexpr std::size_t kPreviewRows = 20;
// The group boxes list at most this many values of the grouping column: a column of a million
// distinct numbers would take the window a second to list, and no one picks a group among them.
constexpr std::size_t kListedGroupValues = 1000;

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

QString RowsText(std::size_t n) {
  return QStringLiteral("%1 row%2").arg(n).arg(n == 1 ? "" : "s");
}

// The entry that a group's name stands for alone, as the core looks it up; -1 when none or several.
int FindValue(const std::vector<TColumnValue>& values, const std::string& name) {
  // A name that matches several entries counts as not found, so a group is never picked by an
  // ambiguous name.
  const std::vector<std::size_t> found = MatchColumnValues(values, name);
  return found.size() == 1 ? static_cast<int>(found[0]) : -1;
}

// A column's cells that are not numbers, for the variables list: "row 3: "abc"" and how many more.
QString TextCells(const TImportColumn& column, std::size_t rows) {
  std::size_t count = 0, first = 0;
  // The post-increment runs for text cells only, so `first` is set once, at the first of them.
  // Texts at indexes 2 and 5 give count 2 and first 2, shown as row 3 "and 1 more".
  for (std::size_t r = 0; r < rows; ++r)
    if (column.Kinds[r] == CellKind::Text && count++ == 0) first = r;
  if (count == 0) return {};
  QString text = QStringLiteral("not a number in row %1: \"%2\"")
                     .arg(first + 1)
                     .arg(Q(column.ValueText(first)));
  if (count > 1) text += QStringLiteral(" and %1 more").arg(count - 1);
  return text;
}

}  // namespace

TImportDialog::TImportDialog(const QString& fileName, const TImportTable& table,
                             const TImportOptions* preset, QWidget* parent,
                             const std::vector<std::string>& sheets, const std::string& sheet)
    : QDialog(parent), table_(table), sheet_(sheet) {
  setObjectName(QStringLiteral("ImportDialog"));
  setWindowTitle(QStringLiteral("Import Data"));
  const TImportInspection inspection = InspectImportTable(table, kPreviewRows);

  FileLbl_ = new QLabel(QFileInfo(fileName).fileName(), this);
  FileLbl_->setObjectName(QStringLiteral("FileLbl"));
  FileLbl_->setToolTip(fileName);
  QFont bold = FileLbl_->font();
  bold.setBold(true);
  FileLbl_->setFont(bold);
  QString info = QStringLiteral("%1, %2, %3 column%4")
                     .arg(Q(inspection.FormatName), RowsText(inspection.RowCount))
                     .arg(inspection.Columns.size())
                     .arg(inspection.Columns.size() == 1 ? "" : "s");
  if (!inspection.Title.empty()) info += QStringLiteral("\nTitle: ") + Q(inspection.Title);
  for (const std::string& note : table.Notes) info += QStringLiteral("\n") + Q(note);
  InfoLbl_ = new QLabel(info, this);
  InfoLbl_->setObjectName(QStringLiteral("InfoLbl"));

  // The first rows, read-only.
  PreviewTable_ = new QTableWidget(static_cast<int>(inspection.Preview.size()),
                                   static_cast<int>(inspection.Columns.size()), this);
  PreviewTable_->setObjectName(QStringLiteral("PreviewTable"));
  PreviewTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  PreviewTable_->setSelectionMode(QAbstractItemView::NoSelection);
  PreviewTable_->setFocusPolicy(Qt::NoFocus);
  QStringList headers;
  for (const TImportColumnInfo& c : inspection.Columns) headers << Q(c.Name);
  PreviewTable_->setHorizontalHeaderLabels(headers);
  for (std::size_t r = 0; r < inspection.Preview.size(); ++r)
    for (std::size_t c = 0; c < inspection.Preview[r].size(); ++c)
      PreviewTable_->setItem(static_cast<int>(r), static_cast<int>(c),
                             new QTableWidgetItem(Q(inspection.Preview[r][c])));
  PreviewTable_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  // Room for about seven rows; with up to kPreviewRows rows filled in, the rest is reached by
  // scrolling. The row height must be set before this line, which multiplies it.
  PreviewTable_->setFixedHeight(PreviewTable_->horizontalHeader()->sizeHint().height() +
                                7 * PreviewTable_->verticalHeader()->defaultSectionSize() + 4);
  PreviewTable_->resizeColumnsToContents();
  auto* previewLbl =
      new QLabel(QStringLiteral("First %1:").arg(RowsText(inspection.Preview.size())), this);

  GroupColumnBox_ = new QComboBox(this);
  GroupColumnBox_->setObjectName(QStringLiteral("GroupColumnBox"));
  LabelColumnBox_ = new QComboBox(this);
  LabelColumnBox_->setObjectName(QStringLiteral("LabelColumnBox"));
  // This fixed first entry shifts the columns by one: entry 0 is no column and entry c + 1 is
  // column c. LabelColumn() and SubjectColumn() subtract that one again; the grouping box has no
  // such entry.
  LabelColumnBox_->addItem(QStringLiteral("(row numbers)"));
  // Several observations per subject: the randomizations then move a subject's rows together.
  SubjectColumnBox_ = new QComboBox(this);
  SubjectColumnBox_->setObjectName(QStringLiteral("SubjectColumnBox"));
  SubjectColumnBox_->addItem(QStringLiteral("(none: one observation per subject)"));
  // The boxes take every column in table order, because a box position is converted straight back
  // to a column index. Leaving out or sorting entries here would make the dialog pick wrong
  // columns.
  for (std::size_t c = 0; c < table.Columns.size(); ++c) {
    const TImportColumn& column = table.Columns[c];
    QString title = column.Name.empty() ? QStringLiteral("(column %1)").arg(c + 1) : Q(column.Name);
    if (!column.Label.empty()) title += QStringLiteral(" (") + Q(column.Label) + ")";
    GroupColumnBox_->addItem(title);
    LabelColumnBox_->addItem(title);
    SubjectColumnBox_->addItem(title);
  }
  Group1Box_ = new QComboBox(this);
  Group1Box_->setObjectName(QStringLiteral("Group1Box"));
  Group2Box_ = new QComboBox(this);
  Group2Box_->setObjectName(QStringLiteral("Group2Box"));
  for (QComboBox* box :
       {GroupColumnBox_, Group1Box_, Group2Box_, LabelColumnBox_, SubjectColumnBox_}) {
    // The boxes are sized for a fixed number of characters and not for their longest entry, so
    // that a long column or value name does not widen the dialog.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(16);
  }

  LeftOutLbl_ = new QLabel(this);
  LeftOutLbl_->setObjectName(QStringLiteral("LeftOutLbl"));
  LeftOutLbl_->setWordWrap(true);

  VariableList_ = new QListWidget(this);
  VariableList_->setObjectName(QStringLiteral("VariableList"));
  DropIncompleteBox_ = new QCheckBox(QStringLiteral("Leave out &incomplete rows"), this);
  DropIncompleteBox_->setObjectName(QStringLiteral("DropIncompleteBox"));
  DropIncompleteBox_->setToolTip(
      QStringLiteral("Rows with a missing value in a chosen variable are left out instead of "
                     "refusing the file"));

  ReasonLbl_ = new QLabel(this);
  ReasonLbl_->setObjectName(QStringLiteral("ReasonLbl"));
  QPalette warning = ReasonLbl_->palette();
  warning.setColor(QPalette::WindowText, QColor(0xa0, 0, 0));
  ReasonLbl_->setPalette(warning);
  Buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  Buttons_->setObjectName(QStringLiteral("Buttons"));

  auto* form = form_ = new QFormLayout;
  // With no sheet list or a single sheet SheetBox_ stays null.
  if (sheets.size() > 1) {
    SheetBox_ = new QComboBox(this);
    SheetBox_->setObjectName(QStringLiteral("SheetBox"));
    for (const std::string& name : sheets) SheetBox_->addItem(Q(name));
    const auto shown = std::find(sheets.begin(), sheets.end(), sheet);
    // Set before the signal is connected; otherwise presetting a later sheet would end the dialog
    // at once. A sheet that is not in the list shows as the first one.
    SheetBox_->setCurrentIndex(shown == sheets.end() ? 0
                                                     : static_cast<int>(shown - sheets.begin()));
    form->addRow(QStringLiteral("S&heet:"), SheetBox_);
    // The list is captured by copy: the parameter is a reference, possibly to the default
    // argument's temporary, and the handler runs long after the constructor has returned.
    connect(SheetBox_, &QComboBox::currentIndexChanged, this, [this, sheets](int index) {
      if (index < 0) return;
      // The first sheet is the default: no name is kept for it.
      chosenSheet_ = index == 0 ? std::string() : sheets[static_cast<std::size_t>(index)];
      // Ends the dialog without going through accept(), so no trial is made. The code differs from
      // QDialog's Rejected (0) and Accepted (1), which lets the caller tell the three endings
      // apart.
      done(kSheetChanged);
    });
  }
  form->addRow(QStringLiteral("&Grouping column:"), GroupColumnBox_);
  form->addRow(QStringLiteral("Group &1:"), Group1Box_);
  form->addRow(QStringLiteral("Group &2:"), Group2Box_);
  form->addRow(QString(), LeftOutLbl_);
  form->addRow(QStringLiteral("&Labels from:"), LabelColumnBox_);
  form->addRow(QStringLiteral("S&ubject:"), SubjectColumnBox_);
  form->addRow(DropIncompleteBox_);
  auto* variables = new QVBoxLayout;
  auto* variablesLbl = new QLabel(QStringLiteral("&Variables:"), this);
  variablesLbl->setBuddy(VariableList_);
  variables->addWidget(variablesLbl);
  variables->addWidget(VariableList_);
  auto* choices = new QHBoxLayout;
  choices->addLayout(form, 3);
  choices->addLayout(variables, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FileLbl_);
  layout->addWidget(InfoLbl_);
  layout->addSpacing(4);
  layout->addWidget(previewLbl);
  layout->addWidget(PreviewTable_);
  layout->addSpacing(4);
  layout->addLayout(choices);
  layout->addWidget(ReasonLbl_);
  layout->addWidget(Buttons_);
  resize(qMax(sizeHint().width(), 600), sizeHint().height());

  connect(Buttons_, &QDialogButtonBox::accepted, this, &TImportDialog::accept);
  connect(Buttons_, &QDialogButtonBox::rejected, this, &TImportDialog::reject);
  connect(GroupColumnBox_, &QComboBox::currentIndexChanged, this, [this] {
    if (updating_) return;
    // Starts over with the first two values, since the former groups belong to another column.
    // This must come before UpdateState(), which reads values_ for the new column.
    FillGroupValues(0, 1);
    // The labels follow the grouping as proposed, until the user chooses them; a label column
    // that has become the grouping gives way in any case.
    if (!labelsChosen_ || LabelColumn() == GroupColumn()) {
      const std::string label = ProposeLabelColumn(table_, static_cast<std::size_t>(GroupColumn()));
      // Without the blocker the label handler would take this proposal for the user's own choice
      // and set labelsChosen_, which would stop later proposals.
      const QSignalBlocker block(LabelColumnBox_);
      LabelColumnBox_->setCurrentIndex(label.empty() ? 0 : table_.FindColumn(label) + 1);
    }
    FillVariables();
    UpdateState();
  });
  connect(LabelColumnBox_, &QComboBox::currentIndexChanged, this, [this] {
    if (updating_) return;
    labelsChosen_ = true;
    // The label column is not offered as a variable, so the list is rebuilt whenever the labels
    // change.
    FillVariables();
    UpdateState();
  });
  connect(SubjectColumnBox_, &QComboBox::currentIndexChanged, this, [this] {
    if (updating_) return;
    FillVariables();
    UpdateState();
  });
  for (QComboBox* box : {Group1Box_, Group2Box_})
    connect(box, &QComboBox::currentIndexChanged, this, [this] { UpdateState(); });
  connect(VariableList_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (updating_) return;
    // The row is translated to a table column, because unchecked_ holds column indexes, which stay
    // valid when the list is refilled with other rows.
    const std::size_t column = listed_[static_cast<std::size_t>(VariableList_->row(item))];
    if (item->checkState() == Qt::Checked)
      unchecked_.erase(column);
    else
      unchecked_.insert(column);
    UpdateState();
  });

  presetUsed_ = preset && Apply(*preset);
  // A preset that failed late may have left its choices in the boxes and in unchecked_; this
  // second Apply sets all of them again.
  if (!presetUsed_) Apply(DefaultImportOptions(table));
  labelsChosen_ = presetUsed_;
  // Apply returns at once for a table without columns, so this call is the one that then shows the
  // reason and disables OK.
  UpdateState();
  GroupColumnBox_->setFocus();
}

// -1 when the table has no columns. Callers cast the result to an unsigned index, so they must
// rule that case out first.
int TImportDialog::GroupColumn() const {
  return GroupColumnBox_->currentIndex();
}

int TImportDialog::LabelColumn() const {
  return LabelColumnBox_->currentIndex() - 1;
}

int TImportDialog::SubjectColumn() const {
  return SubjectColumnBox_->currentIndex() - 1;
}

// Puts the options into the widgets and returns whether they fit. A missing grouping or label
// column is refused before anything is changed; groups or variables that do not fit are noticed
// only after the boxes have been set, so after false the caller must apply other options.
bool TImportDialog::Apply(const TImportOptions& o) {
  if (table_.Columns.empty()) return false;
  const int group = o.GroupColumn.empty() ? 0 : table_.FindColumn(o.GroupColumn);
  const int label = o.LabelColumn.empty() ? -1 : table_.FindColumn(o.LabelColumn);
  if (group < 0 || (!o.LabelColumn.empty() && label < 0)) return false;
  // Keeps the handlers quiet while the boxes are set one by one. They would otherwise refill the
  // lists from half-applied choices and mark the labels as chosen by the user.
  updating_ = true;
  GroupColumnBox_->setCurrentIndex(group);
  LabelColumnBox_->setCurrentIndex(label + 1);
  const int subject = o.SubjectColumn.empty() ? -1 : table_.FindColumn(o.SubjectColumn);
  SubjectColumnBox_->setCurrentIndex(subject + 1);
  // Loads values_ for the new grouping column, which the lookups of the two group names below
  // depend on.
  FillGroupValues(0, 1);
  bool fits = true;
  if (o.GroupValues.size() == 2) {
    const int first = FindValue(values_, o.GroupValues[0]);
    const int second = FindValue(values_, o.GroupValues[1]);
    // A group beyond the listed values has no entry to select, so options that name one do not fit
    // even though the value exists.
    const int listed = static_cast<int>(std::min(values_.size(), kListedGroupValues));
    fits = first >= 0 && second >= 0 && first < listed && second < listed;
    if (fits) FillGroupValues(first, second);
  }
  unchecked_.clear();
  // An empty variable list stands for all candidates, so nothing is unchecked then.
  if (fits && !o.Variables.empty()) {
    const std::vector<std::size_t> candidates =
        DefaultVariables(table_, static_cast<std::size_t>(group), label);
    std::set<std::size_t> chosen;
    for (const std::string& name : o.Variables) {
      const int c = table_.FindColumn(name);
      if (c < 0 || std::find(candidates.begin(), candidates.end(), static_cast<std::size_t>(c)) ==
                       candidates.end())
        fits = false;
      else
        chosen.insert(static_cast<std::size_t>(c));
    }
    // The list remembers what is unchecked, so the chosen names are turned round: candidates 1, 2
    // and 4 with only 2 chosen leave 1 and 4 unchecked.
    for (std::size_t c : candidates)
      if (!chosen.count(c)) unchecked_.insert(c);
  }
  FillVariables();
  DropIncompleteBox_->setChecked(o.DropIncomplete);
  // Must be cleared before UpdateState(), which does nothing while it is set.
  updating_ = false;
  UpdateState();
  return fits;
}

// Reads the grouping column's values afresh, along with the number of rows without one, and
// selects the two given entries. The signals of both boxes are blocked because clear() and
// addItems() change the current index; callers run UpdateState() themselves afterwards.
void TImportDialog::FillGroupValues(int first, int second) {
  const QSignalBlocker block1(Group1Box_), block2(Group2Box_);
  values_ = DistinctColumnValues(table_, static_cast<std::size_t>(GroupColumn()), missingGroups_);
  QStringList items;
  // Entry i of both boxes is values_[i]. The limit cuts only the end of the list, so ValueName and
  // UpdateState can use a box index directly in values_.
  for (std::size_t i = 0; i < std::min(values_.size(), kListedGroupValues); ++i) {
    const TColumnValue& v = values_[i];
    QString item = Q(v.Shown);
    // A value with a display text shows both: "male" for the value "1" in 12 rows reads "male = 1
    // (12 rows)".
    if (v.Shown != v.Value) item += QStringLiteral(" = ") + Q(v.Value);
    items << item + QStringLiteral(" (") + RowsText(v.Count) + ")";
  }
  for (QComboBox* box : {Group1Box_, Group2Box_}) {
    box->clear();
    box->addItems(items);
  }
  // With no values this is -1, which selects nothing. With one value both boxes end on entry 0,
  // and Reason() reports the lack of a second group.
  const int last = static_cast<int>(items.size()) - 1;
  Group1Box_->setCurrentIndex(std::min(first, last));
  Group2Box_->setCurrentIndex(std::min(second, last));
}

void TImportDialog::FillVariables() {
  // Apply calls this with the flag already set, so the former value is restored at the end instead
  // of false.
  const bool wasUpdating = updating_;
  updating_ = true;
  VariableList_->clear();
  listed_ = DefaultVariables(table_, static_cast<std::size_t>(GroupColumn()), LabelColumn());
  // The subject column identifies rows and is taken out here, as DefaultVariables is told only of
  // the grouping and label columns.
  if (SubjectColumn() >= 0)
    listed_.erase(
        std::remove(listed_.begin(), listed_.end(), static_cast<std::size_t>(SubjectColumn())),
        listed_.end());
  for (std::size_t c : listed_) {
    const TImportColumn& column = table_.Columns[c];
    QString title = column.Name.empty() ? QStringLiteral("(column %1)").arg(c + 1) : Q(column.Name);
    // A column of numbers with a few texts stays a variable; its texts are shown, and OK names
    // the first one that the choice would use.
    const QString texts = TextCells(column, table_.RowCount);
    if (!texts.isEmpty()) title += QStringLiteral(" (") + texts + ")";
    // The item joins the list on construction, so the setters below already emit itemChanged. The
    // updating_ flag keeps that from altering unchecked_.
    auto* item = new QListWidgetItem(title, VariableList_);
    item->setToolTip(Q(column.Label));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    // A column that left the list, for example as the label column, comes back with the check
    // state it had.
    item->setCheckState(unchecked_.count(c) ? Qt::Unchecked : Qt::Checked);
  }
  updating_ = wasUpdating;
}

std::string TImportDialog::ValueName(int index) const {
  if (index < 0 || index >= static_cast<int>(values_.size())) return {};
  const TColumnValue& v = values_[static_cast<std::size_t>(index)];
  // The displayed text is tried first, then the stored value. If two values both show as "low",
  // that name finds two entries, and the stored value is used where it finds this entry alone.
  for (const std::string& name : {v.Shown, v.Value})
    if (FindValue(values_, name) == index) return name;
  return {};
}

TImportOptions TImportDialog::Options() const {
  TImportOptions o;
  if (table_.Columns.empty()) return o;
  o.GroupColumn = table_.ColumnReference(static_cast<std::size_t>(GroupColumn()));
  // With fewer than two values the groups stay empty; OK is disabled in that state.
  if (values_.size() >= 2)
    o.GroupValues = {ValueName(Group1Box_->currentIndex()), ValueName(Group2Box_->currentIndex())};
  if (LabelColumn() >= 0)
    o.LabelColumn = table_.ColumnReference(static_cast<std::size_t>(LabelColumn()));
  bool all = true;
  for (int i = 0; i < VariableList_->count(); ++i) {
    if (VariableList_->item(i)->checkState() == Qt::Checked)
      o.Variables.push_back(table_.ColumnReference(listed_[static_cast<std::size_t>(i)]));
    else
      all = false;
  }
  // All checked is stored as an empty list. None checked gives the same empty list, which would
  // then mean all variables, so Reason() has to refuse that case before the options are used.
  if (all) o.Variables.clear();
  o.DropIncomplete = DropIncompleteBox_->isChecked();
  o.Sheet = sheet_;
  if (SubjectColumn() >= 0)
    o.SubjectColumn = table_.ColumnReference(static_cast<std::size_t>(SubjectColumn()));
  return o;
}

// The order of the checks matters: with a single value both boxes stand on the same entry, and the
// test for equal groups would give a misleading reason if it came before the count of values.
QString TImportDialog::Reason() const {
  if (table_.Columns.empty()) return QStringLiteral("The file holds no columns.");
  // Columns go to the core by name or, where no name finds them alone, by position.
  if (values_.size() < 2)
    return values_.empty() ? QStringLiteral("The grouping column holds no values.")
                           : QStringLiteral("The grouping column holds only one value.");
  if (Group1Box_->currentIndex() == Group2Box_->currentIndex())
    return QStringLiteral("Group 1 and group 2 must differ.");
  if (ValueName(Group1Box_->currentIndex()).empty() ||
      ValueName(Group2Box_->currentIndex()).empty())
    return QStringLiteral("A chosen group shares its name with another value.");
  if (listed_.empty()) return QStringLiteral("There is no numeric column to analyse.");
  // Counts over listed_, not by the size of unchecked_, which may also hold columns that are no
  // longer in the list.
  const auto checked = std::count_if(listed_.begin(), listed_.end(),
                                     [this](std::size_t c) { return !unchecked_.count(c); });
  if (checked == 0) return QStringLiteral("Choose at least one variable.");
  return {};
}

void TImportDialog::UpdateState() {
  if (updating_) return;
  // What the choice of groups leaves out.
  std::size_t others = 0;
  // Runs over all values, including those beyond the listed limit, so the count is complete.
  // Groups of 50, 40 and 30 rows with the first two chosen, and 2 rows without a value, give "30
  // rows of other groups, 2 rows without a group".
  for (int i = 0; i < static_cast<int>(values_.size()); ++i)
    if (i != Group1Box_->currentIndex() && i != Group2Box_->currentIndex())
      others += values_[static_cast<std::size_t>(i)].Count;
  QStringList leftOut;
  if (others > 0) leftOut << RowsText(others) + QStringLiteral(" of other groups");
  if (missingGroups_ > 0) leftOut << RowsText(missingGroups_) + QStringLiteral(" without a group");
  LeftOutLbl_->setText(leftOut.isEmpty() ? QString()
                                         : QStringLiteral("Left out: ") + leftOut.join(", ") + ".");
  // Hides the whole form row, so that an empty text leaves no gap.
  form_->setRowVisible(LeftOutLbl_, !leftOut.isEmpty());
  const QString reason = Reason();
  ReasonLbl_->setText(reason);
  Buttons_->button(QDialogButtonBox::Ok)->setEnabled(reason.isEmpty());
}

void TImportDialog::accept() {
  // Guards calls that do not come from the OK button, whose disabled state already covers this.
  if (!Reason().isEmpty()) return;
  TStatus built;
  if (trialBuild_) {
    built = trialBuild_(Options());
    if (built.Cancelled()) return;  // the trial was cancelled
  } else {
    // The trial data set is discarded at the end of this block; only the status is kept, since the
    // dialog returns choices and not data.
    TDataSet trial;
    TBusyCursor busy;
    built = BuildImportedDataSet(table_, Options(), trial);
  }
  if (!built.Ok()) {
    PlaySystemSound(SystemSound::Error);
    ShowMessageBox(this, QMessageBox::Critical, Q(built.Message), QMessageBox::Cancel);
    return;
  }
  // The base class is called by name, because an unqualified accept() would start the trial again.
  QDialog::accept();
}

}  // namespace tevra::shell
