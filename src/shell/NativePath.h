#pragma once
// File names as the system gives them (bytes, usually but not always UTF-8) inside QStrings,
// without loss: Qt decodes an ill-formed byte as U+FFFD, after which the file cannot be found
// again. Each byte of an ill-formed sequence is kept as the lone surrogate U+DC80..U+DCFF (the
// "surrogate escape" of PEP 383), which no well-formed text holds, and given back as that byte.
#include <QString>
#include <QUrl>
#include <string>
#include <string_view>

namespace tevra::shell {

// The name's bytes as a QString: UTF-8 decoded, other bytes escaped.
QString PathFromNative(std::string_view Bytes);
// The bytes that PathFromNative(Bytes) came from; any other QString as UTF-8.
std::string NativePath(const QString& Path);
// The local file that a file: URL names, its percent-encoded bytes kept as they are.
QString PathOfLocalUrl(const QUrl& Url);
// True when Path names an existing regular file (following links).
bool IsNativeFile(const QString& Path);

}  // namespace tevra::shell
