// The number and colour texts the dialogs take: reals (TextToReal, in the C locale and a German
// one), the angle box (α or "cos C"), whole numbers of the input box, colour codes and the
// session's extended-precision edges. The first byte picks the reader, the rest is the text.
#include <QLocale>
#include <QString>
#include <stdexcept>
#include <string>

#include "ColorHex.h"
#include "FuzzTarget.h"
#include "GoToDialog.h"
#include "MultiInputBox.h"
#include "NumberText.h"
#include "SessionFile.h"

namespace {

void FuzzNumberTexts(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0) return;
  const std::string bytes(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
  try {
    switch (Data[0] % 6) {
      case 0:
        QLocale::setDefault(QLocale::c());
        TextToReal(text);
        break;
      case 1:
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TextToReal(text);
        break;
      case 2:
        AngleOfText(text);
        break;
      case 3: {
        int value = 0;
        TMultiInputBox::TextToInt32(text, value);
        TMultiInputBox::IntegerTextAccepted(text, -5, 100000);
        break;
      }
      case 4:
        HexToColor(bytes);
        break;
      case 5: {
        TKvR value = 0;
        TextToExtended(text, value);
        break;
      }
    }
  } catch (const std::exception&) {
  }
}

}  // namespace

QUADRELLE_FUZZ_TARGET("number_texts", FuzzNumberTexts)
