// Clamping and range tests.
#pragma once

#include "KvStruct.h"

// min(max(Value, Lo), Hi): Hi when Lo > Hi.
int ClampInt(int Value, int Lo, int Hi);
// The same for extended reals; a NaN Value gives Lo (or Hi when Lo > Hi), never NaN.
TKvR ClampReal(TKvR Value, TKvR Lo, TKvR Hi);
// Lo <= Value <= Hi.
bool IntInRange(int Value, int Lo, int Hi);
