/*
 * Backs the tests with text comparison, tolerance checks, locale switching, command runs and
 * temporary files. A command run creates its two capture files through WriteTempFile, lets the
 * shell redirect into them and reads them back as bytes. These files live below one folder per
 * process, which the first request creates and normal process exit removes. Golden comparison
 * reads the expected file the same way and checks it line by line, with placeholders for lines
 * that vary between runs.
 */
#include "TestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tevra::test {

std::vector<std::string> FakeUserInterface::Messages(const std::string& kind) const {
  std::vector<std::string> r;
  const std::string prefix = kind + ": ";
  // Searching backwards from position 0 can only match at the start. For kind "error", "error:
  // Zero sample size not allowed!" yields the text after the prefix and "cursor: arrow" is
  // skipped.
  for (const auto& e : events)
    if (e.rfind(prefix, 0) == 0) r.push_back(e.substr(prefix.size()));
  return r;
}

// A final newline adds no line, so "a" and "a\n" both give one line; empty text gives none.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

void ExpectMatchesGolden(const std::vector<std::string>& lines, const std::string& golden) {
  const std::vector<std::string> expected = SplitLines(ReadBytes(golden));
  ASSERT_FALSE(expected.empty()) << "cannot read " << golden;
  // Running to the longer length makes surplus and absent lines fail too, since the shorter side
  // supplies "<missing>".
  for (std::size_t i = 0; i < std::max(lines.size(), expected.size()); ++i) {
    const std::string got = i < lines.size() ? lines[i] : "<missing>";
    const std::string want = i < expected.size() ? expected[i] : "<missing>";
    if (want == "<date>") {
      EXPECT_EQ(got.rfind("Date of analysis - ", 0), 0u) << "line " << i + 1 << ": " << got;
    } else if (want == "<time>") {
      EXPECT_TRUE(got.rfind("Time of analysis - ", 0) == 0 ||
                  got.rfind("Analysis finished at - ", 0) == 0)
          << "line " << i + 1 << ": " << got;
    } else if (want == "<path>") {
      EXPECT_EQ(got.rfind("Input file name  - ", 0), 0u) << "line " << i + 1 << ": " << got;
    } else {
      EXPECT_EQ(got, want) << "line " << i + 1;
    }
  }
}

void ExpectMatchesGolden(const std::string& text, const std::string& golden) {
  ExpectMatchesGolden(SplitLines(text), golden);
}

::testing::AssertionResult IsClose(double actual, double expected, double relTol, double absTol) {
  // Exact equality comes first because equal infinities differ by NaN, which would fail both
  // tolerance tests below. An expected NaN accepts only NaN.
  if (std::isnan(expected) ? std::isnan(actual) : actual == expected)
    return ::testing::AssertionSuccess();
  const double diff = std::fabs(actual - expected);
  // Either tolerance suffices. For an expected 0 the relative bound is 0, so only absTol leaves
  // room.
  if (diff <= absTol || diff <= relTol * std::fabs(expected)) return ::testing::AssertionSuccess();
  std::ostringstream os;
  os.precision(17);
  os << "actual " << actual << " vs expected " << expected << " (diff " << diff << ", rel tol "
     << relTol << ", abs tol " << absTol << ")";
  return ::testing::AssertionFailure() << os.str();
}

ScopedLocale::ScopedLocale(const char* name) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // Copied because a later setlocale call may overwrite the returned string.
  previous_ = previous ? previous : "C";
  if (!std::setlocale(LC_ALL, name))
    ADD_FAILURE() << "the locale " << name
                  << " is missing: scripts/install-deps.sh creates it (localedef)";
}

ScopedLocale::~ScopedLocale() {
  std::setlocale(LC_ALL, previous_.c_str());
}

namespace {
std::string Quote(const std::string& s) {
  std::string q = "'";
  // A single quote closes the string, adds an escaped quote and reopens it: it's becomes
  // 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}
}  // namespace

CliRun RunCli(const std::string& arguments) {
  const char* cli = std::getenv("TEVRA_CLI");
  CliRun r;
  if (!cli) {
    ADD_FAILURE() << "TEVRA_CLI is not set";
    return r;
  }
  const std::string out = WriteTempFile("stdout.txt", "");
  const std::string err = WriteTempFile("stderr.txt", "");
  // The arguments go in unquoted, so the shell splits and expands them; the vector overload quotes
  // each one first. Input from /dev/null gives end of file at once instead of waiting on a
  // terminal.
  const std::string command =
      Quote(cli) + " " + arguments + " >" + Quote(out) + " 2>" + Quote(err) + " </dev/null";
  const int status = std::system(command.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadBytes(out);
  r.err = ReadBytes(err);
  return r;
}

CliRun RunCli(const std::vector<std::string>& args) {
  std::string arguments;
  for (const auto& a : args) arguments += (arguments.empty() ? "" : " ") + Quote(a);
  return RunCli(arguments);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

// The folder of this test process: made afresh (mkdtemp) under the system's temporary folder, so
// that concurrent runs (two build trees, the sanitizer build, a second user) never share a file,
// and removed when the process ends unless TEVRA_KEEP_TEST_FILES is set.
class RunFolder {
 public:
  RunFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tevra-tests-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the pattern holds the real name only after
    // this call.
    if (!::mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    path_ = pattern;
  }
  ~RunFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!std::getenv("TEVRA_KEEP_TEST_FILES")) std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

std::string TestRunFolder() {
  static const RunFolder folder;
  return folder.Path().string();
}

std::string WriteTempFile(const std::string& name, const std::string& bytes) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path dir = TestRunFolder();
  // Outside a running test there is no test info, and the file lands directly in the run folder.
  if (info) dir /= std::string(info->test_suite_name()) + "." + info->name();
  std::filesystem::create_directories(dir);
  const auto path = dir / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return path.string();
}

}  // namespace tevra::test
