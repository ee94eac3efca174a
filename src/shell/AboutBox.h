// The about box: program name, version, notice, comments and the contact address.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tevra::shell {

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  // `contactAddress`: the address `EMail` shows; without one the label is hidden.
  explicit TAboutBox(QWidget* parent = nullptr, const QString& contactAddress = ContactAddress());

  // The contact address of the build setting; empty unless one was given.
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
  QString address_;
};

}  // namespace tevra::shell
