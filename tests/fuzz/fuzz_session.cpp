// A session file's bytes, read as the window and `render --session` read them, then checked
// as they are before the scene is shown.
#include <QByteArray>

#include "FuzzTarget.h"
#include "SceneLimits.h"
#include "SessionFile.h"

namespace {

void FuzzSession(const std::uint8_t* Data, std::size_t Size) {
  if (Size > std::size_t(SceneLimits::MaxSessionFileBytes)) return;  // refused unread
  TScene scene;
  const QString error =
      SessionFromJson(QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size)), scene);
  if (error.isEmpty()) SessionShowRefusal(scene);
}

}  // namespace

QUADRELLE_FUZZ_TARGET("session", FuzzSession)
