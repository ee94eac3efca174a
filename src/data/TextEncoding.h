#pragma once
// Character encodings of texts read from data files: files written on Linux are UTF-8, older files
// carry the Windows-1252 code page.
#include <string>
#include <string_view>

namespace tevra {

// True when Bytes is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view Bytes);

// Bytes read as Windows-1252 and written as UTF-8. The five bytes that the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same number, as
// the Windows conversion does.
std::string Windows1252ToUtf8(std::string_view Bytes);

}  // namespace tevra
