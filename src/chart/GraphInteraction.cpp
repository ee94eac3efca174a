#include "chart/VantrelGraph.h"

namespace tevra {

TDrawStatus TVantrelGraph::ResizeGraph() {
  return DrawGraph();
}
TDrawStatus TVantrelGraph::PrintGraph(TPrinterTarget&) {
  return {};
}
void TVantrelGraph::CopyToClipboard() {
  host_.CopyPictureToClipboard();
}
TDrawStatus TVantrelGraph::ApplyDefaults() {
  return DrawGraph();
}
TDrawStatus TVantrelGraph::MouseDown(int, int) {
  return {};
}
TDrawStatus TVantrelGraph::MouseUp(int, int) {
  return {};
}
TDrawStatus TVantrelGraph::EditHeader() {
  return DrawGraph();
}
TDrawStatus TVantrelGraph::EditXAxisHeader() {
  return DrawGraph();
}
TDrawStatus TVantrelGraph::ShowValueInfo(int, int, int, int) {
  return {};
}

}  // namespace tevra
