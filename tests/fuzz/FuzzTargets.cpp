/*
 * Keeps the one list of fuzz targets, created on first call so that registrations during static
 * initialization find it ready.
 */
#include "FuzzTarget.h"

std::vector<TFuzzTarget>& FuzzTargets() {
  static std::vector<TFuzzTarget> targets;
  return targets;
}
