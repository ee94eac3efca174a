#include "shell/HelpViewer.h"

namespace tevra::shell {

// The help window arrives with the help collection; until then there is no help to show.
bool HelpAvailable() {
  return !HelpCollectionFile().isEmpty();
}
QString HelpCollectionFile() {
  return {};
}
void ShowHelpContents(QWidget*) {}
void ShowHelpIndex(QWidget*) {}

}  // namespace tevra::shell
