/*
 * Turns JSON text into a tree of values and back. Parse runs a recursive-descent parser in which
 * Value looks at the next character and hands over to the reader for that kind, and arrays and
 * objects call Value again for their contents. One offset, moved forward as text is consumed, is
 * the parser's only changing state, and a fault ends the parse with an exception. Writing walks
 * the tree recursively, appending to a single string.
 */
#include "SmallJson.h"

#include <cstdio>
#include <stdexcept>

TJsonValue TJsonValue::MakeBool(bool Value) {
  TJsonValue v;
  v.FKind = Bool;
  v.FBool = Value;
  return v;
}

// Text is stored unchecked and written back verbatim, so a caller must pass a valid JSON number.
TJsonValue TJsonValue::MakeNumber(std::string Text) {
  TJsonValue v;
  v.FKind = Number;
  v.FText = std::move(Text);
  return v;
}

TJsonValue TJsonValue::MakeString(std::string Text) {
  TJsonValue v;
  v.FKind = String;
  v.FText = std::move(Text);
  return v;
}

TJsonValue TJsonValue::MakeArray(std::vector<TJsonValue> Items) {
  TJsonValue v;
  v.FKind = Array;
  v.FItems = std::move(Items);
  return v;
}

TJsonValue TJsonValue::MakeObject() {
  TJsonValue v;
  v.FKind = Object;
  return v;
}

// The search is linear and the first match wins, since Add does not look for duplicates.
const TJsonValue* TJsonValue::Find(std::string_view Name) const {
  for (const auto& [name, value] : FMembers)
    if (name == Name) return &value;
  return nullptr;
}

void TJsonValue::Add(std::string Name, TJsonValue Value) {
  FMembers.emplace_back(std::move(Name), std::move(Value));
}

namespace {

void WriteString(std::string& Out, const std::string& Text) {
  Out += '"';
  for (const char c : Text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters;
    // as unsigned values they are copied through unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      Out += '\\';
      Out += c;
    } else if (u < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      Out += escape;
    } else {
      Out += c;
    }
  }
  Out += '"';
}

class TParser {
 public:
  explicit TParser(std::string_view Text) : FText(Text) {}

  TJsonValue Document() {
    TJsonValue v = Value(0);
    Space();
    if (FAt != FText.size()) Fail("text after the value");
    return v;
  }

 private:
  [[noreturn]] void Fail(const char* What) const {
    throw std::runtime_error("JSON: " + std::string(What) + " at offset " + std::to_string(FAt));
  }

  void Space() {
    while (FAt < FText.size() &&
           (FText[FAt] == ' ' || FText[FAt] == '\t' || FText[FAt] == '\n' || FText[FAt] == '\r'))
      ++FAt;
  }

  // Moves past Word only on a match, so after a failed try the next one starts at the same place.
  // FAt must not exceed the text's size, beyond which substr throws std::out_of_range.
  bool Take(std::string_view Word) {
    if (FText.substr(FAt, Word.size()) != Word) return false;
    FAt += Word.size();
    return true;
  }

  TJsonValue Value(int Depth) {
    // The outermost value has depth 0, so 33 levels pass and a 34th is refused; the limit bounds
    // the recursion.
    if (Depth > 32) Fail("too deeply nested");
    Space();
    if (FAt >= FText.size()) Fail("missing value");
    const char c = FText[FAt];
    if (c == '{') return ObjectValue(Depth);
    if (c == '[') return ArrayValue(Depth);
    if (c == '"') return TJsonValue::MakeString(StringText());
    if (Take("true")) return TJsonValue::MakeBool(true);
    if (Take("false")) return TJsonValue::MakeBool(false);
    if (Take("null")) return TJsonValue();
    // Anything unrecognised lands here too and fails as a bad number, such as the ']' in "[1,]".
    return NumberValue();
  }

  TJsonValue ObjectValue(int Depth) {
    ++FAt;
    TJsonValue object = TJsonValue::MakeObject();
    Space();
    if (Take("}")) return object;
    for (;;) {
      Space();
      // A comma leads back here, so {"a": 1,} is refused: '}' does not start a name.
      if (FAt >= FText.size() || FText[FAt] != '"') Fail("expected a member name");
      std::string name = StringText();
      Space();
      if (!Take(":")) Fail("expected ':'");
      object.Add(std::move(name), Value(Depth + 1));
      Space();
      if (Take("}")) return object;
      if (!Take(",")) Fail("expected ',' or '}'");
    }
  }

  TJsonValue ArrayValue(int Depth) {
    ++FAt;
    std::vector<TJsonValue> items;
    Space();
    if (Take("]")) return TJsonValue::MakeArray(std::move(items));
    for (;;) {
      items.push_back(Value(Depth + 1));
      Space();
      if (Take("]")) return TJsonValue::MakeArray(std::move(items));
      if (!Take(",")) Fail("expected ',' or ']'");
    }
  }

  std::string StringText() {
    ++FAt;
    std::string text;
    for (;;) {
      if (FAt >= FText.size()) Fail("unterminated string");
      const char c = FText[FAt++];
      if (c == '"') return text;
      if (static_cast<unsigned char>(c) < 0x20) Fail("control character in a string");
      if (c != '\\') {
        text += c;
        continue;
      }
      if (FAt >= FText.size()) Fail("unterminated string");
      const char e = FText[FAt++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          text += e;
          break;
        case 'b':
          text += '\b';
          break;
        case 'f':
          text += '\f';
          break;
        case 'n':
          text += '\n';
          break;
        case 'r':
          text += '\r';
          break;
        case 't':
          text += '\t';
          break;
        case 'u': {
          // Characters below U+0080 only: the records hold nothing else.
          unsigned code = 0;
          for (int k = 0; k < 4; ++k) {
            if (FAt >= FText.size()) Fail("short \\u escape");
            const char h = FText[FAt++];
            code = code * 16 + (h >= '0' && h <= '9'   ? h - '0'
                                : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                       : (Fail("bad \\u escape"), 0));
          }
          if (code >= 0x80) Fail("\\u escape beyond ASCII");
          text += static_cast<char>(code);
          break;
        }
        default:
          Fail("bad escape");
      }
    }
  }

  TJsonValue NumberValue() {
    const std::size_t begin = FAt;
    // Each call requires at least one digit, so "-", "1." and "1e" are refused.
    auto digits = [&] {
      const std::size_t from = FAt;
      while (FAt < FText.size() && FText[FAt] >= '0' && FText[FAt] <= '9') ++FAt;
      if (FAt == from) Fail("bad number");
    };
    Take("-");
    digits();
    if (Take(".")) digits();
    if (Take("e") || Take("E")) {
      if (!Take("+")) Take("-");
      digits();
    }
    return TJsonValue::MakeNumber(std::string(FText.substr(begin, FAt - begin)));
  }

  // A view, not a copy: the text must outlive the parser, while the values returned own their
  // strings.
  std::string_view FText;
  std::size_t FAt = 0;
};

}  // namespace

void TJsonValue::WriteTo(std::string& Out, int Depth) const {
  switch (FKind) {
    case Null:
      Out += "null";
      break;
    case Bool:
      Out += FBool ? "true" : "false";
      break;
    case Number:
      Out += FText;
      break;
    case String:
      WriteString(Out, FText);
      break;
    case Array:
      Out += '[';
      for (std::size_t k = 0; k < FItems.size(); ++k) {
        if (k > 0) Out += ", ";
        FItems[k].WriteTo(Out, Depth + 1);
      }
      Out += ']';
      break;
    case Object:
      // Depth rises with each array or object entered, so an object inside an outermost array is
      // already written on one line.
      Out += Depth == 0 ? "{\n" : "{";
      for (std::size_t k = 0; k < FMembers.size(); ++k) {
        if (Depth == 0) Out += "  ";
        WriteString(Out, FMembers[k].first);
        Out += ": ";
        FMembers[k].second.WriteTo(Out, Depth + 1);
        // The separator follows each member but the last, as JSON allows no trailing comma.
        if (k + 1 < FMembers.size()) Out += Depth == 0 ? ",\n" : ", ";
      }
      Out += Depth == 0 ? "\n}\n" : "}";
      break;
  }
}

std::string TJsonValue::Write() const {
  std::string out;
  WriteTo(out, 0);
  return out;
}

TJsonValue TJsonValue::Parse(std::string_view Text) { return TParser(Text).Document(); }
