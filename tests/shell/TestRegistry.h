#pragma once
// The QtTest classes of the shell area register here; the test program runs one class (its first
// argument) or all of them.
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>

namespace tevra::shell::test {

using TestFactory = std::function<std::unique_ptr<QObject>()>;
std::map<QString, TestFactory>& TestRegistry();

}  // namespace tevra::shell::test

#define TEVRA_SHELL_TEST(Class)                                                                \
  static const bool Class##Registered = (                                                      \
      ::tevra::shell::test::TestRegistry()[#Class] = [] { return std::make_unique<Class>(); }, \
      true)
