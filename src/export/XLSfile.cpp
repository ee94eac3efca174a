/*
 * Builds a worksheet as a list of record objects and turns that list into bytes on demand. The Add
 * methods of TXLSfile hand records to a TDispatcher, which owns them and keeps their order. Bytes
 * lends the dispatcher a temporary TMemoryStream, and WriteAll then has each record write its own
 * body through the shared TMyWriter, filling in the length afterwards. WriteFile puts the same
 * bytes on disk. Clear must have run before cells are added, which the constructor sees to,
 * because it supplies the two leading records.
 */
#include "export/XLSfile.h"

#include <cstring>

#include "data/OutputFile.h"

namespace tevra {

void TMemoryStream::Write(const void* data, std::size_t count) {
  // Grows only when the write passes the end, so writing at an earlier position overwrites in
  // place and keeps the bytes after it. WriteAll relies on this to fill in lengths.
  if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
  std::memcpy(bytes_.data() + position_, data, count);
  position_ += count;
}

void TMemoryStream::Seek(std::size_t position) {
  // Seeking past the end fills the gap with zero bytes; seeking back never shortens the stream.
  if (position > bytes_.size()) bytes_.resize(position);
  position_ = position;
}

void TMyWriter::WriteByte(std::uint8_t value) {
  stream_->Write(&value, 1);
}

void TMyWriter::WriteWord(std::uint16_t value) {
  // Low byte first whatever the host's byte order: 0x0809 becomes 09 08.
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(value & 0xFF),
                             static_cast<std::uint8_t>(value >> 8)};
  stream_->Write(b, 2);
}

void TMyWriter::WriteDouble(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  std::uint8_t b[8];
  // Shifting the bit pattern keeps the order independent of the host: 1.0 (0x3FF0000000000000)
  // gives six zero bytes, then F0 3F.
  for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  stream_->Write(b, 8);
}

void TMyWriter::WriteText(const std::string& text) {
  stream_->Write(text.data(), text.size());
}

void TBOF::WriteBody(TMyWriter& writer) const {
  writer.WriteWord(0x0000);  // version
  writer.WriteWord(0x0010);  // worksheet
  writer.WriteWord(0x0000);  // build
}

void TDimension::WriteBody(TMyWriter& writer) const {
  writer.WriteWord(FirstRow);
  writer.WriteWord(RowLimit);
  writer.WriteWord(FirstColumn);
  writer.WriteWord(ColumnLimit);
}

std::array<std::uint8_t, 3> EncodeCellAttributes(TCellAttributes a) {
  std::array<std::uint8_t, 3> bytes{0, 0, 0};
  // Each flag here has a bit of its own, so adding works like OR: hidden and locked together give
  // 0xC0.
  if (a.Contains(caHidden)) bytes[0] += 0x80;
  if (a.Contains(caLocked)) bytes[0] += 0x40;
  if (a.Contains(caShaded)) bytes[2] += 0x80;
  if (a.Contains(caBottomBorder)) bytes[2] += 0x40;
  if (a.Contains(caTopBorder)) bytes[2] += 0x20;
  if (a.Contains(caRightBorder)) bytes[2] += 0x10;
  if (a.Contains(caLeftBorder)) bytes[2] += 0x08;
  // The alignment field holds one value: left wins over centre, centre over right.
  if (a.Contains(caLeft))
    bytes[2] += 1;
  else if (a.Contains(caCenter))
    bytes[2] += 2;
  else if (a.Contains(caRight))
    bytes[2] += 3;
  if (a.Contains(caFill)) bytes[2] += 4;
  return bytes;
}

void TCell::WriteBody(TMyWriter& writer) const {
  writer.WriteWord(Row);
  writer.WriteWord(Column);
  for (std::uint8_t b : Attributes) writer.WriteByte(b);
}

void TWordCell::WriteBody(TMyWriter& writer) const {
  // The shared 7-byte header has to come first; with the value the body is 9 bytes.
  TCell::WriteBody(writer);
  writer.WriteWord(Value);
}

void TDoubleCell::WriteBody(TMyWriter& writer) const {
  TCell::WriteBody(writer);
  writer.WriteDouble(Value);
}

ELabelTooLong::ELabelTooLong(std::size_t length)
    : Exception("A worksheet label holds at most 255 bytes; this one has " +
                std::to_string(length)) {}

void TStrCell::SetValue(const std::string& value) {
  if (value.size() > MaxLength) throw ELabelTooLong(value.size());
  value_ = value;
}

void TStrCell::WriteBody(TMyWriter& writer) const {
  TCell::WriteBody(writer);
  // The cast loses nothing: value_ is changed only by SetValue, which refuses more than 255 bytes.
  writer.WriteByte(static_cast<std::uint8_t>(value_.size()));
  writer.WriteText(value_);
}

TMyPersistent* TDispatcher::Add(std::unique_ptr<TMyPersistent> record) {
  records_.push_back(std::move(record));
  // The pointer stays valid while the vector grows, since only the unique_ptrs move, but Clear
  // destroys the record.
  return records_.back().get();
}

void TDispatcher::WriteAll() {
  for (const auto& record : records_) {
    writer_.WriteWord(record->Opcode());
    writer_.WriteWord(0);  // placeholder for the body length
    const std::size_t start = stream_->Position();
    record->WriteBody(writer_);
    const std::size_t length = stream_->Position() - start;
    // The length is known only now, so step back over the placeholder. For the first record, TBOF,
    // start is 4 and the body 6 bytes: 6 is written at offset 2, then writing resumes at 10.
    stream_->Seek(start - 2);
    writer_.WriteWord(static_cast<std::uint16_t>(length));
    stream_->Seek(start + length);
  }
  writer_.WriteWord(EndOpcode);
  writer_.WriteWord(0);
}

TXLSfile::TXLSfile() : dispatcher_(std::make_unique<TDispatcher>(10)) {
  Clear();
}

void TXLSfile::Clear() {
  // Invalidates every cell pointer handed out earlier; bof_ and dimension_ are replaced just
  // below.
  dispatcher_->Clear();
  bof_ = static_cast<TBOF*>(dispatcher_->Add(std::make_unique<TBOF>()));
  dimension_ = static_cast<TDimension*>(dispatcher_->Add(std::make_unique<TDimension>()));
}

TCell* TXLSfile::AddCell(std::uint16_t column, std::uint16_t row, TCellAttributes attributes,
                         TCellClass cellClass) {
  std::unique_ptr<TCell> cell = cellClass();
  // Stored 0-based; the 16-bit arithmetic wraps consistently, so row 65536 passed as 0 lands in the
  // last row, 65535.
  cell->Column = static_cast<std::uint16_t>(column - 1);
  cell->Row = static_cast<std::uint16_t>(row - 1);
  cell->Attributes = EncodeCellAttributes(attributes);
  // Taken before the move, which leaves cell empty.
  TCell* result = cell.get();
  AddRecord(std::move(cell));
  return result;
}

TWordCell* TXLSfile::AddWordCell(std::uint16_t column, std::uint16_t row,
                                 TCellAttributes attributes, std::uint16_t value) {
  auto* cell = static_cast<TWordCell*>(AddCell(column, row, attributes, &TWordCell::Create));
  cell->Value = value;
  return cell;
}

TDoubleCell* TXLSfile::AddDoubleCell(std::uint16_t column, std::uint16_t row,
                                     TCellAttributes attributes, double value) {
  auto* cell = static_cast<TDoubleCell*>(AddCell(column, row, attributes, &TDoubleCell::Create));
  cell->Value = value;
  return cell;
}

TStrCell* TXLSfile::AddStrCell(std::uint16_t column, std::uint16_t row, TCellAttributes attributes,
                               const std::string& value) {
  // Refused before anything is added: the one-byte length would silently cut the text and leave
  // the rest of it to be read as further records.
  if (value.size() > TStrCell::MaxLength) throw ELabelTooLong(value.size());
  auto* cell = static_cast<TStrCell*>(AddCell(column, row, attributes, &TStrCell::Create));
  cell->SetValue(value);
  return cell;
}

void TXLSfile::AddRecord(std::unique_ptr<TMyPersistent> record) {
  dispatcher_->Add(std::move(record));
}

std::string TXLSfile::Bytes() {
  TMemoryStream stream;
  dispatcher_->SetStream(&stream);
  dispatcher_->WriteAll();
  // The stream is local, so the dispatcher must not keep its address.
  dispatcher_->SetStream(nullptr);
  return stream.Bytes();
}

TStatus TXLSfile::WriteFile() {
  const std::string bytes = Bytes();
  TOutputFile file(FileName);
  if (file.Create() && file.Write(bytes)) file.Close();
  if (file.ErrorText().empty()) return {};
  return TStatus::Failure(file.ErrorText());
}

}  // namespace tevra
