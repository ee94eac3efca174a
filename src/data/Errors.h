#pragma once
// Faults that commands do not handle themselves. Each front end catches `Exception` in one place
// (its default error handler), shows `what()` and goes on with the state the command reached.
#include <stdexcept>
#include <string>

#include "data/TextEncoding.h"

namespace tevra {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A container index outside the readable or writable extent.
class EOutOfBounds : public Exception {
 public:
  EOutOfBounds() : Exception("Array Reference Out of Bounds") {}
};

// A container whose storage could not be obtained (or would exceed this computer's memory).
class EAllocateFailed : public Exception {
 public:
  EAllocateFailed() : Exception("Memory Allocation Failed") {}
};

// Text that should be a whole number and is not.
class EConvertError : public Exception {
 public:
  explicit EConvertError(const std::string& message) : Exception(message) {}
  // The text quoted with its control bytes escaped: what() ends at a NUL.
  static EConvertError InvalidInteger(const std::string& text) {
    return EConvertError("'" + EscapeControlBytes(text) + "' is not a valid integer value");
  }
};

// An invalid floating-point operation (0/0, a zero class width): C++ would yield NaN silently.
class EInvalidOp : public Exception {
 public:
  EInvalidOp() : Exception("Invalid floating point operation") {}
};

}  // namespace tevra
