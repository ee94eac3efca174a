#pragma once
// How an operation ended, as one value: it completed, it failed (with the text to show), or the
// user cancelled it. Every layer reports a failure the user must see this way (drawing a chart,
// saving a file, reading a table, a statistic that cannot be computed); the result structs of the
// analyses carry the same endings beside the stage they stopped at.
//
//   TStatus s = SaveResultSeries(...);
//   if (s.Failed()) ... s.Message ...;  // the text as the operation worded it
//   total += DrawGraph();               // keeps the first ending that is not Ok
//
// Faults that the front ends' default error handler shows (data/Errors.h) stay exceptions.
#include <string>
#include <utility>

namespace tevra {

enum class StatusCode : unsigned char {
  Ok,
  Failed,    // Message says why; it may be empty where the caller words the failure itself
  Cancelled  // by the user; nothing to show
};

struct TStatus {
  StatusCode Code = StatusCode::Ok;
  std::string Message;  // a failure's text; empty otherwise

  static TStatus Success() { return {}; }
  static TStatus Failure(std::string message = {}) {
    return {StatusCode::Failed, std::move(message)};
  }
  static TStatus Cancel() { return {StatusCode::Cancelled, {}}; }

  bool Ok() const { return Code == StatusCode::Ok; }
  bool Failed() const { return Code == StatusCode::Failed; }
  bool Cancelled() const { return Code == StatusCode::Cancelled; }
  // True when Ok, as std::optional and std::expected test: `if (!ReadDataFile(...))`.
  explicit operator bool() const { return Ok(); }

  // Keeps the first ending other than Ok of a sequence of steps.
  TStatus& operator+=(const TStatus& later) {
    if (Ok()) *this = later;
    return *this;
  }
};

}  // namespace tevra
