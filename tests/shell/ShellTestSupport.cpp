/*
 * Drives a form's modal dialogs from a test, where a call that opens one blocks until it closes. A
 * test queues handlers on the driver first and then triggers an action; a timer that keeps firing
 * inside the dialog's own event loop finds the active modal widget, logs a one-line description of
 * it and passes it to the next handler. Dialogs that no handler is due for are logged as
 * unexpected and rejected, so the blocked call can return. Around this sit helpers that find and
 * trigger the form's controls, sum up which are enabled, record sounds and handle files.
 */
#include "ShellTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "shell/ImportDialog.h"
#include "shell/MainForm.h"
#include "shell/MessageBoxes.h"

namespace tevra::shell::test {

namespace {

QString IconName(QMessageBox::Icon icon) {
  switch (icon) {
    case QMessageBox::Critical:
      return "Critical";
    case QMessageBox::Warning:
      return "Warning";
    case QMessageBox::Information:
      return "Information";
    case QMessageBox::Question:
      return "Question";
    default:
      return "NoIcon";
  }
}

QString ButtonNames(QMessageBox* box) {
  QStringList names;
  for (QAbstractButton* b : box->buttons()) {
    switch (box->standardButton(b)) {
      case QMessageBox::Ok:
        names << "OK";
        break;
      case QMessageBox::Cancel:
        names << "Cancel";
        break;
      case QMessageBox::Yes:
        names << "Yes";
        break;
      case QMessageBox::No:
        names << "No";
        break;
      default:
        names << b->text();
    }
  }
  // Sorted because the order of buttons() is not part of what tests compare: Yes, No and Cancel
  // give "Cancel,No,Yes" however the box arranges them.
  names.sort();
  return names.join(",");
}

}  // namespace

// Builds the "|"-separated line that tests compare, its first field telling the kind of dialog.
// Types with a format of their own are tried first; anything else falls through to class name and
// title.
QString Describe(QWidget* w) {
  if (auto* box = qobject_cast<QMessageBox*>(w))
    return QStringList{IconName(box->icon()), box->windowTitle(), box->text(), ButtonNames(box)}
        .join("|");
  if (auto* input = qobject_cast<QInputDialog*>(w))
    return QStringList{"Input", input->windowTitle(), input->labelText(), input->textValue()}.join(
        "|");
  if (auto* import = qobject_cast<TImportDialog*>(w)) {
    const TImportOptions o = import->Options();
    QStringList variables;
    for (const std::string& v : o.Variables) variables << QString::fromStdString(v);
    // The group values appear only when there are exactly two, otherwise both fields stay empty
    // but keep their place. An empty variable list is written as "*".
    return QStringList{"Import",
                       import->findChild<QLabel*>("FileLbl")->text(),
                       QString::fromStdString(o.GroupColumn),
                       QString::fromStdString(o.GroupValues.size() == 2 ? o.GroupValues[0] : ""),
                       QString::fromStdString(o.GroupValues.size() == 2 ? o.GroupValues[1] : ""),
                       QString::fromStdString(o.LabelColumn),
                       variables.isEmpty() ? "*" : variables.join(","),
                       o.DropIncomplete ? "drop" : "keep"}
        .join("|");
  }
  if (auto* files = qobject_cast<QFileDialog*>(w))
    return QStringList{"File", files->windowTitle(), files->nameFilters().join(";"),
                       files->selectedNameFilter(), files->defaultSuffix()}
        .join("|");
  if (w->objectName() == "PictureSizeDialog") {
    auto* width = w->findChild<QSpinBox*>("Width");
    auto* height = w->findChild<QSpinBox*>("Height");
    return QStringList{
        "Size", w->windowTitle(),
        width && height ? QString("%1x%2").arg(width->value()).arg(height->value()) : QString()}
        .join("|");
  }
  return QStringList{w->metaObject()->className(), w->windowTitle()}.join("|");
}

// The timer also fires in the nested loop of a dialog's exec(), which is what lets the driver act
// while the test's own call is blocked.
TModalDriver::TModalDriver() {
  connect(&timer_, &QTimer::timeout, this, &TModalDriver::Poll);
  timer_.start(5);
}

TModalDriver::~TModalDriver() = default;

TModalDriver& TModalDriver::Then(Handler handler) {
  handlers_.push_back({std::move(handler)});
  return *this;
}

// Queues a handler for a window already handled once, to run when it is the active modal widget
// again after a nested one closed. The class is matched with inherits(), so a base class name fits
// too. While this entry is at the front, a newly shown dialog counts as unexpected.
TModalDriver& TModalDriver::Back(const char* className, Handler handler) {
  handlers_.push_back({std::move(handler), className});
  return *this;
}

// A message box without the wanted button is rejected rather than left open. For other dialogs the
// button is ignored and the dialog accepted.
TModalDriver& TModalDriver::Press(int standardButton) {
  return Then([standardButton](QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      if (QAbstractButton* b =
              box->button(static_cast<QMessageBox::StandardButton>(standardButton)))
        b->click();
      else
        box->reject();
    } else if (auto* dialog = qobject_cast<QDialog*>(w)) {
      dialog->accept();
    }
  });
}

TModalDriver& TModalDriver::Accept() {
  return Then([](QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      box->buttons().first()->click();
    } else if (auto* dialog = qobject_cast<QDialog*>(w)) {
      dialog->accept();
    }
  });
}

TModalDriver& TModalDriver::Reject() {
  return Then([](QWidget* w) {
    if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
  });
}

TModalDriver& TModalDriver::Answer(const QString& text) {
  return Then([text](QWidget* w) {
    auto* input = qobject_cast<QInputDialog*>(w);
    if (!input) {
      // Described before the reject, while the dialog is still as it was shown. The reject comes
      // before QFAIL because QFAIL returns from the handler, and an open dialog would keep the
      // test blocked.
      const QString what = Describe(w);
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
      QFAIL(qPrintable("expected the input box, got " + what));
    }
    input->setTextValue(text);
    input->accept();
  });
}

TModalDriver& TModalDriver::ChooseFile(const QString& path) {
  return Then(ChooseFileHandler(path));
}

TModalDriver::Handler ChooseFileHandler(const QString& path) {
  return [path](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    if (!dialog) {
      const QString what = Describe(w);
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
      QFAIL(qPrintable("expected a file dialog, got " + what));
    }
    // Typed into the name field as a user would (selectFile leaves a focused field alone). The
    // dialog lists folders on a thread of its own and may clear the field when a listing
    // arrives: type again until it closes.
    QPointer<QFileDialog> guard(dialog);
    // The pending timer holds the attempt; the attempt knows itself only weakly (no cycle).
    auto attempt = std::make_shared<std::function<void(int)>>();
    *attempt = [guard, path, self = std::weak_ptr(attempt)](int left) {
      // Ends the retries once the dialog is closed or deleted; the QPointer turns null in the
      // latter case.
      if (!guard || !guard->isVisible()) return;
      if (guard->directory().absolutePath() != QFileInfo(path).absolutePath())
        guard->setDirectory(QFileInfo(path).absolutePath());
      // selectFile drops the selection left in the list by an earlier showing.
      guard->selectFile(QFileInfo(path).fileName());
      if (auto* edit = guard->findChild<QLineEdit*>("fileNameEdit"))
        edit->setText(QFileInfo(path).fileName());
      // Called through QDialog because QFileDialog declares accept() protected; the virtual call
      // still reaches the file dialog's version.
      static_cast<QDialog*>(guard.data())->accept();
      if (qEnvironmentVariableIsSet("TEVRA_DRIVER_DEBUG") && guard && guard->isVisible())
        qDebug("still open: dir %s selected %s modal %s",
               qPrintable(guard->directory().absolutePath()),
               qPrintable(guard->selectedFiles().join(",")),
               qPrintable(Describe(QApplication::activeModalWidget())));
      // Starting from 200, this allows 201 attempts with 20 ms pauses, so at least 4 seconds
      // before giving up. The guard is tested again because accept() may have closed the dialog.
      if (guard && guard->isVisible() && left > 0)
        if (auto again = self.lock())
          QTimer::singleShot(20, guard, [again, left] { (*again)(left - 1); });
    };
    // Later: accepting may open a box of its own (the overwrite question), which must find the
    // driver's polling free.
    QTimer::singleShot(0, dialog, [attempt] { (*attempt)(200); });
  };
}

// Forgets a window as soon as it hides. Without this, a dialog object hidden and shown again
// between two polls would still equal top_ and never be answered.
bool TModalDriver::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Hide) {
    handled_.remove(static_cast<QWidget*>(watched));
    if (top_ == watched) top_ = nullptr;
  }
  return QObject::eventFilter(watched, event);
}

void TModalDriver::Poll() {
  for (auto it = handled_.begin(); it != handled_.end();) {
    if (!*it || !(*it)->isVisible())
      it = handled_.erase(it);
    else
      ++it;
  }
  QWidget* w = QApplication::activeModalWidget();
  // Acts only when the active modal widget changes, so a dialog that stays open over many polls
  // uses up one handler, not one per tick.
  if (w == top_) return;
  top_ = w;
  if (!w) return;
  if (handled_.contains(w)) {
    // Back in a window whose nested window has closed: the next handler acts there, if any.
    const bool due =
        !handlers_.empty() && handlers_.front().backTo && w->inherits(handlers_.front().backTo);
    if (!due) return;
  } else {
    handled_.insert(w);
    // A window shown again (the same dialog object) is a new showing to answer.
    w->installEventFilter(this);
    // Drops a deleted window from the set, so the loop above does not call isVisible() on it.
    connect(w, &QObject::destroyed, this, [this, w] { handled_.remove(w); });
    const QString description = Describe(w);
    seen << description;
    if (qEnvironmentVariableIsSet("TEVRA_DRIVER_DEBUG"))
      qDebug("modal: %s", qPrintable(description));
    if (handlers_.empty() || handlers_.front().backTo) {
      unexpected << description;
      if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
      return;
    }
  }
  // Taken off the queue before it runs, so the queue holds only what is still to come and the
  // handler may add to it.
  Handler handler = std::move(handlers_.front().handler);
  handlers_.pop_front();
  handler(w);
}

// Both conditions are needed: the last handler leaves the queue before it runs, so an empty queue
// alone does not mean its dialog has closed. Returns false on timeout.
bool TModalDriver::WaitIdle(int timeoutMs) {
  return QTest::qWaitFor([this] { return handlers_.empty() && !QApplication::activeModalWidget(); },
                         timeoutMs);
}

void Later(std::function<void()> f) {
  QTimer::singleShot(0, qApp, std::move(f));
}

TSoundRecorder::TSoundRecorder() {
  SetSoundObserver(
      [this](SystemSound s) { sounds << (s == SystemSound::Error ? "error" : "information"); });
}

// The observer captures this, so it must be replaced before the recorder goes away.
TSoundRecorder::~TSoundRecorder() {
  SetSoundObserver({});
}

// Never returns null: qFatal ends the process when the name is unknown, so callers need no check.
QAction* Action(TMainForm& form, const char* name) {
  auto* a = form.findChild<QAction*>(name);
  if (!a) qFatal("no action %s", name);
  return a;
}

QWidget* Control(TMainForm& form, const char* name) {
  auto* w = form.findChild<QWidget*>(name);
  if (!w) qFatal("no control %s", name);
  return w;
}

void Trigger(TMainForm& form, const char* name) {
  Action(form, name)->trigger();
}

// The answers are queued before the trigger, since the action may block in its first dialog. R
// goes into the input box and the dialog after it is accepted; then the form has up to 60 seconds
// to finish.
void Compare(TMainForm& form, TModalDriver& driver, const QString& R) {
  driver.Answer(R).Accept();
  Trigger(form, "RunTestItem");
  QVERIFY(QTest::qWaitFor([&] { return !form.Busy(); }, 60000));
  QVERIFY(driver.WaitIdle());
}

// Gives one mark per group: "+" when all its items are enabled, "-" when none is, "!" when they
// disagree. Two of the three Scores items enabled gives "Scores!".
QString CommandStates(TMainForm& form) {
  struct Group {
    const char* label;
    std::vector<const char*> items;
  };
  const std::vector<Group> groups{
      {"Open", {"FileOpenItem", "OpenBtn"}},
      {"View", {"FileViewItem"}},
      {"Tests", {"RunTestItem", "TestBtn"}},
      {"LDA", {"RunAnalysisItem", "FunctionBtn"}},
      {"Scores", {"SaveScoresItem", "PlotScoresItem", "ScoresBtn"}},
      {"Series",
       {"SaveTSquaredItem", "SaveLambdaItem", "PlotTSquaredItem", "PlotLambdaItem", "TSquaredBtn",
        "LambdaBtn"}},
      {"ClearMRU", {"OptionsClearFilesListItem"}},
  };
  QStringList out;
  for (const Group& g : groups) {
    int on = 0, n = 0;
    for (const char* name : g.items) {
      ++n;
      // Names are looked up as actions first, then as widgets; one that is neither ends the
      // process in Control.
      if (auto* a = form.findChild<QAction*>(name))
        on += a->isEnabled();
      else
        on += Control(form, name)->isEnabled();
    }
    out << QString(g.label) + (on == n ? "+" : on == 0 ? "-" : "!");
  }
  return out.join(" ");
}

QString TempDir(const QString& name) {
  // One folder per test process, removed when it ends (TEVRA_KEEP_TEST_FILES=1 keeps it), so that
  // test runs side by side never share or delete each other's files.
  static QTemporaryDir root(QDir::temp().filePath(QStringLiteral("tevra-shell-tests-XXXXXX")));
  static const bool autoRemove = [] {
    root.setAutoRemove(!qEnvironmentVariableIsSet("TEVRA_KEEP_TEST_FILES"));
    return true;
  }();
  (void)autoRemove;
  const QString path = QDir(root.path()).filePath(name);
  // Each call empties the folder, so a second call with the same name deletes what the first one's
  // user wrote there.
  QDir(path).removeRecursively();
  QDir().mkpath(path);
  return path;
}

QString ExamplePath(const QString& name) {
  return QStringLiteral(TEVRA_EXAMPLES_DIR "/") + name;
}

QString WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write");
  return path;
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

}  // namespace tevra::shell::test
