#pragma once
// The C locale's numbers on the calling thread while the object lives: for libraries that print
// numbers with printf into files that need a decimal point whatever the user's locale (Debian's
// libxlsxwriter writes "%.16G", which takes the decimal comma of de_DE and makes a workbook
// unreadable). uselocale acts on this thread only, so that the rest of the program keeps its own.
#include <locale.h>

namespace tevra {

class TCNumbersOnThisThread {
 public:
  TCNumbersOnThisThread() : c_(newlocale(LC_NUMERIC_MASK, "C", duplocale(LC_GLOBAL_LOCALE))) {
    if (c_) previous_ = uselocale(c_);
  }
  ~TCNumbersOnThisThread() {
    if (!c_) return;
    uselocale(previous_);
    freelocale(c_);
  }
  TCNumbersOnThisThread(const TCNumbersOnThisThread&) = delete;
  TCNumbersOnThisThread& operator=(const TCNumbersOnThisThread&) = delete;

 private:
  locale_t c_;
  locale_t previous_ = nullptr;
};

}  // namespace tevra
