#include "Startup.h"

#include "DrawJobs.h"
#include "FloatingPoint.h"
#include "HeapMemory.h"
#include "KvStruct.h"
#include "Random.h"

void StartupModules() {
  KeepFreedHeapMemory();
  Randomize();
  SetFloatingPointState();
  KV_ASSERT(FloatingPointStateIsStandard(),
            "StartupModules: the floating-point state could not be set");
  StartupDrawJobs();
}

void ShutdownModules() { ShutdownDrawJobs(); }
