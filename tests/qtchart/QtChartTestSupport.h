#pragma once
// Helpers of the Qt chart tests: pixel counts, chart fillings and a scoped environment variable.
#include <QImage>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "chart/ChartCanvas.h"
#include "chart/VantrelGraph.h"

namespace tevra::test {

inline QRgb Rgb(TColor c) {
  return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}

// How many pixels of the image have exactly this colour.
inline int CountColor(const QImage& image, TColor color) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  const QRgb want = Rgb(color);
  int n = 0;
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) n += (line[x] & 0xFFFFFF) == (want & 0xFFFFFF);
  }
  return n;
}

// Fills the chart the way the program's commands do: values[s][p] of series s + 1 at point p + 1,
// with short point labels and a legend per series, then UpdateGraph.
inline TStatus Fill(TVantrelGraph& graph, const std::vector<std::vector<double>>& values,
                    const std::string& caption = "Caption") {
  TStatus status;
  graph.ClearData();
  status += graph.SetXAxisHeader(caption);
  status += graph.SwapSeriesAndPoints();
  for (std::size_t s = 0; s < values.size(); ++s) {
    for (std::size_t p = 0; p < values[s].size(); ++p) {
      status += graph.SetValue(int(s) + 1, int(p) + 1, values[s][p]);
      status += graph.SetXLegend(int(p) + 1, "P" + std::to_string(p + 1));
    }
    status += graph.SetSeriesLegend(int(s) + 1, "Series " + std::to_string(s + 1));
  }
  status += graph.UpdateGraph();
  return status;
}

// Sets an environment variable (or unsets it with nullopt) until the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value)
      setenv(name_.c_str(), value->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_.c_str(), old_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace tevra::test
