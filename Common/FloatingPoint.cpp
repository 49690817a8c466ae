#include "FloatingPoint.h"

#include <fpu_control.h>
#include <xmmintrin.h>

namespace {
// Exception masks 0x3F, precision control 0x300 (extended), rounding 0 (nearest), and the
// always-set bit 0x40 of the x87 control word.
constexpr fpu_control_t kX87ControlWord = 0x037F;
// All six exception masks 0x1F80, round to nearest, FTZ and DAZ off.
constexpr unsigned kMxcsr = 0x1F80;
constexpr unsigned kMxcsrControlMask = 0xFFC0;  // the control bits, not the sticky flags
}  // namespace

void SetFloatingPointState() {
  fpu_control_t cw = kX87ControlWord;
  _FPU_SETCW(cw);
  _mm_setcsr(kMxcsr | (_mm_getcsr() & ~kMxcsrControlMask & 0x3F));
}

bool FloatingPointStateIsStandard() {
  fpu_control_t cw;
  _FPU_GETCW(cw);
  return (cw & 0x1F3F) == (kX87ControlWord & 0x1F3F) &&
         (_mm_getcsr() & kMxcsrControlMask) == kMxcsr;
}
