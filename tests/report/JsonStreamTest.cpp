// The streamed JSON: its text is byte for byte nlohmann's dump of the whole tree, for awkward
// values and for a whole report.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "TestSupport.h"
#include "report/JsonReport.h"
#include "report/JsonStream.h"
#include "session/ComparisonCommand.h"
#include "session/DiscriminantCommand.h"
#include "session/OpenData.h"

namespace tevra {
namespace {

using json = nlohmann::ordered_json;

// The replace handler writes U+FFFD for bytes that are not valid UTF-8. The default handler would
// throw on the "bad \xff" texts below. Since the tests compare byte for byte, the indent of 2 and
// the unescaped non-ASCII letters are part of what is checked.
std::string Dump(const json& j) {
  return j.dump(2, ' ', false, json::error_handler_t::replace);
}

// The sink appends each piece to one string and returns true, which asks for more. A failed write
// is recorded by EXPECT_TRUE without ending the test, so the text gathered so far is still
// returned and compared.
std::string Streamed(const json& tree, const TJsonStreams& streams) {
  std::string text;
  EXPECT_TRUE(WriteJsonStream(tree, streams, [&text](std::string_view piece) {
    text.append(piece);
    return true;
  }));
  return text;
}

TEST(JsonStream, TextIsTheDumpOfTheWholeTree) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Values whose text is easy to get wrong: -0.0 keeps its sign, 5e-324 is the smallest subnormal,
  // and NaN and the infinities are dumped as null. 9007199254740993 is 2^53 + 1, which a double
  // cannot hold, so a detour through double would change its last digit.
  const json scalars = json::array({-0.0,
                                    0.0,
                                    1e-300,
                                    5e-324,
                                    2.2250738585072014e-308,
                                    1.7976931348623157e308,
                                    0.1,
                                    1.0 / 3,
                                    100.0,
                                    1e21,
                                    123456789012345678.0,
                                    nan,
                                    inf,
                                    -inf,
                                    std::uint64_t{9007199254740993},
                                    std::numeric_limits<std::uint64_t>::max(),
                                    std::numeric_limits<std::int64_t>::min(),
                                    -1,
                                    true,
                                    false,
                                    nullptr});
  // The length 7 is given for the text with the NUL because a plain char pointer would end at "nul
  // ". The next-to-last text has bytes that are never valid UTF-8 and ends in a cut-off sequence.
  const json strings = json::array({"", "ä é 中 😀", "quote \" backslash \\ slash /", "\b\f\n\r\t",
                                    std::string("nul \0 x", 7), "\x01\x1f\x7f",
                                    "bad \xff\xfe utf-8 \xc3", "group = \"a\"\n"});
  // The sizes cover an array with no element, which dumps as [], one element without a comma, and
  // several with commas between them.
  for (const std::size_t n : {0, 1, 3}) {
    TJsonStreams streams;
    json tree;
    tree["empty_object"] = json::object();
    tree["empty_array"] = json::array();
    tree["scalars"] = scalars;
    // The callback runs when the array is written, not here, and runs again for Materialize. It
    // must therefore give the same elements each time, and what it captures by reference must
    // still be alive then.
    tree["streamed"] = streams.Array([&](TJsonArrayWriter& a) {
      for (std::size_t i = 0; i < n; ++i) {
        a.Add(scalars[i % scalars.size()]);
        // The braces make an object, as each inner pair starts with a string.
        a.Add({{"label", strings[i % strings.size()]}, {"pair", json::array({i, -0.0})}});
        a.Add(json::array());
        a.Add(strings);
      }
    });
    // Placeholders in arrays, in objects in arrays, and one streamed inside another.
    tree["nested"] =
        json::array({streams.Array([&](TJsonArrayWriter& a) {
                       // Indexing without a modulo is in range here: n is at most 3 and there are
                       // 8 strings.
                       for (std::size_t i = 0; i < n; ++i) a.Add(strings[i]);
                     }),
                     json{{"inner", streams.Array([&](TJsonArrayWriter& a) {
                             // The innermost callback takes i by value, since it may run after
                             // this loop has moved on. For n = 3 the deep arrays are [0], [0, 1]
                             // and [0, 1, 2]. Here streams.Array is called from inside a running
                             // callback, so the writer has to cope with placeholders made while it
                             // works.
                             for (std::size_t i = 0; i < n; ++i)
                               a.Add(json{{"deep", streams.Array([i](TJsonArrayWriter& b) {
                                             for (std::size_t k = 0; k <= i; ++k) b.Add(k);
                                           })}});
                           })},
                          {"after", 1.5}},
                     json::object()});
    // A key with non-ASCII letters, holding a streamed array that stays empty for every n.
    tree[strings[1].get<std::string>()] = streams.Array([](TJsonArrayWriter&) {});
    tree["last"] = strings;
    EXPECT_EQ(Streamed(tree, streams), Dump(Materialize(tree, streams))) << n;
  }
  // A tree without placeholders is the serializer's own text.
  EXPECT_EQ(Streamed(json{{"a", scalars}, {"b", strings}}, TJsonStreams()),
            Dump(json{{"a", scalars}, {"b", strings}}));
  // The root need not be an object or array.
  EXPECT_EQ(Streamed(json(nullptr), TJsonStreams()), "null");
}

TEST(JsonStream, ARefusingSinkStopsTheWriting) {
  TJsonStreams streams;
  std::size_t made = 0;
  // The loop must ask Failed() itself, or it would go on to a million rows. A row takes about 108
  // bytes with its indent, quotes, comma and line end, so a piece of a megabyte is full after
  // roughly 9700 rows, well below the limit of 20000.
  const json tree = {{"rows", streams.Array([&made](TJsonArrayWriter& a) {
                        for (int i = 0; i < 1000000 && !a.Failed(); ++i, ++made)
                          a.Add(std::string(100, 'x'));
                      })}};
  int calls = 0;
  EXPECT_FALSE(WriteJsonStream(tree, streams, [&calls](std::string_view) {
    ++calls;
    return false;
  }));
  EXPECT_EQ(calls, 1);
  EXPECT_LT(made, 20000u);  // it stopped after the first piece of about a megabyte
}

// 17 significant digits bring a double back unchanged. The longest such text has 24 characters and
// its terminator, so 32 are enough.
std::string Number(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

// A whole report with texts that need escaping in the group values and the labels: the streamed
// file is what dumping the whole tree wrote.
TEST(JsonStream, ReportFileIsTheDumpOfTheReportTree) {
  std::string csv = "name,group,x,y\n";
  const char* const labels[] = {"a\"b", "back\\slash", "tab\tin", "中文", "😀", "bad\xff",
                                "",     "new\nline",   "é",       "plain"};
  for (int i = 0; i < 40; ++i) {
    const std::string label = labels[i % 10];
    std::string quoted = "\"";
    // In a quoted CSV field a quote is written twice. The row number goes in before the closing
    // quote, so the labels are all different: row 0 becomes "a""b0" and reads back as a"b0.
    for (const char c : label) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    csv += quoted + std::to_string(i) + "\"," + (i % 2 ? "\"Grüße \"\"b\"\"\"" : "\"α\"") + "," +
           Number(i * 0.37 - (i % 3)) + "," + Number((i * 7 % 11) * 1.5e-7 + 1e-9 * i) + "\n";
  }
  const std::string path = test::WriteTempFile("escapes.csv", csv);
  TMainState state;
  state.Further.Enabled = true;
  test::FakeUserInterface ui;
  TImportOptions import;
  import.GroupColumn = "group";
  import.LabelColumn = "name";
  import.Variables = {"x", "y"};
  ASSERT_EQ(OpenDataFile(state, path, ui, {}, import), OpenResult::Opened);
  ASSERT_EQ(RunComparison(state, ui, {99, 17, true}), CommandResult::Completed)
      << ::testing::PrintToString(ui.events);
  ASSERT_EQ(RunDiscriminantAnalysis(state, ui), CommandResult::Completed);
  state.Request.Date = "2026-12-31T12:00:00Z";  // the same date in both texts

  const std::string whole = Dump(ReportJson(state, true, true, true, {"an error"})) + "\n";
  // Makes sure that the awkward group name and label do reach the report; otherwise the comparison
  // below could pass without testing any escaping.
  ASSERT_NE(whole.find("\"name\": \"group = Grüße \\\"b\\\"\""), std::string::npos);
  ASSERT_NE(whole.find("\"label\": \"a\\\"b0\""), std::string::npos);
  const std::string out = test::TestRunFolder() + "/report.json";
  ASSERT_EQ(WriteReportJsonFile(out, state, true, true, true, {"an error"}), "");
  EXPECT_EQ(test::ReadBytes(out), whole);
  // And for a run that got only as far as the data.
  std::string partial;
  // The same newline ends the text when it goes to a sink instead of a file.
  ASSERT_TRUE(WriteReportJson(
      [&partial](std::string_view piece) {
        partial.append(piece);
        return true;
      },
      state, true, false, false, {}));
  EXPECT_EQ(partial, Dump(ReportJson(state, true, false, false, {})) + "\n");
}

}  // namespace
}  // namespace tevra
