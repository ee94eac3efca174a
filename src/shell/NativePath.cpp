/*
 * Converts file names between system bytes and QString so that a name survives the round trip even
 * where it is not UTF-8. PathFromNative escapes stray bytes, NativePath undoes that, and the URL
 * and file checks build on these two.
 */
#include "shell/NativePath.h"

#include <sys/stat.h>

#include "data/TextEncoding.h"

namespace tevra::shell {

QString PathFromNative(std::string_view Bytes) {
  QString path;
  path.reserve(static_cast<qsizetype>(Bytes.size()));
  std::size_t i = 0;
  while (i < Bytes.size()) {
    const std::size_t n = Utf8CharLength(Bytes, i);
    const auto b = static_cast<unsigned char>(Bytes[i]);
    // ASCII ends at 0x7F, so a one-byte step at 0x80 or above is no character: 0xE9 becomes
    // U+DCE9.
    if (n == 1 && b >= 0x80)
      path += QChar(static_cast<char16_t>(0xDC00 + b));  // not UTF-8: kept as its byte
    else
      path += QString::fromUtf8(Bytes.data() + i, static_cast<qsizetype>(n));
    i += n;
  }
  return path;
}

std::string NativePath(const QString& Path) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(Path.size()));
  qsizetype start = 0;  // of the run of ordinary characters not yet converted
  const auto flush = [&](qsizetype end) {
    if (end > start) bytes += Path.mid(start, end - start).toStdString();
  };
  for (qsizetype i = 0; i < Path.size(); ++i) {
    const char16_t u = Path[i].unicode();
    // After a high surrogate the unit is half of a real pair, as in U+1F4A9 (D83D DCA9), and must
    // not turn into a byte.
    const bool escaped = u >= 0xDC80 && u <= 0xDCFF && (i == 0 || !Path[i - 1].isHighSurrogate());
    if (!escaped) continue;
    flush(i);
    bytes += static_cast<char>(u - 0xDC00);
    start = i + 1;
  }
  flush(Path.size());
  return bytes;
}

QString PathOfLocalUrl(const QUrl& Url) {
  // The fully encoded path is plain ASCII, so toLatin1 loses nothing; %E9 then becomes the byte
  // 0xE9.
  const QByteArray bytes = QByteArray::fromPercentEncoding(Url.path(QUrl::FullyEncoded).toLatin1());
  return PathFromNative(
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

bool IsNativeFile(const QString& Path) {
  struct stat st {};
  return ::stat(NativePath(Path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace tevra::shell
