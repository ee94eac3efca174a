#pragma once
// What the chart needs from the control that shows it: the control's size, the picture that the
// chart draws on, repainting, the title dialog, the cursor, the decimal separator and the
// clipboard. The Qt chart widget implements it; the tests use a fake.
//
// Use: a front end implements every function and passes itself to TVantrelGraph's constructor. The
// chart never opens a message box while drawing or resizing: drawing operations return their
// error (TStatus) and the front end reports it once per user action with ShowMessage, outside
// any paint or resize event.
#include <string>

#include "chart/ChartCanvas.h"

namespace tevra {

enum class TChartCursor { Default, SizeWE };

class TChartHost {
 public:
  virtual ~TChartHost() = default;

  // The control's client size in pixels.
  virtual int ControlWidth() const = 0;
  virtual int ControlHeight() const = 0;

  // Replaces the picture by a new white one of this size (either may be 0).
  virtual void SetPictureSize(int Width, int Height) = 0;
  virtual int PictureWidth() const = 0;
  virtual int PictureHeight() const = 0;
  // The canvas of the current picture. It keeps its pen, brush and font between drawings.
  virtual TChartCanvas& PictureCanvas() = 0;

  // The picture has changed: repaint the control when the event loop next runs (never at once).
  virtual void Invalidate() = 0;

  // A modal one-line input dialog with this caption and prompt, Value as the initial text. True
  // when the user pressed OK (Value then holds the answer); false on Cancel (Value unchanged).
  virtual bool InputQuery(const std::string& Caption, const std::string& Prompt,
                          std::string& Value) = 0;
  // A plain message box with an OK button; for the front end's own reports of drawing errors.
  virtual void ShowMessage(const std::string& Text) = 0;
  // The screen cursor over the control.
  virtual void SetCursor(TChartCursor Cursor) = 0;
  // The decimal separator of the user's locale, for the value inspection.
  virtual char DecimalSeparator() const = 0;
  // Places the picture on the clipboard as an image.
  virtual void CopyPictureToClipboard() = 0;
};

}  // namespace tevra
