#include "Clamps.h"

// max(a, b) is "a if a > b, else b" and min(a, b) "a if a < b, else b", so an unordered
// (NaN) Value loses to the bound it is compared with.
int ClampInt(int Value, int Lo, int Hi) {
  const int v = Value > Lo ? Value : Lo;
  return v < Hi ? v : Hi;
}

TKvR ClampReal(TKvR Value, TKvR Lo, TKvR Hi) {
  const TKvR v = Value > Lo ? Value : Lo;
  return v < Hi ? v : Hi;
}

bool IntInRange(int Value, int Lo, int Hi) { return Lo <= Value && Value <= Hi; }
