#pragma once
// The parts of a zip package (a workbook's XML files) read as streams of XML events, through libzip
// and expat: no part is held whole, and no part unpacks to more than a given number of bytes.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct zip;

namespace tevra {

// What an XML part tells its reader. Names are "namespace-uri|local-name" (or the local name alone
// when it has no namespace); Attributes are name, value, name, value, ..., then null.
class TXmlHandler {
 public:
  virtual ~TXmlHandler() = default;
  virtual void Start(std::string_view Name, const char** Attributes) = 0;
  virtual void End(std::string_view Name) = 0;
  virtual void Text(std::string_view Text) = 0;
  // A message set here stops the reading with it.
  std::string Error;
};

// The local part of an expanded name ("uri|c" gives "c").
std::string_view LocalName(std::string_view Name);
// The value of the attribute whose expanded name is Name, or null.
const char* FindAttribute(const char** Attributes, std::string_view Name);
// The same by local name, whatever its namespace.
const char* FindLocalAttribute(const char** Attributes, std::string_view Local);

class TZipPackage {
 public:
  TZipPackage() = default;
  ~TZipPackage();
  TZipPackage(const TZipPackage&) = delete;
  TZipPackage& operator=(const TZipPackage&) = delete;

  // Opens a file, or bytes that must outlive the package. False with a message.
  bool OpenFile(const std::string& FileName, std::string& Error);
  bool OpenBytes(std::string_view Bytes, std::string& Error);

  bool Has(const std::string& Part) const;
  // Streams the part through an XML parser into Handler. A document type declaration (and so
  // every entity definition) is refused; a part that declares or unpacks to more than MaxBytes is
  // refused as soon as that is known. Cancelled is asked after every 64 KiB; when it returns true
  // the reading stops with WasCancelled set and no message.
  bool ParsePart(const std::string& Part, TXmlHandler& Handler, std::uint64_t MaxBytes,
                 std::string& Error, const std::function<bool()>& Cancelled = {},
                 bool* WasCancelled = nullptr);

 private:
  ::zip* zip_ = nullptr;
};

}  // namespace tevra
