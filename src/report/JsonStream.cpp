/*
 * Writes a JSON tree in which long arrays are placeholders, each a binary value whose subtype is
 * the index of a producer. The text writer opens by hand the containers that hold a placeholder,
 * runs the producers in place and leaves other values to the library's serializer. Both write to
 * one buffer, which goes to the sink whenever it is large enough. Materialize is the in-memory
 * counterpart and replaces placeholders by real arrays. A tree must be used with the TJsonStreams
 * that made its placeholders.
 */
#include "report/JsonStream.h"

#include <utility>

namespace tevra {

namespace {

using json = nlohmann::ordered_json;

// The serializer's output: kept in a buffer that the writer hands to the sink in pieces of about
// a megabyte.
class TBuffer final : public nlohmann::detail::output_adapter_protocol<char> {
 public:
  void write_character(char c) override { text.push_back(c); }
  void write_characters(const char* s, std::size_t length) override { text.append(s, length); }
  std::string text;
};

// A threshold, not a limit: the buffer is tested after a value is complete, so a piece can be
// larger than these 1048576 bytes.
constexpr std::size_t kPiece = std::size_t{1} << 20;

// Searches the subtree down to the first placeholder. Value repeats this at each level it opens,
// which stays cheap while the long arrays are placeholders and not part of the tree.
bool HasPlaceholder(const json& v, const TJsonStreams& streams) {
  if (streams.Find(v)) return true;
  if (v.is_object()) {
    for (const auto& [key, value] : v.items())
      if (HasPlaceholder(value, streams)) return true;
  } else if (v.is_array()) {
    for (const json& e : v)
      if (HasPlaceholder(e, streams)) return true;
  }
  return false;
}

}  // namespace

class TJsonTextWriter {
 public:
  TJsonTextWriter(const TJsonStreams& streams, const TJsonSink& sink)
      : streams_(streams),
        sink_(sink),
        buffer_(std::make_shared<TBuffer>()),
        serializer_(buffer_, ' ', json::error_handler_t::replace) {}

  // The value at nesting `indent` (in blanks), its first line already indented, as the
  // serializer's pretty print writes it.
  void Value(const json& v, unsigned indent) {
    if (failed_) return;
    if (const TJsonStreams::TElements* elements = streams_.Find(v)) {
      StreamedArray(*elements, indent);
    } else if (v.is_object() && HasPlaceholder(v, streams_)) {
      Raw("{\n");
      std::size_t i = 0;
      for (const auto& [key, value] : v.items()) {
        if (i++ > 0) Raw(",\n");
        Indent(indent + 2);
        // The key goes through the serializer as a string value, so it gets the same escaping and
        // replacement of invalid UTF-8 as other text.
        serializer_.dump(json(key), true, false, 2, indent + 2);
        Raw(": ");
        Value(value, indent + 2);
      }
      Raw("\n");
      Indent(indent);
      Raw("}");
    } else if (v.is_array() && HasPlaceholder(v, streams_)) {
      Raw("[\n");
      for (std::size_t i = 0; i < v.size(); ++i) {
        if (i > 0) Raw(",\n");
        Indent(indent + 2);
        Value(v[i], indent + 2);
      }
      Raw("\n");
      Indent(indent);
      Raw("]");
    } else {
      serializer_.dump(v, true, false, 2, indent);
    }
    // Runs after nested values and streamed elements too, since these also pass through Value;
    // this keeps the buffer from growing with the number of elements.
    Flush(kPiece);
  }

  bool Finish() {
    Flush(0);
    return !failed_;
  }
  bool Failed() const { return failed_; }

 private:
  // One streamed array: "[]" when it has no element, else as the serializer writes an array.
  class TArray final : public TJsonArrayWriter {
   public:
    TArray(TJsonTextWriter& w, unsigned indent) : w_(w), indent_(indent) {}
    void Add(const json& element) override {
      if (w_.failed_) return;
      // The first element opens the bracket, so a count of 0 tells End that nothing was written
      // and "[]" is due.
      w_.Raw(count_++ == 0 ? "[\n" : ",\n");
      w_.Indent(indent_ + 2);
      w_.Value(element, indent_ + 2);
    }
    bool Failed() const override { return w_.failed_; }
    void End() {
      if (count_ == 0) {
        w_.Raw("[]");
        return;
      }
      w_.Raw("\n");
      w_.Indent(indent_);
      w_.Raw("]");
    }

   private:
    TJsonTextWriter& w_;
    unsigned indent_;
    std::size_t count_ = 0;
  };

  void StreamedArray(const TJsonStreams::TElements& elements, unsigned indent) {
    TArray array(*this, indent);
    elements(array);
    array.End();
  }

  void Raw(std::string_view s) { buffer_->text.append(s); }
  void Indent(unsigned n) { buffer_->text.append(n, ' '); }
  void Flush(std::size_t atLeast) {
    // After a refusal nothing more is sent. The test for empty text keeps Finish, which passes 0,
    // from handing the sink an empty piece.
    if (failed_ || buffer_->text.size() < atLeast || buffer_->text.empty()) return;
    if (!sink_(buffer_->text)) failed_ = true;
    buffer_->text.clear();
  }

  const TJsonStreams& streams_;
  const TJsonSink& sink_;
  std::shared_ptr<TBuffer> buffer_;
  // Declared after buffer_ because it is constructed from it, and members are initialized in the
  // order of declaration.
  nlohmann::detail::serializer<json> serializer_;
  bool failed_ = false;
};

json TJsonStreams::Array(TElements elements) {
  arrays_.push_back(std::move(elements));
  // A binary value marks the place (the report has no other binary values); its subtype is the
  // producer's index.
  return json::binary({}, static_cast<std::uint64_t>(arrays_.size() - 1));
}

// Null means an ordinary value: not binary, without a subtype, or with an index beyond the
// registered producers.
const TJsonStreams::TElements* TJsonStreams::Find(const json& value) const {
  if (!value.is_binary() || !value.get_binary().has_subtype()) return nullptr;
  const auto i = static_cast<std::size_t>(value.get_binary().subtype());
  return i < arrays_.size() ? &arrays_[i] : nullptr;
}

bool WriteJsonStream(const json& tree, const TJsonStreams& streams, const TJsonSink& sink) {
  TJsonTextWriter writer(streams, sink);
  writer.Value(tree, 0);
  return writer.Finish();
}

namespace {

class TCollect final : public TJsonArrayWriter {
 public:
  explicit TCollect(const TJsonStreams& streams) : streams_(streams) {}
  // A produced element may hold placeholders itself, so it is expanded before it is stored.
  void Add(const json& element) override { array.push_back(Materialize(element, streams_)); }
  json array = json::array();

 private:
  const TJsonStreams& streams_;
};

}  // namespace

json Materialize(json tree, const TJsonStreams& streams) {
  if (const TJsonStreams::TElements* elements = streams.Find(tree)) {
    TCollect collect(streams);
    (*elements)(collect);
    // The move is needed because array is a member of a local object, which a plain return would
    // copy.
    return std::move(collect.array);
  }
  if (tree.is_object() || tree.is_array())
    for (json& v : tree) v = Materialize(std::move(v), streams);
  return tree;
}

}  // namespace tevra
