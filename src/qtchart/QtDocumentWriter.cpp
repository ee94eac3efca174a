#include "qtchart/QtDocumentWriter.h"

#include <QBuffer>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextDocumentWriter>

#include "data/OutputFile.h"
#include "report/ReportRenderers.h"

namespace tevra {

namespace {

// A chart as the table of its data: the categories down, a column per series.
std::string ChartAsTable(const TDocChart& chart) {
  TDocTable t;
  t.Id = chart.Id;
  t.Caption = chart.Title + " (percent)";
  t.ColumnHeads.push_back(chart.XAxisTitle);
  for (const std::string& name : chart.SeriesNames) t.ColumnHeads.push_back(name);
  for (std::size_t j = 0; j < chart.Categories.size(); ++j) {
    std::vector<TCell> row = {TCell::Str(chart.Categories[j])};
    for (const auto& series : chart.Values)
      row.push_back(j < series.size() ? TCell::Num(series[j], 1) : TCell());
    t.Rows.push_back(std::move(row));
  }
  if (chart.CuttingPoint)
    t.Notes.push_back(chart.MarkLabel + " " + FormatSignificant(*chart.CuttingPoint));
  return RenderHtmlTable(t);
}

}  // namespace

std::string WriteDocumentWithQt(const std::string& format, const TReportDocument& doc,
                                const std::string& path) {
  THtmlOptions options;
  options.ChartSvg = ChartAsTable;
  options.MaxSeriesRows = 0;  // a paper gets the tables; the series are in the XLSX and JSON
  QTextDocument text;
  text.setHtml(QString::fromStdString(RenderHtml(doc, options)));
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  if (format == "pdf") {
    QPdfWriter pdf(&buffer);
    const bool us = QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
    pdf.setPageLayout(QPageLayout(QPageSize(us ? QPageSize::Letter : QPageSize::A4),
                                  QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                  QPageLayout::Millimeter));
    pdf.setTitle(QString::fromStdString(doc.Title));
    pdf.setCreator(QStringLiteral("%1 %2").arg(ProgramName(), ProgramVersion()));
    // print() pages the document to the writer's page and numbers the pages at their foot.
    text.print(&pdf);
  } else if (format == "odt") {
    QTextDocumentWriter writer(&buffer, "odf");
    if (!writer.write(&text)) return "Cannot make the OpenDocument text \"" + path + "\"";
  } else {
    return "Qt writes no " + format + " documents";
  }
  buffer.close();
  return WriteWholeFile(path, std::string_view(buffer.data().constData(),
                                               static_cast<std::size_t>(buffer.data().size())));
}

}  // namespace tevra
