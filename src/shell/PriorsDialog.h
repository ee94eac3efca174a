#pragma once
// The "Priors" dialog of Options > "Priors...": the prior probabilities of the two groups for the
// further results' classification, equal, proportional to the group sizes, or two given numbers.
#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "analysis/FurtherResults.h"

class QLineEdit;
class QRadioButton;

namespace tevra::shell {

class TPriorsDialog : public QDialog {
  Q_OBJECT
 public:
  // Shows the kind and the given numbers of `options`; the boxes are named by `groupNames` (an
  // imported table's "case = 0" and "case = 1") when there are two, else "Group 1" and "Group 2".
  explicit TPriorsDialog(const TFurtherOptions& options, QWidget* parent = nullptr,
                         const std::vector<std::string>& groupNames = {});

  // `options` with the chosen kind and, for Given, the two numbers (after OK).
  TFurtherOptions Chosen(TFurtherOptions options) const;

  // OK: for Given, each number must be a number greater than 0; another text is refused with a
  // warning, the dialog stays open and the offending box gets the focus.
  void accept() override;

 private:
  void UpdateEnabled();

  QRadioButton* Equal_ = nullptr;
  QRadioButton* Proportional_ = nullptr;
  QRadioButton* Given_ = nullptr;
  QLineEdit* GivenA_ = nullptr;
  QLineEdit* GivenB_ = nullptr;
  double a_ = 0.5, b_ = 0.5;
};

// A given prior as typed: a finite number above 0 ("." or "," as the decimal separator, blanks
// around it allowed); nothing for any other text.
std::optional<double> ParseGivenPrior(const QString& text);

}  // namespace tevra::shell
