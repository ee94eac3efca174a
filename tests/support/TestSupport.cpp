#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tevra::test {

std::vector<std::string> FakeUserInterface::Messages(const std::string& kind) const {
  std::vector<std::string> r;
  const std::string prefix = kind + ": ";
  for (const auto& e : events)
    if (e.rfind(prefix, 0) == 0) r.push_back(e.substr(prefix.size()));
  return r;
}

::testing::AssertionResult IsClose(double actual, double expected, double relTol, double absTol) {
  if (std::isnan(expected) ? std::isnan(actual) : actual == expected)
    return ::testing::AssertionSuccess();
  const double diff = std::fabs(actual - expected);
  if (diff <= absTol || diff <= relTol * std::fabs(expected)) return ::testing::AssertionSuccess();
  std::ostringstream os;
  os.precision(17);
  os << "actual " << actual << " vs expected " << expected << " (diff " << diff << ", rel tol "
     << relTol << ", abs tol " << absTol << ")";
  return ::testing::AssertionFailure() << os.str();
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string WriteTempFile(const std::string& name, const std::string& bytes) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "tevra-tests";
  if (info) dir /= std::string(info->test_suite_name()) + "." + info->name();
  std::filesystem::create_directories(dir);
  const auto path = dir / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return path.string();
}

}  // namespace tevra::test
