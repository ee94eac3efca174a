#include "shell/QtUserInterface.h"

#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>

#include "data/TextEncoding.h"
#include "shell/MessageBoxes.h"

namespace tevra::shell {

namespace {
// Control bytes of a quoted file are shown escaped: a NUL would end the box's text.
QString Q(const std::string& text) {
  return QString::fromStdString(EscapeControlBytes(text));
}
}  // namespace

char LocaleDecimalSeparator() {
  const QString point = QLocale::system().decimalPoint();
  // The report's "%9.4f" numbers take one byte; a separator outside ASCII falls back to ".".
  return point.size() == 1 && point[0].unicode() < 128 ? static_cast<char>(point[0].unicode())
                                                       : '.';
}

std::string LocaleDateText() {
  return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString();
}

namespace {
// The long time format without its time-zone part ("t" in Qt's format).
QString TimeFormat(const QLocale& locale) {
  QString format = locale.timeFormat(QLocale::LongFormat);
  format.remove(QRegularExpression(QStringLiteral("\\s*\\(?t+\\)?")));
  return format.trimmed();
}
}  // namespace

std::string LocaleTimeText() {
  return QLocale::system()
      .toString(QTime::currentTime(), TimeFormat(QLocale::system()))
      .toStdString();
}

std::function<std::string()> LocaleTimeClock() {
  // Copies of their own: a QLocale is reentrant, not shared between threads.
  const QLocale locale = QLocale::system();
  const QString format = TimeFormat(locale);
  return [locale, format] { return locale.toString(QTime::currentTime(), format).toStdString(); };
}

TQtUserInterface::TQtUserInterface(QWidget* owner, std::function<void(const QString&)> progress)
    : owner_(owner), progress_(std::move(progress)) {}

void TQtUserInterface::PlaySound(SystemSound sound) {
  PlaySystemSound(sound);
}

void TQtUserInterface::SetCursor(CursorShape shape) {
  // Any other shape clears all hourglasses at once, however many were set.
  if (shape == CursorShape::Hourglass)
    SetBusyCursor();
  else
    RestoreCursor();
}

void TQtUserInterface::ShowError(const std::string& text) {
  // owner_ turns null if the window is destroyed first; the box then opens without a parent.
  ShowMessageBox(owner_, QMessageBox::Critical, Q(text), QMessageBox::Cancel);
}

void TQtUserInterface::ShowWarning(const std::string& text) {
  ShowMessageBox(owner_, QMessageBox::Warning, Q(text), QMessageBox::Ok);
}

void TQtUserInterface::ShowInformation(const std::string& text) {
  ShowMessageBox(owner_, QMessageBox::Information, Q(text), QMessageBox::Ok);
}

void TQtUserInterface::ShowFault(const std::string& text) {
  // Unlike the boxes above, this one belongs to the active window, not to owner_, and carries the
  // application's title.
  ShowDefaultError(Q(text));
}

void TQtUserInterface::Progress(const std::string& text) {
  // The callback may be left empty, and calling an empty std::function would throw.
  if (progress_) progress_(Q(text));
}

char TQtUserInterface::DecimalSeparator() const {
  return LocaleDecimalSeparator();
}

std::string TQtUserInterface::CurrentDateText() const {
  return LocaleDateText();
}

std::string TQtUserInterface::CurrentTimeText() const {
  return LocaleTimeText();
}

}  // namespace tevra::shell
