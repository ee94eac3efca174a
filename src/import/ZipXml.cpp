/*
 * Opens a zip package from a file or from memory and streams one part at a time through expat into
 * a TXmlHandler. ParsePart drives the loop: XML_Parse calls OnStart, OnEnd and OnText for each
 * unpacked chunk, and these pass the events on to the handler. A handler stops the parse by
 * setting its Error, which ParsePart then hands to its caller. OpenFile or OpenBytes must succeed
 * before ParsePart, which uses zip_ unchecked.
 */
#include "import/ZipXml.h"

#include <expat.h>
#include <zip.h>

#include <cstring>
#include <vector>

namespace tevra {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// The text belongs to the zip_error_t, so it is copied before zip_error_fini releases it.
std::string ZipMessage(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// What expat hands back to each callback; doctype lets ParsePart tell a refused document type from
// malformed XML.
struct ParseState {
  TXmlHandler* handler;
  XML_Parser parser;
  bool doctype = false;
};

void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* s = static_cast<ParseState*>(data);
  // After XML_StopParser expat may still report the end of the element at hand.
  if (!s->handler->Error.empty()) return;
  s->handler->Start(name, attributes);
  // XML_FALSE makes the stop final: XML_Parse returns an error, which ends ParsePart's loop.
  if (!s->handler->Error.empty()) XML_StopParser(s->parser, XML_FALSE);
}

void OnEnd(void* data, const XML_Char* name) {
  auto* s = static_cast<ParseState*>(data);
  // After XML_StopParser expat may still report the end of the element at hand.
  if (!s->handler->Error.empty()) return;
  s->handler->End(name);
  if (!s->handler->Error.empty()) XML_StopParser(s->parser, XML_FALSE);
}

void OnText(void* data, const XML_Char* text, int length) {
  auto* s = static_cast<ParseState*>(data);
  // After XML_StopParser expat may still report the end of the element at hand.
  if (!s->handler->Error.empty()) return;
  // The text has no terminator, and expat may deliver one run of text in several calls.
  s->handler->Text(std::string_view(text, static_cast<std::size_t>(length)));
  if (!s->handler->Error.empty()) XML_StopParser(s->parser, XML_FALSE);
}

// Workbooks need no document type: refusing one refuses every entity expansion with it.
void OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  auto* s = static_cast<ParseState*>(data);
  s->doctype = true;
  XML_StopParser(s->parser, XML_FALSE);
}

}  // namespace

// Expat joins namespace and name with the bar set in ParsePart: "urn:x|row" gives "row", and a
// name without a bar comes back whole.
std::string_view LocalName(std::string_view Name) {
  const std::size_t bar = Name.rfind('|');
  return bar == Name.npos ? Name : Name.substr(bar + 1);
}

// Expat's list alternates names and values up to a null, hence the steps of two. Name must match
// in full, namespace included.
const char* FindAttribute(const char** Attributes, std::string_view Name) {
  for (; Attributes && *Attributes; Attributes += 2)
    if (Name == Attributes[0]) return Attributes[1];
  return nullptr;
}

// Ignores the namespace, so the first of two attributes with the same local name wins.
const char* FindLocalAttribute(const char** Attributes, std::string_view Local) {
  for (; Attributes && *Attributes; Attributes += 2)
    if (LocalName(Attributes[0]) == Local) return Attributes[1];
  return nullptr;
}

TZipPackage::~TZipPackage() {
  if (zip_) zip_discard(zip_);
}

bool TZipPackage::OpenFile(const std::string& FileName, std::string& Error) {
  int code = 0;
  zip_ = zip_open(FileName.c_str(), ZIP_RDONLY, &code);
  if (!zip_) {
    Error =
        "Cannot open \"" + FileName + "\" as a workbook (a zip package): " + ZipMessage(code) + "!";
    return false;
  }
  return true;
}

bool TZipPackage::OpenBytes(std::string_view Bytes, std::string& Error) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the bytes with the caller: libzip reads them in place, so they must outlive the
  // package.
  zip_source_t* source = zip_source_buffer_create(Bytes.data(), Bytes.size(), 0, &error);
  if (source) {
    zip_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    // An opened archive owns its source; after a failed open it is still ours to free.
    if (!zip_) zip_source_free(source);
  }
  if (!zip_) {
    Error = std::string("The file is not a workbook (a zip package): ") +
            zip_error_strerror(&error) + "!";
    zip_error_fini(&error);
    return false;
  }
  zip_error_fini(&error);
  return true;
}

bool TZipPackage::Has(const std::string& Part) const {
  return zip_ && zip_name_locate(zip_, Part.c_str(), 0) >= 0;
}

bool TZipPackage::ParsePart(const std::string& Part, TXmlHandler& Handler, std::uint64_t MaxBytes,
                            std::string& Error, const std::function<bool()>& Cancelled,
                            bool* WasCancelled) {
  // Whole MiB are shown as such: 4 << 30 bytes read "4096 MiB", 1000000 stays in bytes.
  const std::string tooLarge =
      "\"" + Part + "\" in the workbook unpacks to more than " +
      ((MaxBytes & ((1u << 20) - 1)) == 0 ? std::to_string(MaxBytes >> 20) + " MiB"
                                          : std::to_string(MaxBytes) + " bytes") +
      ": it is not read (a zip bomb looks like this)!";
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat(zip_, Part.c_str(), 0, &stat) != 0) {
    Error = "The workbook has no part \"" + Part + "\"!";
    return false;
  }
  // Refuses early on the declared size, which may be absent or wrong; the running total below
  // counts the real bytes.
  if ((stat.valid & ZIP_STAT_SIZE) && stat.size > MaxBytes) {
    Error = tooLarge;
    return false;
  }
  zip_file_t* file = zip_fopen(zip_, Part.c_str(), 0);
  if (!file) {
    Error = "Cannot unpack \"" + Part + "\" of the workbook: " + zip_strerror(zip_) + "!";
    return false;
  }
  XML_Parser parser = XML_ParserCreateNS(nullptr, '|');
  if (!parser) {
    zip_fclose(file);
    Error = "Out of memory!";
    return false;
  }
  ParseState state{&Handler, parser};
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(parser, OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser, OnText);
  XML_SetStartDoctypeDeclHandler(parser, OnDoctype);
  std::vector<char> buffer(kChunk);
  std::uint64_t total = 0;
  bool ok = true, cancelled = false;
  for (;;) {
    // Asked before each chunk, the first included, so a cancelled read may unpack nothing.
    if (Cancelled && Cancelled()) {
      cancelled = true;
      ok = false;
      break;
    }
    const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
    if (n < 0) {
      Error = "Cannot unpack \"" + Part + "\" of the workbook: " + zip_file_strerror(file) + "!";
      ok = false;
      break;
    }
    total += static_cast<std::uint64_t>(n);
    // Tested before parsing, so the handler gets nothing from the chunk that passes the bound;
    // exactly MaxBytes is still accepted.
    if (total > MaxBytes) {
      Error = tooLarge;
      ok = false;
      break;
    }
    // The empty read at the end is passed on as the final call, which makes expat report a
    // document cut short.
    if (XML_Parse(parser, buffer.data(), static_cast<int>(n), n == 0) != XML_STATUS_OK) {
      // The handler's error and the document type come first, since for both expat itself would
      // only report an aborted parse.
      if (!Handler.Error.empty())
        Error = Handler.Error;
      else if (state.doctype)
        Error = "\"" + Part + "\" of the workbook declares a document type, which is not read!";
      else
        Error = "\"" + Part + "\" of the workbook is not well-formed XML (line " +
                std::to_string(XML_GetCurrentLineNumber(parser)) +
                "): " + XML_ErrorString(XML_GetErrorCode(parser)) + "!";
      ok = false;
      break;
    }
    if (n == 0) break;
  }
  XML_ParserFree(parser);
  zip_fclose(file);
  if (WasCancelled) *WasCancelled = cancelled;
  // Cancelling returns false with an empty Error, so WasCancelled is what tells it from a failure.
  if (cancelled) Error.clear();
  return ok;
}

}  // namespace tevra
