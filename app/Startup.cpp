/*
 * Runs the modules' start-up steps in a fixed order; a failed floating-point check throws before
 * the default draw job is made.
 */
#include "Startup.h"

#include <numbers>

#include "DrawJobs.h"
#include "FloatingPoint.h"
#include "HeapMemory.h"
#include "HenonMap.h"
#include "KvStruct.h"
#include "Random.h"

void StartupModules() {
  KeepFreedHeapMemory();
  Randomize();
  SetAngle(std::numbers::pi_v<double> / 2);
  SetFloatingPointState();
  KV_ASSERT(FloatingPointStateIsStandard(), "StartupModules: the floating-point state could not be set");
  StartupDrawJobs();
}

void ShutdownModules() { ShutdownDrawJobs(); }
