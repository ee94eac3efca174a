#pragma once
// JSON written as it is made: a tree of the small parts, in which the long per-observation arrays
// are placeholders whose elements are produced one at a time while the text is written, so that a
// report of 10^7 observations never holds all of them as JSON values.
//
// The text is exactly what nlohmann's dump(2, ' ', false, error_handler_t::replace) gives for the
// tree with the arrays in full: the scalars and the parts without placeholders are written by the
// library's own serializer (its shortest round-trip numbers, its escaping and replacement of bytes
// that are no UTF-8), and the objects and arrays around the placeholders in its pretty-print layout
// (two blanks per level, "key": value, "[]" and "{}" when empty).
//
//   TJsonStreams streams;
//   json tree;
//   tree["scores"] = streams.Array([&](TJsonArrayWriter& a) { for (double x : xs) a.Add(x); });
//   WriteJsonStream(tree, streams, sink);  // or Materialize(tree, streams) for the whole tree
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tevra {

// Receives the elements of one streamed array, in order.
class TJsonArrayWriter {
 public:
  virtual ~TJsonArrayWriter() = default;
  virtual void Add(const nlohmann::ordered_json& element) = 0;
  // True once the output has failed: the producer may stop early.
  virtual bool Failed() const { return false; }
};

class TJsonStreams {
 public:
  using TElements = std::function<void(TJsonArrayWriter&)>;
  // A placeholder for an array whose elements `elements` produces when it is written (it may run
  // more than once, and must then produce the same elements; an element may hold placeholders
  // made while it runs). What it reads must outlive the writing.
  nlohmann::ordered_json Array(TElements elements);
  // The producer of a placeholder; null for any other value.
  const TElements* Find(const nlohmann::ordered_json& value) const;

 private:
  // A deque: a producer may make placeholders while it runs (nested streamed arrays) without
  // moving the others.
  std::deque<TElements> arrays_;
};

// Where the text goes: called with consecutive pieces of it; false stops the writing.
using TJsonSink = std::function<bool(std::string_view)>;

// Writes `tree` with its placeholders' arrays in full, as dump(2, ' ', false, replace) would
// write the materialized tree (no line end after it). False when the sink refused a piece.
bool WriteJsonStream(const nlohmann::ordered_json& tree, const TJsonStreams& streams,
                     const TJsonSink& sink);

// The tree with every placeholder replaced by its array in full.
nlohmann::ordered_json Materialize(nlohmann::ordered_json tree, const TJsonStreams& streams);

}  // namespace tevra
