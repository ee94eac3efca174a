#pragma once
// The kinds of picture file that the report window saves a chart as, one row each: the save
// dialog's filter, the name's extension and the writer. A new kind is one more row.
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace tevra {
class TChartWidget;
}

namespace tevra::shell {

struct TPictureFormat {
  QString Filter;  // "PNG pictures (*.png)"
  QString Suffix;  // "png", compared without regard to letter case
  // Writes the chart drawn at `size` into the file; "" on success, else the text to show.
  std::function<std::string(TChartWidget& chart, const QString& fileName, const QSize& size)> Write;
};

// Every kind, the save dialog's default first.
const std::vector<TPictureFormat>& PictureFormats();
QStringList PictureFilters();
// The kind that the name's extension (of the name, not of its folders) asks for; null for none.
const TPictureFormat* PictureFormatOf(const QString& fileName);
// The refusal of a name with another extension, naming the kinds there are.
QString UnknownPictureTypeText(const QString& fileName);

// The largest side of a saved picture, in pixels (as the batch tool's --size).
constexpr int kMaxPictureSide = 8192;
// Asks for the picture's width and height, starting from `initial`; nothing on Cancel.
std::optional<QSize> AskPictureSize(QWidget* owner, const QSize& initial);

}  // namespace tevra::shell
