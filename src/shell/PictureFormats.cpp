/*
 * Holds the table of picture kinds and the lookups and texts derived from it, plus the dialog that
 * asks for a size. Each row carries a writer closure: raster rows render the chart to an image and
 * encode it, vector rows hand a copied drawing to the chart writer. Filters, suffix matching and
 * the refusal text all read the same table, so a new row reaches them without further change.
 */
#include "shell/PictureFormats.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QSpinBox>

#include "qtchart/ChartPictures.h"
#include "qtchart/ChartWidget.h"
#include "qtchart/ImageFile.h"

namespace tevra::shell {

namespace {

// A raster picture in the encoder's format, always named: Qt would otherwise guess it from the
// file name.
TPictureFormat RasterFormat(const char* filter, const char* suffix, const char* format) {
  // The closure keeps the bare `format` pointer, so callers must pass a string that lives as long
  // as the table, such as a literal.
  return {QString::fromLatin1(filter), QString::fromLatin1(suffix),
          [format](TChartWidget& chart, const QString& fileName, const QSize& size) {
            std::string error;
            const QImage picture = chart.PictureOfSize(size, error);
            // A null image means that drawing failed; its error text is returned and no file is
            // written.
            if (picture.isNull()) return error;
            return WriteImageFile(picture, fileName.toStdString(), format);
          }};
}

// A vector picture (SVG, PDF) of the chart as it shows, laid out again for the size.
TPictureFormat VectorFormat(const char* filter, const char* suffix) {
  // The suffix doubles as the format name given to WriteChartPicture, held as the closure's own
  // string.
  return {QString::fromLatin1(filter), QString::fromLatin1(suffix),
          [format = std::string(suffix)](TChartWidget& chart, const QString& fileName,
                                         const QSize& size) {
            return WriteChartPicture(CopiedChartDrawing(chart.Graph()), fileName.toStdString(),
                                     format, size.width(), size.height());
          }};
}

}  // namespace

const std::vector<TPictureFormat>& PictureFormats() {
  // Built on the first call and never changed, so pointers from PictureFormatOf stay valid. Row
  // order is the order of the filters and of the refusal text.
  static const std::vector<TPictureFormat> formats{
      RasterFormat("Bitmap files (*.bmp)", "bmp", "BMP"),
      RasterFormat("PNG pictures (*.png)", "png", "PNG"),
      VectorFormat("SVG pictures (*.svg)", "svg"),
      VectorFormat("PDF documents (*.pdf)", "pdf"),
  };
  return formats;
}

QStringList PictureFilters() {
  QStringList filters;
  for (const TPictureFormat& f : PictureFormats()) filters << f.Filter;
  return filters;
}

const TPictureFormat* PictureFormatOf(const QString& fileName) {
  // Only the part after the last dot counts: "plot.v2.PNG" gives "PNG" and matches "png". A name
  // without a dot gives an empty suffix, which matches no row.
  const QString suffix = QFileInfo(fileName).suffix();
  for (const TPictureFormat& f : PictureFormats())
    if (suffix.compare(f.Suffix, Qt::CaseInsensitive) == 0) return &f;
  return nullptr;
}

QString UnknownPictureTypeText(const QString& fileName) {
  QStringList kinds;
  for (const TPictureFormat& f : PictureFormats()) kinds << "." + f.Suffix;
  // Needs at least one row. With the present four the text ends in ".bmp, .png, .svg or .pdf".
  const QString last = kinds.takeLast();
  // Both values go into one arg() call, so a "%2" inside the file name is not taken for a
  // placeholder.
  return QStringLiteral("Unknown picture type: \"%1\". A chart is saved as %2.")
      .arg(QFileInfo(fileName).fileName(),
           kinds.isEmpty() ? last : kinds.join(QStringLiteral(", ")) + " or " + last);
}

std::optional<QSize> AskPictureSize(QWidget* owner, const QSize& initial) {
  QDialog dialog(owner);
  dialog.setObjectName(QStringLiteral("PictureSizeDialog"));
  dialog.setWindowTitle(QStringLiteral("Picture Size"));
  auto* form = new QFormLayout(&dialog);
  const auto side = [&](const char* name, int value) {
    auto* box = new QSpinBox(&dialog);
    box->setObjectName(QString::fromLatin1(name));
    // The range comes before the value, since a spin box starts with 0 to 99 and would cut 640
    // down to 99.
    box->setRange(1, kMaxPictureSide);
    box->setSuffix(QStringLiteral(" pixels"));
    // An initial side outside the range moves to the nearest limit: 0 becomes 1, 10000 becomes
    // 8192.
    box->setValue(std::clamp(value, 1, kMaxPictureSide));
    return box;
  };
  QSpinBox* width = side("Width", initial.width());
  QSpinBox* height = side("Height", initial.height());
  form->addRow(QStringLiteral("&Width:"), width);
  form->addRow(QStringLiteral("&Height:"), height);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  // Closing the dialog or pressing Esc counts as Cancel here.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return QSize(width->value(), height->value());
}

}  // namespace tevra::shell
