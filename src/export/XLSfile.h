#pragma once
// A single-sheet Excel worksheet writer: cells are collected in memory and written as a stream of
// BIFF records (beginning of file, DIMENSIONS, one record per cell in the Excel 2.x cell layout,
// end of file). Record layouts follow Microsoft's "Excel 97-2007 Binary File Format (.xls)
// Specification" (BIFF2 INTEGER 0x0002, NUMBER 0x0003, LABEL 0x0004, cell attribute bytes
// "rgbAttr"). All numbers are little-endian.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "data/Errors.h"
#include "data/Status.h"

namespace tevra {

// A growable in-memory byte stream with a movable position; records are written into it and it is
// then written to the file in one go.
class TMemoryStream {
 public:
  void Write(const void* data, std::size_t count);
  std::size_t Position() const { return position_; }
  void Seek(std::size_t position);
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

class TMyFiler {
 public:
  explicit TMyFiler(TMemoryStream* stream = nullptr) : stream_(stream) {}
  void SetStream(TMemoryStream* stream) { stream_ = stream; }
  TMemoryStream* Stream() const { return stream_; }

 protected:
  TMemoryStream* stream_;
};

// The four operations record bodies are written with, straight to the target stream.
class TMyWriter : public TMyFiler {
 public:
  using TMyFiler::TMyFiler;
  void WriteByte(std::uint8_t value);
  void WriteWord(std::uint16_t value);      // little-endian
  void WriteDouble(double value);           // IEEE 754, little-endian
  void WriteText(const std::string& text);  // the bytes only: no length, no terminator
};

class TMyPersistent {
 public:
  virtual ~TMyPersistent() = default;
  virtual void WriteBody(TMyWriter& writer) const = 0;
  std::uint16_t Opcode() const { return opcode_; }

 protected:
  explicit TMyPersistent(std::uint16_t opcode) : opcode_(opcode) {}
  std::uint16_t opcode_;
};

class TData : public TMyPersistent {
 protected:
  using TMyPersistent::TMyPersistent;
};

// Beginning of file: version 0, worksheet (0x0010), build 0.
class TBOF : public TData {
 public:
  TBOF() : TData(0x0809) {}
  void WriteBody(TMyWriter& writer) const override;
};

// DIMENSIONS: fixed at rows 0..1000 and columns 0..100 whatever the sheet holds.
class TDimension : public TData {
 public:
  TDimension() : TData(0x0000) {}
  void WriteBody(TMyWriter& writer) const override;

  std::uint16_t FirstRow = 0;
  std::uint16_t RowLimit = 1000;
  std::uint16_t FirstColumn = 0;
  std::uint16_t ColumnLimit = 100;
};

// Cell attribute flags (bit numbers of TCellAttributes).
enum TCellAttribute : std::uint8_t {
  caHidden = 0,
  caLocked = 1,
  caShaded = 2,
  caBottomBorder = 3,
  caTopBorder = 4,
  caRightBorder = 5,
  caLeftBorder = 6,
  caLeft = 7,
  caCenter = 8,
  caRight = 9,
  caFill = 10,
};

// A set of TCellAttribute flags held in 16 bits.
class TCellAttributes {
 public:
  constexpr TCellAttributes() = default;
  constexpr TCellAttributes(std::initializer_list<TCellAttribute> flags) {
    for (TCellAttribute f : flags) bits_ = static_cast<std::uint16_t>(bits_ | (1u << f));
  }
  constexpr bool Contains(TCellAttribute f) const { return (bits_ >> f) & 1u; }
  constexpr std::uint16_t Bits() const { return bits_; }

 private:
  std::uint16_t bits_ = 0;
};

// The three attribute bytes of a cell record: byte 0 hidden/locked, byte 1 (number format and font)
// always 0, byte 2 shading, borders and alignment (left 1, centre 2, right 3, fill 4).
std::array<std::uint8_t, 3> EncodeCellAttributes(TCellAttributes attributes);

class TCell : public TData {
 public:
  // Cell header: 0-based row, 0-based column, the three attribute bytes.
  void WriteBody(TMyWriter& writer) const override;

  std::array<std::uint8_t, 3> Attributes{0, 0, 0};
  std::uint16_t Column = 0;  // 0-based
  std::uint16_t Row = 0;     // 0-based

 protected:
  using TData::TData;
};

// What AddCell is given to create a cell of a chosen class (the role of a virtual constructor).
using TCellClass = std::unique_ptr<TCell> (*)();

class TWordCell : public TCell {
 public:
  TWordCell() : TCell(0x0002) {}
  static std::unique_ptr<TCell> Create() { return std::make_unique<TWordCell>(); }
  void WriteBody(TMyWriter& writer) const override;

  std::uint16_t Value = 0;
};

class TDoubleCell : public TCell {
 public:
  TDoubleCell() : TCell(0x0003) {}
  static std::unique_ptr<TCell> Create() { return std::make_unique<TDoubleCell>(); }
  void WriteBody(TMyWriter& writer) const override;

  double Value = 0.0;
};

// A label longer than the one-byte length field can hold.
class ELabelTooLong : public Exception {
 public:
  explicit ELabelTooLong(std::size_t length);
};

class TStrCell : public TCell {
 public:
  static constexpr std::size_t MaxLength = 255;
  TStrCell() : TCell(0x0004) {}
  static std::unique_ptr<TCell> Create() { return std::make_unique<TStrCell>(); }
  void WriteBody(TMyWriter& writer) const override;

  // Raises ELabelTooLong (and keeps the old text) for more than 255 bytes.
  void SetValue(const std::string& value);
  const std::string& Value() const { return value_; }

 private:
  std::string value_;
};

// Holds the records in the order they were added and writes them.
class TDispatcher {
 public:
  explicit TDispatcher(std::uint16_t endOpcode) : EndOpcode(endOpcode) {}

  void Clear() { records_.clear(); }
  void SetStream(TMemoryStream* stream) {
    stream_ = stream;
    writer_.SetStream(stream);
  }
  // Appends the record; returns it.
  TMyPersistent* Add(std::unique_ptr<TMyPersistent> record);
  // Every record as opcode, body length and body, then the end-of-file record.
  void WriteAll();
  std::size_t RecordCount() const { return records_.size(); }

  const std::uint16_t EndOpcode;

 private:
  std::vector<std::unique_ptr<TMyPersistent>> records_;
  TMyWriter writer_;
  TMemoryStream* stream_ = nullptr;
};

class TXLSfile {
 public:
  TXLSfile();

  std::string FileName;

  // Drops every record, then adds a new TBOF and TDimension.
  void Clear();
  // Column and row numbers start at 1.
  TCell* AddCell(std::uint16_t column, std::uint16_t row, TCellAttributes attributes,
                 TCellClass cellClass);
  TWordCell* AddWordCell(std::uint16_t column, std::uint16_t row, TCellAttributes attributes,
                         std::uint16_t value);
  TDoubleCell* AddDoubleCell(std::uint16_t column, std::uint16_t row, TCellAttributes attributes,
                             double value);
  // Raises ELabelTooLong, adding nothing, for a text of more than 255 bytes.
  TStrCell* AddStrCell(std::uint16_t column, std::uint16_t row, TCellAttributes attributes,
                       const std::string& value);
  void AddRecord(std::unique_ptr<TMyPersistent> record);

  // The whole file as it would be written now.
  std::string Bytes();
  // Creates FileName (replacing an existing file) and writes the records, which stay in memory.
  // Failures to create, write or close come back as a text naming the file and the reason.
  TStatus WriteFile();

  TBOF* BOF() const { return bof_; }
  TDimension* Dimension() const { return dimension_; }

 private:
  std::unique_ptr<TDispatcher> dispatcher_;
  TBOF* bof_ = nullptr;
  TDimension* dimension_ = nullptr;
};

}  // namespace tevra
