/*
 * Checks the worksheet writer at two levels: the exact bytes it builds in memory, and the cells
 * that a separate reader finds in the file it saves. A test adds cells to a TXLSfile, then
 * compares Bytes() with the fixed head, the expected records and the end record. Tests that save
 * set FileName before WriteFile, which reports failure through a status, whereas an oversized
 * label throws. Records outlast both successful and failed writes, and several tests rely on this
 * by writing the same object again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "XlsReadBack.h"
#include "export/XLSfile.h"

using namespace tevra;
using namespace tevra::test;

namespace {

// Builds the string from an iterator range, so zero bytes are kept; a C string literal would end
// at the first one. Values above 127 become the char with the same bit pattern.
std::string Hex(const std::vector<int>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The beginning-of-file and DIMENSIONS records that start every sheet, and the end-of-file record.
const std::string kHead =
    Hex({0x09, 0x08, 0x06, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00,  //
         0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00, 0x64, 0x00});
const std::string kEnd = Hex({0x0A, 0x00, 0x00, 0x00});

}  // namespace

TEST(XLSfile, EmptySheetIsTwentySixBytesAndReadable) {
  TXLSfile xls;
  EXPECT_EQ(xls.Bytes(), kHead + kEnd);
  // 10 bytes of beginning-of-file record, 12 of DIMENSIONS and 4 of end-of-file.
  EXPECT_EQ(xls.Bytes().size(), 26u);

  xls.FileName = TempPath("empty.xls");
  ASSERT_TRUE(xls.WriteFile().Ok());
  EXPECT_EQ(ReadBytes(xls.FileName), kHead + kEnd);
  EXPECT_XLS_CELLS(xls.FileName, "");
}

// A cell record is a two-byte opcode, a two-byte body length, row, column, three attribute bytes
// and the value, low byte first. The add methods take column then row, counted from 1, while the
// record holds row then column, counted from 0: column 0x0102, row 0x0304 gives 03 03 01 01. The
// length leaves out its own four-byte header, so "Group" has 7 + 1 + 5 = 13, or 0x0D.
TEST(XLSfile, CellRecordsByteForByte) {
  struct Case {
    const char* what;
    void (*add)(TXLSfile&);
    std::string record;
  } cases[] = {
      {"label", [](TXLSfile& x) { x.AddStrCell(1, 1, {}, "Group"); },
       Hex({0x04, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05}) + "Group"},
      {"integer", [](TXLSfile& x) { x.AddWordCell(1, 3, {}, 2); },
       Hex({0x02, 0x00, 0x09, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00})},
      {"number", [](TXLSfile& x) { x.AddDoubleCell(2, 2, {}, 1.5); },
       Hex({0x03, 0x00, 0x0F, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,  //
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F})},
      {"empty label", [](TXLSfile& x) { x.AddStrCell(3, 2, {}, ""); },
       Hex({0x04, 0x00, 0x08, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00})},
      {"row and column above 255, little-endian",
       [](TXLSfile& x) { x.AddWordCell(0x0102, 0x0304, {}, 0xBEEF); },
       Hex({0x02, 0x00, 0x09, 0x00, 0x03, 0x03, 0x01, 0x01, 0x00, 0x00, 0x00, 0xEF, 0xBE})},
      {"negative number", [](TXLSfile& x) { x.AddDoubleCell(1, 1, {}, -2.0); },
       Hex({0x03, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0})},
  };
  for (const auto& c : cases) {
    TXLSfile xls;
    c.add(xls);
    EXPECT_EQ(xls.Bytes(), kHead + c.record + kEnd) << c.what;
  }
}

// In the third byte alignment is a number in the low bits, not one bit per flag, so only one can
// be stored. Fill adds 4 to it: centre with fill is 2 + 4 = 6. Borders and shading use the upper
// five bits, so a top border with right alignment is 0x20 + 3 = 0x23.
TEST(XLSfile, AttributeBytes) {
  struct Case {
    TCellAttributes flags;
    std::array<std::uint8_t, 3> bytes;
  } cases[] = {
      {{}, {0, 0, 0}},
      {{caHidden}, {0x80, 0, 0}},
      {{caHidden, caLocked}, {0xC0, 0, 0}},
      {{caShaded, caBottomBorder, caTopBorder, caRightBorder, caLeftBorder}, {0, 0, 0xF8}},
      {{caLeft}, {0, 0, 1}},
      {{caCenter}, {0, 0, 2}},
      {{caRight}, {0, 0, 3}},
      {{caLeft, caCenter}, {0, 0, 1}},  // one alignment only: left wins
      {{caCenter, caRight}, {0, 0, 2}},
      {{caLeft, caCenter, caRight}, {0, 0, 1}},
      {{caCenter, caFill}, {0, 0, 6}},
      {{caFill}, {0, 0, 4}},
      {{caLocked, caTopBorder, caRight}, {0x40, 0, 0x23}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeCellAttributes(c.flags), c.bytes) << "flags " << c.flags.Bits();
    // The bytes land after row and column in the cell record.
    TXLSfile xls;
    xls.AddWordCell(1, 1, c.flags, 0);
    const std::string bytes = xls.Bytes();
    // Offset 8 skips the four-byte record header and two bytes each of row and column.
    EXPECT_EQ(bytes.substr(kHead.size() + 8, 3), std::string(c.bytes.begin(), c.bytes.end()));
  }
}

TEST(XLSfile, WorksheetReadBackAndRewrittenIdentically) {
  TXLSfile xls;
  xls.FileName = TempPath("mixed.xls");
  xls.AddStrCell(1, 1, {}, "Group");
  xls.AddStrCell(2, 1, {caCenter}, "Score");
  xls.AddWordCell(1, 2, {}, 1);
  xls.AddDoubleCell(2, 2, {}, -2.25e-3);
  xls.AddWordCell(1, 3, {caLocked}, 65535);
  xls.AddDoubleCell(2, 3, {}, 1e300);
  // The head states 1000 rows (E8 03) and 100 columns (64 00) whatever is added, so row 1500 shows
  // that the reader still finds cells past them.
  xls.AddDoubleCell(5, 1500, {}, 0.1);  // beyond the fixed DIMENSIONS limits
  ASSERT_TRUE(xls.WriteFile().Ok());
  const std::string first = ReadBytes(xls.FileName);
  // The helpers take row before column, the reverse of the add calls: AddStrCell(2, 1, ...) is
  // expected as TextCell(1, 2, ...).
  EXPECT_XLS_CELLS(xls.FileName, TextCell(1, 1, "Group") + TextCell(1, 2, "Score") +
                                     NumberCell(2, 1, 1) + NumberCell(2, 2, -2.25e-3) +
                                     NumberCell(3, 1, 65535) + NumberCell(3, 2, 1e300) +
                                     NumberCell(1500, 5, 0.1));

  // The records stay: writing again gives the same file, and later cells are added to them.
  ASSERT_TRUE(xls.WriteFile().Ok());
  EXPECT_EQ(ReadBytes(xls.FileName), first);
  xls.AddStrCell(3, 1, {}, "More");
  ASSERT_TRUE(xls.WriteFile().Ok());
  const std::string third = ReadBytes(xls.FileName);
  // The last 4 bytes are the end-of-file record, which moves back when a cell is added; all before
  // it must stay the same.
  EXPECT_EQ(third.substr(0, first.size() - 4), first.substr(0, first.size() - 4));
  EXPECT_EQ(third.size(), first.size() + 16);  // a label record of 4 + 8 + 4 bytes

  // Clear leaves only the beginning-of-file and DIMENSIONS records.
  xls.Clear();
  EXPECT_EQ(xls.Bytes(), kHead + kEnd);
}

TEST(XLSfile, LabelOfMoreThan255BytesIsRefused) {
  TXLSfile xls;
  xls.FileName = TempPath("labels.xls");
  const std::string longest(255, 'x');
  xls.AddStrCell(1, 1, {}, longest);
  const std::string before = xls.Bytes();
  EXPECT_EQ(before.substr(kHead.size(), 4), Hex({0x04, 0x00, 0x07, 0x01}));  // body 8 + 255
  // Offset 11 is the label's length byte, after the header, row, column and attributes. Without
  // the cast, a signed char would read as -1.
  EXPECT_EQ(static_cast<unsigned char>(before[kHead.size() + 11]), 255);

  try {
    xls.AddStrCell(1, 2, {}, std::string(256, 'y'));
    ADD_FAILURE() << "a 256-byte label was accepted";
  } catch (const ELabelTooLong& e) {
    EXPECT_STREQ(e.what(), "A worksheet label holds at most 255 bytes; this one has 256");
  }
  EXPECT_EQ(xls.Bytes(), before);  // nothing was added

  TStrCell cell;
  cell.SetValue("kept");
  EXPECT_THROW(cell.SetValue(std::string(300, 'z')), ELabelTooLong);
  EXPECT_EQ(cell.Value(), "kept");

  ASSERT_TRUE(xls.WriteFile().Ok());
  EXPECT_XLS_CELLS(xls.FileName, TextCell(1, 1, longest));
}

TEST(XLSfile, CreateAndWriteFailuresNameTheFileAndReason) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full";
  TXLSfile xls;
  xls.AddWordCell(1, 1, {}, 7);
  const std::string records = xls.Bytes();

  // A folder that does not exist: nothing is written, the records stay.
  xls.FileName = TempPath("missing") + "/out.xls";
  TStatus status = xls.WriteFile();
  EXPECT_EQ(status.Message,
            "Cannot create file \"" + xls.FileName + "\". No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(xls.FileName));
  EXPECT_EQ(xls.Bytes(), records);

  // A device that is always full: the write fails and says so.
  const std::string full = TempPath("full.xls");
  // Creating the link fails if the name is taken, so this relies on TempPath having removed one
  // left by an earlier run.
  std::filesystem::create_symlink("/dev/full", full);
  xls.FileName = full;
  status = xls.WriteFile();
  EXPECT_EQ(status.Message, "Cannot write file \"" + full + "\". No space left on device");

  xls.FileName = TempPath("ok.xls");
  EXPECT_TRUE(xls.WriteFile().Ok());
  EXPECT_EQ(ReadBytes(xls.FileName), records);
}

TEST(XLSfile, AddRecordAndAddCellTakeAnyRecordOrCellClass) {
  // A record of another kind goes into the stream with its own opcode and measured length.
  struct TNote : TData {
    TNote() : TData(0x0055) {}
    void WriteBody(TMyWriter& w) const override {
      w.WriteByte(1);
      w.WriteText("ab");
    }
  };
  TXLSfile xls;
  xls.AddRecord(std::make_unique<TNote>());
  // The zero-based position is checked on the returned cell, which the test neither fills nor
  // deletes; its unset value is expected as eight zero bytes.
  TCell* cell = xls.AddCell(2, 1, {caFill}, &TDoubleCell::Create);
  ASSERT_NE(dynamic_cast<TDoubleCell*>(cell), nullptr);
  EXPECT_EQ(cell->Column, 1);
  EXPECT_EQ(cell->Row, 0);
  EXPECT_EQ(xls.Bytes(), kHead + Hex({0x55, 0x00, 0x03, 0x00, 0x01}) + "ab" +
                             Hex({0x03, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04,
                                  0, 0, 0, 0, 0, 0, 0, 0}) +
                             kEnd);
}
