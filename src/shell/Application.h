#pragma once
// The application object of the desktop program. Its event delivery is the last line of the
// default error handler: a fault that escapes a command's own handling is shown there and the
// event loop goes on.
#include <QApplication>

namespace tevra::shell {

class TApplication : public QApplication {
  Q_OBJECT
 public:
  TApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tevra::shell
