#pragma once
// Test doubles of the chart's interfaces: a canvas that records every call with the pen, brush and
// font in effect, a chart host with scripted dialog answers, and a printer page.
//
// Use: FakeChartHost host; TVantrelGraph graph(host); ... host.canvas.ops holds what was drawn on
// the picture since the last SetPictureSize or Clear(). Text extents follow fixed fake metrics
// (CharWidth/LineHeight of the font size) so that expected coordinates can be computed by hand.
#include <algorithm>
#include <deque>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "chart/ChartCanvas.h"
#include "chart/ChartHost.h"
#include "chart/ChartText.h"
#include "chart/PrinterTarget.h"
#include "data/Errors.h"

namespace tevra::test {

enum class OpKind { Rectangle, MoveTo, LineTo, TextOut, Pie, Polygon };

struct CanvasOp {
  OpKind kind;
  std::vector<int> args;  // the coordinates as passed
  std::vector<TPoint> points;
  std::string text;
  TColor pen = 0, brush = 0, font = 0;
  int penWidth = 1;
  TPenStyle penStyle = TPenStyle::Solid;
  std::string fontName;
  int fontSize = 0;
};

class RecordingCanvas : public TChartCanvas {
 public:
  std::vector<CanvasOp> ops;
  TColor penColor = kColorBlack, brushColor = kColorWhite, fontColor = kColorBlack;
  int penWidth = 1;
  TPenStyle penStyle = TPenStyle::Solid;
  std::string fontName = "Arial";
  int fontSize = 8;
  TPoint position;
  // After this many more primitives, the next one throws (throwStd: std::runtime_error instead
  // of tevra::Exception); -1: never.
  int throwAfter = -1;
  bool throwStd = false;
  long long primitives = 0;
  // With keepOps false nothing is stored; the largest coordinate and text are still tracked.
  bool keepOps = true;
  // Text extents times this: a printer, whose fonts are sized in points, at a higher resolution.
  int textScale = 1;
  int maxAbsCoordinate = 0;
  std::size_t longestText = 0;

  static int EffectiveSize(int size) { return size > 0 ? size : 8; }
  static int CharWidth(int size) { return std::max(1, EffectiveSize(size) / 2); }
  static int LineHeight(int size) { return EffectiveSize(size) + EffectiveSize(size) / 2; }

  void Clear() { ops.clear(); }

  void Rectangle(int X1, int Y1, int X2, int Y2) override {
    Add(OpKind::Rectangle, {X1, Y1, X2, Y2});
  }
  void MoveTo(int X, int Y) override {
    Add(OpKind::MoveTo, {X, Y});
    position = {X, Y};
  }
  void LineTo(int X, int Y) override {
    Add(OpKind::LineTo, {position.X, position.Y, X, Y});
    position = {X, Y};
  }
  void TextOut(int X, int Y, const std::string& Text) override {
    longestText = std::max(longestText, Text.size());
    Add(OpKind::TextOut, {X, Y}).text = Text;
  }
  int TextWidth(const std::string& Text) override {
    return static_cast<int>(CharCount(Text)) * CharWidth(fontSize) * textScale;
  }
  int TextHeight(const std::string&) override { return LineHeight(fontSize) * textScale; }
  void Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) override {
    Add(OpKind::Pie, {X1, Y1, X2, Y2, X3, Y3, X4, Y4});
  }
  void Polygon(const std::vector<TPoint>& Points) override {
    Add(OpKind::Polygon, {}).points = Points;
  }
  void SetPenColor(TColor c) override { penColor = c; }
  void SetPenWidth(int w) override { penWidth = w; }
  void SetPenStyle(TPenStyle s) override { penStyle = s; }
  void SetBrushColor(TColor c) override { brushColor = c; }
  void SetFontName(const std::string& n) override { fontName = n; }
  void SetFontSize(int s) override { fontSize = s; }
  void SetFontColor(TColor c) override { fontColor = c; }

  // --- Queries ---
  std::vector<const CanvasOp*> Of(OpKind kind) const {
    std::vector<const CanvasOp*> r;
    for (const CanvasOp& op : ops)
      if (op.kind == kind) r.push_back(&op);
    return r;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> r;
    for (const CanvasOp* op : Of(OpKind::TextOut)) r.push_back(op->text);
    return r;
  }
  // The first text drawn with exactly this content, or nullptr.
  const CanvasOp* FindText(const std::string& text) const {
    for (const CanvasOp& op : ops)
      if (op.kind == OpKind::TextOut && op.text == text) return &op;
    return nullptr;
  }
  // The last text drawn with exactly this content, or nullptr.
  const CanvasOp* FindLastText(const std::string& text) const {
    for (auto it = ops.rbegin(); it != ops.rend(); ++it)
      if (it->kind == OpKind::TextOut && it->text == text) return &*it;
    return nullptr;
  }
  // Rectangles filled with this brush colour.
  std::vector<const CanvasOp*> Boxes(TColor brush) const {
    std::vector<const CanvasOp*> r;
    for (const CanvasOp* op : Of(OpKind::Rectangle))
      if (op->brush == brush) r.push_back(op);
    return r;
  }

 private:
  CanvasOp scratch{};
  CanvasOp& Add(OpKind kind, std::vector<int> args) {
    ++primitives;
    if (throwAfter == 0) {
      throwAfter = -1;
      if (throwStd) throw std::runtime_error("canvas fault");
      throw Exception("canvas fault");
    }
    if (throwAfter > 0) --throwAfter;
    for (int a : args) maxAbsCoordinate = std::max(maxAbsCoordinate, a < 0 ? -a : a);
    if (!keepOps) {
      scratch = CanvasOp{};
      return scratch;
    }
    ops.push_back(CanvasOp{kind,
                           std::move(args),
                           {},
                           {},
                           penColor,
                           brushColor,
                           fontColor,
                           penWidth,
                           penStyle,
                           fontName,
                           fontSize});
    return ops.back();
  }
};

class FakeChartHost : public TChartHost {
 public:
  int controlWidth = 25, controlHeight = 25;
  int pictureWidth = 25, pictureHeight = 25;
  RecordingCanvas canvas;
  // Answers of InputQuery in order: a text is OK with that text, nullopt is Cancel. When empty:
  // Cancel.
  std::deque<std::optional<std::string>> answers;
  std::vector<std::string> events;  // "input: caption / prompt / value", "message: ...",
                                    // "cursor: default" / "cursor: size", "clipboard"
  int invalidations = 0;
  char decimalSeparator = '.';

  int ControlWidth() const override { return controlWidth; }
  int ControlHeight() const override { return controlHeight; }
  void SetPictureSize(int w, int h) override {
    pictureWidth = w;
    pictureHeight = h;
    canvas.Clear();
    events.push_back("picture: " + std::to_string(w) + "x" + std::to_string(h));
  }
  int PictureWidth() const override { return pictureWidth; }
  int PictureHeight() const override { return pictureHeight; }
  TChartCanvas& PictureCanvas() override { return canvas; }
  void Invalidate() override { ++invalidations; }
  bool InputQuery(const std::string& caption, const std::string& prompt,
                  std::string& value) override {
    events.push_back("input: " + caption + " / " + prompt + " / " + value);
    if (answers.empty()) return false;
    std::optional<std::string> a = answers.front();
    answers.pop_front();
    if (!a) return false;
    value = *a;
    return true;
  }
  void ShowMessage(const std::string& text) override { events.push_back("message: " + text); }
  void SetCursor(TChartCursor c) override {
    events.push_back(c == TChartCursor::SizeWE ? "cursor: size" : "cursor: default");
  }
  char DecimalSeparator() const override { return decimalSeparator; }
  void CopyPictureToClipboard() override { events.push_back("clipboard"); }
};

class FakePrinter : public TPrinterTarget {
 public:
  int pageWidth = 4800, pageHeight = 6600;
  std::string beginError, endError;
  std::vector<std::string> events;  // "begin", "end", "abort"
  RecordingCanvas canvas;

  int PageWidth() const override { return pageWidth; }
  int PageHeight() const override { return pageHeight; }
  TStatus BeginDoc() override {
    events.push_back("begin");
    return beginError.empty() ? TStatus{} : TStatus::Failure(beginError);
  }
  TStatus EndDoc() override {
    events.push_back("end");
    return endError.empty() ? TStatus{} : TStatus::Failure(endError);
  }
  void Abort() override { events.push_back("abort"); }
  TChartCanvas& Canvas() override { return canvas; }
};

}  // namespace tevra::test
