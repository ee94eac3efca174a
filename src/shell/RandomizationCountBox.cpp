#include "shell/RandomizationCountBox.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <algorithm>

#include "analysis/ComparisonResult.h"
#include "data/Counts.h"
#include "shell/MessageBoxes.h"

namespace tevra::shell {

std::optional<TCount> AskRandomizationCount(QWidget* owner) {
  QString text = QStringLiteral("0");
  for (;;) {
    RestoreCursor();
    QInputDialog box(owner);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(QStringLiteral("Randomization Iterations"));
    box.setLabelText(QStringLiteral("Number of Randomizations:"));
    box.setTextValue(text);
    // Wide enough for the title ("Randomization Iterations", followed on most desktops by the
    // program's name) beside the window buttons. The dialog's layout owns its minimum size, so the
    // width is given as its starting size.
    const QString shownTitle =
        box.windowTitle() + QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
    const int titleWidth = box.fontMetrics().horizontalAdvance(shownTitle) * 6 / 5 + 100;
    box.resize(std::max(box.sizeHint().width(), titleWidth), box.sizeHint().height());
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    text = box.textValue();
    const auto R = ParseRandomizationCount(text.toStdString());
    if (R && RandomizationMemoryRefusal(*R).empty()) return R;
    PlaySystemSound(SystemSound::Error);
    if (R) {
      ShowMessageBox(owner, QMessageBox::Warning,
                     QString::fromStdString(RandomizationMemoryRefusal(*R)), QMessageBox::Ok);
      continue;
    }
    ShowMessageBox(owner, QMessageBox::Warning,
                   QStringLiteral("\"%1\" is not a number of randomizations: type a whole number "
                                  "from 0 to %2.")
                       .arg(text)
                       .arg(kMaxRandomizations),
                   QMessageBox::Ok);
  }
}

}  // namespace tevra::shell
