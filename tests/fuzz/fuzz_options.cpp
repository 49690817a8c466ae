// The command line of every command: the input split at NUL bytes into arguments after the
// program's name (the first argument is a command or an option), as the shell passes them.
#include <QStringList>

#include "FuzzTarget.h"
#include "ProgramOptions.h"

namespace {

void FuzzOptions(const std::uint8_t* Data, std::size_t Size) {
  QStringList arguments{QStringLiteral("quadrelle")};
  const char* text = reinterpret_cast<const char*>(Data);
  std::size_t start = 0;
  for (std::size_t k = 0; k <= Size; ++k)
    if (k == Size || text[k] == '\0') {
      arguments << QString::fromLocal8Bit(text + start, qsizetype(k - start));
      start = k + 1;
    }
  const TProgramArguments parsed = ParseProgramArguments(arguments);
  if (parsed.Error.isEmpty()) {
    const TProgramOptions& o = parsed.Options;
    FrameFileName(o.Output, o.FrameCount - 1);
    SweepAnglesFileName(o.Output);
    FrameAngle(o, o.FrameCount - 1);
  }
}

}  // namespace

QUADRELLE_FUZZ_TARGET("options", FuzzOptions)
