// The shell area's test program: `test_shell CLASS [QtTest options]` runs one test class,
// `test_shell` runs them all. The windows are drawn offscreen.
#include <QDir>
#include <QTest>
#include <cstdlib>
#include <vector>

#include "TestRegistry.h"
#include "shell/Application.h"

namespace tevra::shell::test {
std::map<QString, TestFactory>& TestRegistry() {
  static std::map<QString, TestFactory> registry;
  return registry;
}
}  // namespace tevra::shell::test

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Settings of the user running the tests never count.
  if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME")) {
    const QString config = QDir::temp().filePath("tevra-shell-tests/config");
    QDir().mkpath(config);
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
  }
  tevra::shell::TApplication app(argc, argv);
  QString only;
  std::vector<char*> args{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (i == 1 && argv[i][0] != '-')
      only = argv[i];
    else
      args.push_back(argv[i]);
  }
  auto& registry = tevra::shell::test::TestRegistry();
  if (!only.isEmpty() && !registry.count(only)) {
    qCritical("no test class %s", qPrintable(only));
    return 2;
  }
  int failures = 0;
  for (const auto& [name, factory] : registry) {
    if (!only.isEmpty() && name != only) continue;
    std::unique_ptr<QObject> test = factory();
    failures += QTest::qExec(test.get(), static_cast<int>(args.size()), args.data());
  }
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
