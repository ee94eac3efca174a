#pragma once
// Runs the comparison for the main window.
#include <QObject>

#include "analysis/Comparison.h"
#include "analysis/MainState.h"
#include "data/UserInterface.h"

class QWidget;

namespace tevra::shell {

class TComparisonRunner : public QObject {
  Q_OBJECT
 public:
  TComparisonRunner(TMainState& state, UserInterface& ui, QWidget* owner);
  ~TComparisonRunner() override;

  // Runs the comparison; Finished reports how it ended.
  void Start();
  bool Busy() const { return busy_; }
  // Asks a running job to stop.
  void Cancel();

 signals:
  void BusyChanged(bool busy);
  void Finished(tevra::CommandResult result);

 private:
  TMainState& state_;
  UserInterface& ui_;
  QWidget* owner_;
  bool busy_ = false;
};

}  // namespace tevra::shell
