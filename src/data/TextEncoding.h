#pragma once
// Character encodings of texts read from data files: files written on Linux are UTF-8, older files
// carry the Windows-1252 code page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tevra {

// True when Bytes is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF):
// the well-formed byte sequences of the Unicode Standard, Table 3-7. Every reader of the program
// decides with this one rule, here and in Utf8CharLength.
bool IsValidUtf8(std::string_view Bytes);

// The same test on bytes that arrive in pieces: a sequence may be split between two pieces.
class Utf8Validator {
 public:
  void Feed(std::string_view Bytes);
  // True when everything fed so far is well-formed UTF-8 and ends on a whole sequence.
  bool Valid() const { return !bad_ && need_ == 0; }

 private:
  bool bad_ = false;
  int need_ = 0;  // continuation bytes still expected
  // The range of the next continuation byte (narrower after E0, ED, F0 and F4).
  unsigned char low_ = 0x80, high_ = 0xBF;
};

// The length in bytes of the UTF-8 character that starts at Text[i]; 1 for a byte that starts no
// well-formed sequence (as IsValidUtf8 decides), so that any bytes can be walked.
std::size_t Utf8CharLength(std::string_view Text, std::size_t i);
// The number of characters of Text, counted as Utf8CharLength walks it: what a monospaced column
// shows of a label.
std::size_t Utf8CharCount(std::string_view Text);

// A text of a file as a message quotes it: NUL, the other C0 control bytes except the line feed,
// and DEL become "\xHH", so that no byte cuts the message short or moves its cursor. The rest is
// kept as it is.
std::string EscapeControlBytes(std::string_view Text);

// Text for SVG and XML: &, <, >, " and ' as entities, control characters (which XML 1.0 does not
// allow) left out, and bytes that are no UTF-8 as U+FFFD.
std::string XmlEscape(std::string_view Text);

// Bytes read as Windows-1252 and written as UTF-8. The five bytes that the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same number, as
// the Windows conversion does.
std::string Windows1252ToUtf8(std::string_view Bytes);

}  // namespace tevra
