// tevra: the desktop program. `tevra FILE.nts` opens that data file at start.
#include <QStringList>
#include <QTimer>
#include <cstdio>

#include "data/ConfigFile.h"
#include "data/OutputFile.h"
#include "shell/Application.h"
#include "shell/MainForm.h"
#include "shell/NativePath.h"

int main(int argc, char** argv) {
  tevra::shell::TApplication app(argc, argv);
  tevra::InstallTemporaryFileCleanup();  // a session's SIGTERM or SIGHUP leaves no partial file
  // From argv itself: Qt's arguments() lose the bytes of a name that is not UTF-8.
  QStringList files;
  for (int i = 1; i < argc; ++i) files << tevra::shell::PathFromNative(argv[i]);
  if (files.size() > 1)
    std::fprintf(stderr, "tevra: only one data file at a time; opening %s\n",
                 qPrintable(files.first()));

  tevra::shell::TMainForm window(QString::fromStdString(tevra::UserConfigPath("KESTOL.INI")));
  QObject::connect(&window, &tevra::shell::TMainForm::Closed, &app, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  window.show();
  if (!files.isEmpty())
    QTimer::singleShot(0, &window,
                       [&window, file = files.first()] { window.OpenFileAtStart(file); });
  return app.exec();
}
