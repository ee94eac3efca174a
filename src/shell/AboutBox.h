// The about box: program name, version, notice, comments and the contact address.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tevra::shell {

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  // The contact address shown by `EMail` (a build setting).
  static QString ContactAddress();

  QPushButton* OKButton() const { return OKButton_; }
  QLabel* EMail() const { return EMail_; }

 public slots:
  void OKButtonClick();
  // Asks the desktop to open a new mail to the contact address.
  void EMailClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QPushButton* OKButton_ = nullptr;
  QLabel* EMail_ = nullptr;
};

}  // namespace tevra::shell
