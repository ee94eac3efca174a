#pragma once
// Writing a picture to a file, whole or not at all: the image is encoded in memory, then written
// through TOutputFile (a temporary file renamed over the target), so that a full disk leaves an
// existing file as it was and the message names the file and the system's reason.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <string>
#include <string_view>

#include "data/OutputFile.h"

namespace tevra {

// Writes `image` in `format` ("BMP", "PNG"; always given, since Qt would otherwise guess it from
// the name). Returns "" on success, else the text to show.
inline std::string WriteImageFile(const QImage& image, const std::string& fileName,
                                  const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (!writer.write(image))
    return "Cannot write file \"" + fileName + "\". The picture cannot be encoded as " + format +
           ": " + writer.errorString().toStdString();
  return WriteWholeFile(
      fileName, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace tevra
