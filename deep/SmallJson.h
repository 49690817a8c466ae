// A small JSON reader and writer for flat parameter records: objects, arrays, strings,
// numbers (kept as their text, so that no digit is lost), true, false and null.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TJsonValue {
 public:
  enum TKind { Null, Bool, Number, String, Array, Object };

  TJsonValue() = default;
  static TJsonValue MakeBool(bool Value);
  static TJsonValue MakeNumber(std::string Text);  // Text: a JSON number
  static TJsonValue MakeString(std::string Text);
  static TJsonValue MakeArray(std::vector<TJsonValue> Items);
  static TJsonValue MakeObject();

  TKind Kind() const { return FKind; }
  bool AsBool() const { return FBool; }
  // The number's text or the string's characters.
  const std::string& Text() const { return FText; }
  const std::vector<TJsonValue>& Items() const { return FItems; }
  // Members of an object in the order they were added.
  const std::vector<std::pair<std::string, TJsonValue>>& Members() const { return FMembers; }
  // The member named Name, or nullptr.
  const TJsonValue* Find(std::string_view Name) const;
  void Add(std::string Name, TJsonValue Value);

  // Compact text, members in order, one per line inside the outermost object.
  std::string Write() const;
  // The value of Text; std::runtime_error naming the offset of the first fault.
  static TJsonValue Parse(std::string_view Text);

 private:
  void WriteTo(std::string& Out, int Depth) const;

  TKind FKind = Null;
  bool FBool = false;
  std::string FText;
  std::vector<TJsonValue> FItems;
  std::vector<std::pair<std::string, TJsonValue>> FMembers;
};
