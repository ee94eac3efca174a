/*
 * Lets the user pick equal, proportional or given priors and hands the choice back inside a copy
 * of the caller's options. The constructor fills the radio buttons and boxes from the options it
 * gets; accept parses the boxes and stores the numbers in a_ and b_ once both have passed every
 * check. Chosen then reads the radio buttons and those two members, not the boxes, so it belongs
 * after an accepted dialog: before that, a_ and b_ still hold the numbers the constructor was
 * given.
 */
#include "shell/PriorsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <string>

#include "shell/MessageBoxes.h"

namespace tevra::shell {

namespace {

// The shortest text that reads back to the same number.
QString NumberText(double x) {
  return QString::number(x, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

std::optional<double> ParseGivenPrior(const QString& text) {
  QString t = text.trimmed();
  // The comma is taken as a decimal separator and not as a thousands separator: "0,3" reads as 0.3
  // and "1,000" as 1, while "1,000.5" turns into "1.000.5" and is refused.
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double x = QLocale::c().toDouble(t, &ok);
  // The parser takes "inf" and "nan" as numbers, so a successful parse alone is not enough.
  if (!ok || !std::isfinite(x) || !(x > 0.0)) return std::nullopt;
  return x;
}

TPriorsDialog::TPriorsDialog(const TFurtherOptions& options, QWidget* parent,
                             const std::vector<std::string>& groupNames)
    : QDialog(parent), a_(options.GivenA), b_(options.GivenB) {
  setObjectName(QStringLiteral("PriorsDialog"));
  setWindowTitle(QStringLiteral("Priors"));
  auto* layout = new QVBoxLayout(this);
  Equal_ = new QRadioButton(QStringLiteral("&Equal"), this);
  Equal_->setObjectName(QStringLiteral("EqualPriors"));
  Proportional_ = new QRadioButton(QStringLiteral("&Proportional to the group sizes"), this);
  Proportional_->setObjectName(QStringLiteral("ProportionalPriors"));
  Given_ = new QRadioButton(QStringLiteral("&Given:"), this);
  Given_->setObjectName(QStringLiteral("GivenPriors"));
  GivenA_ = new QLineEdit(NumberText(options.GivenA), this);
  GivenA_->setObjectName(QStringLiteral("GivenA"));
  GivenB_ = new QLineEdit(NumberText(options.GivenB), this);
  GivenB_->setObjectName(QStringLiteral("GivenB"));
  auto* given = new QFormLayout;
  given->setContentsMargins(24, 0, 0, 0);
  if (groupNames.size() == 2) {
    // A name's own ampersands are shown, not taken for shortcuts.
    const auto label = [](const std::string& name) {
      return QString::fromStdString(name).replace(QLatin1Char('&'), QStringLiteral("&&")) +
             QLatin1Char(':');
    };
    given->addRow(label(groupNames[0]), GivenA_);
    given->addRow(label(groupNames[1]), GivenB_);
  } else {
    // The form layout makes each box the buddy of its label, so Alt+1 and Alt+2 move the focus
    // into the boxes.
    given->addRow(QStringLiteral("Group &1:"), GivenA_);
    given->addRow(QStringLiteral("Group &2:"), GivenB_);
  }
  layout->addWidget(Equal_);
  layout->addWidget(Proportional_);
  layout->addWidget(Given_);
  layout->addLayout(given);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TPriorsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TPriorsDialog::reject);

  (options.PriorKind == TPriorKind::Given          ? Given_
   : options.PriorKind == TPriorKind::Proportional ? Proportional_
                                                   : Equal_)
      ->setChecked(true);
  // Connected after the first setChecked, which therefore reaches no slot: the direct call below
  // sets the boxes' first state.
  for (QRadioButton* r : {Equal_, Proportional_, Given_})
    connect(r, &QRadioButton::toggled, this, &TPriorsDialog::UpdateEnabled);
  UpdateEnabled();
}

void TPriorsDialog::UpdateEnabled() {
  GivenA_->setEnabled(Given_->isChecked());
  GivenB_->setEnabled(Given_->isChecked());
}

void TPriorsDialog::accept() {
  // With another kind chosen the boxes are not read: unreadable text in them does not hold up OK,
  // and a_ and b_ keep their earlier numbers.
  if (Given_->isChecked()) {
    for (QLineEdit* edit : {GivenA_, GivenB_}) {
      if (ParseGivenPrior(edit->text())) continue;
      PlaySystemSound(SystemSound::Error);
      ShowMessageBox(this, QMessageBox::Warning,
                     QStringLiteral("\"%1\" is not a prior: each prior must be a number greater "
                                    "than 0.")
                         .arg(edit->text()),
                     QMessageBox::Ok);
      edit->setFocus(Qt::OtherFocusReason);
      edit->selectAll();
      return;
    }
    // Both can be dereferenced: the loop above has returned for a text that does not parse.
    const double a = *ParseGivenPrior(GivenA_->text());
    const double b = *ParseGivenPrior(GivenB_->text());
    // Two numbers each above 0 can still be refused (one share rounding to 0).
    TPriors priors;
    // The priors built here are dropped; the returned message is what counts, and an empty one
    // accepts the pair.
    if (const std::string why = MakePriors(TPriorKind::Given, a, b, 1, 1, priors); !why.empty()) {
      PlaySystemSound(SystemSound::Error);
      ShowMessageBox(this, QMessageBox::Warning, QString::fromStdString(why), QMessageBox::Ok);
      GivenA_->setFocus(Qt::OtherFocusReason);
      return;
    }
    a_ = a;
    b_ = b;
  }
  QDialog::accept();
}

// The options come by value, so the fields not set here pass through unchanged.
TFurtherOptions TPriorsDialog::Chosen(TFurtherOptions options) const {
  options.PriorKind = Given_->isChecked()          ? TPriorKind::Given
                      : Proportional_->isChecked() ? TPriorKind::Proportional
                                                   : TPriorKind::Equal;
  options.GivenA = a_;
  options.GivenB = b_;
  return options;
}

}  // namespace tevra::shell
