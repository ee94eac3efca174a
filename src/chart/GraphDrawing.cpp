#include "chart/VantrelGraph.h"

namespace tevra {

TDrawStatus TVantrelGraph::DrawGraph() {
  return {};
}

}  // namespace tevra
