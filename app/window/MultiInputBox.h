// A small modal dialog that asks for one value: a prompt, an edit field, "OK" and "Cancel",
// on a window whose upper part is a white band. Built in code for each call and destroyed
// before the call returns.
#pragma once

#include <QString>

class QWidget;

class TMultiInputBox {
 public:
  TMultiInputBox() = delete;

  // Shows Value for editing. On "OK" stores the edited text in Value and returns true; on
  // "Cancel", Esc or the close box returns false and leaves Value unchanged. A non-empty unit
  // (the value's unit, "radians") is shown right of the edit.
  static bool InputText(QWidget* Owner, const QString& Caption, const QString& Prompt,
                        QString& Value, const QString& unit = QString());

  // The same for an integer in Min..Max (inclusive). Only the digits 0-9 can be typed; "OK"
  // starts enabled and, after the first edit, is enabled exactly while the text is a decimal
  // 32-bit integer within the bounds (ValidateInteger).
  static bool InputInteger(QWidget* Owner, const QString& Caption, const QString& Prompt, int Min,
                           int Max, int& Value);

  // The test ValidateInteger applies to the edit text.
  static bool IntegerTextAccepted(const QString& Text, int Min, int Max);
  // Text as a decimal 32-bit signed integer (an optional sign, then digits, nothing else).
  static bool TextToInt32(const QString& Text, int& Value);
};
