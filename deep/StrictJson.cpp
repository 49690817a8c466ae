#include "StrictJson.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "TextExcerpt.h"

namespace {

using json = nlohmann::json;

[[noreturn]] void Fail(const std::string& What) { throw std::runtime_error("JSON: " + What); }

// nlohmann's message without its "[json.exception.parse_error.101] " tag and its "parse error
// at line 1, column 8: " lead (the offset is given instead).
std::string Description(std::string Message) {
  if (Message.starts_with("[json.exception.")) {
    const std::size_t end = Message.find("] ");
    if (end != std::string::npos) Message.erase(0, end + 2);
  }
  if (Message.starts_with("parse error")) {
    const std::size_t end = Message.find(": ");
    if (end != std::string::npos) Message.erase(0, end + 2);
  }
  // The text last read may be the rest of the input: an excerpt of it.
  const std::string lastRead = "; last read: '";
  const std::size_t read = Message.find(lastRead);
  if (read != std::string::npos && Message.ends_with("'")) {
    const std::size_t from = read + lastRead.size();
    Message = Message.substr(0, from) +
              TextExcerpt(std::string_view(Message).substr(from, Message.size() - from - 1)) + "'";
  }
  return Message;
}

// Builds the value from the parser's events, refusing what ParseStrictJson refuses.
class TStrictBuilder final : public nlohmann::json_sax<json> {
 public:
  explicit TStrictBuilder(std::size_t MaxDepth) : FMaxDepth(MaxDepth) {}

  json Take() { return std::move(FRoot); }

  bool null() override { return Put(nullptr); }
  bool boolean(bool Value) override { return Put(Value); }
  bool number_integer(number_integer_t Value) override { return Put(Value); }
  bool number_unsigned(number_unsigned_t Value) override { return Put(Value); }
  bool number_float(number_float_t, const string_t& Text) override {
    // The parser refuses a number beyond the range of a double itself; from_chars refuses one
    // that is not zero but rounds to zero, where the parser's strtod gives zero.
    double value = 0;
    const std::from_chars_result r = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    if (r.ec != std::errc() || r.ptr != Text.data() + Text.size())
      Fail("number underflow parsing '" + TextExcerpt(Text) + "'");
    return Put(value);
  }
  bool string(string_t& Value) override { return Put(std::move(Value)); }
  bool binary(binary_t&) override { return false; }  // never in JSON text
  bool start_object(std::size_t) override { return Open(json::object()); }
  bool key(string_t& Name) override {
    if (FOpen.back()->contains(Name)) Fail("duplicate key \"" + TextExcerpt(Name) + "\"");
    FKey = std::move(Name);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(json::array()); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t Position, const std::string&,
                   const nlohmann::json::exception& Error) override {
    // Position counts the characters read, the faulty one (or the end) last.
    Fail(Description(Error.what()) + " at offset " +
         std::to_string(Position > 0 ? Position - 1 : 0));
  }

 private:
  // Puts Value where the text has it: the whole value, the next item of the innermost open
  // array, or the member of the innermost open object named by the last key.
  json* Add(json&& Value) {
    if (FOpen.size() > FMaxDepth) Fail("too deeply nested");
    if (FOpen.empty()) {
      FRoot = std::move(Value);
      return &FRoot;
    }
    json& parent = *FOpen.back();
    if (parent.is_array()) {
      parent.push_back(std::move(Value));
      return &parent.back();
    }
    return &(parent[FKey] = std::move(Value));
  }
  bool Put(json&& Value) {
    Add(std::move(Value));
    return true;
  }
  // An open array or object stays where it was put while it is filled: nothing else is added
  // to its parent meanwhile.
  bool Open(json&& Value) {
    FOpen.push_back(Add(std::move(Value)));
    return true;
  }
  bool Close() {
    FOpen.pop_back();
    return true;
  }

  std::size_t FMaxDepth;
  json FRoot;
  std::vector<json*> FOpen;  // the arrays and objects not yet closed, outermost first
  std::string FKey;
};

}  // namespace

nlohmann::json ParseStrictJson(std::string_view Text, std::size_t MaxDepth) {
  // The parser skips a byte order mark, which JSON text must not begin with (RFC 8259, 8.1).
  if (Text.starts_with("\xEF\xBB\xBF")) Fail("a byte order mark at offset 0");
  TStrictBuilder builder(MaxDepth);
  if (!json::sax_parse(Text.data(), Text.data() + Text.size(), &builder, json::input_format_t::json,
                       /*strict=*/true, /*ignore_comments=*/false))
    Fail("not a JSON value");
  return builder.Take();
}

double JsonDouble(const nlohmann::json& Number) {
  if (Number.is_number_unsigned()) return static_cast<double>(Number.get<std::uint64_t>());
  if (Number.is_number_integer()) {
    const std::int64_t value = Number.get<std::int64_t>();
    return value == 0 ? -0.0 : static_cast<double>(value);
  }
  return Number.get<double>();
}
