/*
 * Runs the search for symmetric periodic orbits and prints what it finds. RunOrbits copies the
 * options into a search, passes it the stop flag, and has OrbitsCsv or OrbitsJson build the
 * complete text in memory before the first byte is written. Both formats take their numbers from
 * the same helpers, so a value reads the same in either.
 */
#include "OrbitsCommand.h"

#include <charconv>
#include <cstdio>
#include <numbers>

#include "RenderCommand.h"

namespace {

// Value with 17 significant digits, the shortest form of them ("0.5", "1.0000000000000001e-05"),
// whatever the locale.
std::string Number(TKvR value) {
  char text[64];
  // to_chars adds no terminating zero, so the string is built from the range up to end. The double
  // nearest 0.1 comes out as 0.10000000000000001.
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
  return error == std::errc() ? std::string(text, end) : std::string("nan");
}

std::string Rotation(const Analysis::TPeriodicOrbit& Orbit) {
  // A zero denominator marks an orbit without a rotation number; 1 and 3 give "1/3".
  if (Orbit.RotationQ == 0) return {};
  return std::to_string(Orbit.RotationP) + "/" + std::to_string(Orbit.RotationQ);
}

}  // namespace

std::string OrbitsCsv(const std::vector<Analysis::TPeriodicOrbit>& Orbits) {
  std::string text = "period,kind,residue,rotation,x,y,points\n";
  for (const Analysis::TPeriodicOrbit& orbit : Orbits) {
    // The fields must follow the header's order. Points[0] is read unchecked, so an orbit needs at
    // least one point.
    text += std::to_string(orbit.Period) + "," + Analysis::KindName(orbit.Kind) + "," +
            Number(orbit.Residue) + "," + Rotation(orbit) + "," + Number(orbit.Points[0].X) + "," +
            Number(orbit.Points[0].Y) + "," + std::to_string(orbit.Points.size()) + "\n";
  }
  return text;
}

std::string OrbitsJson(double Alpha, const Analysis::TOrbitSearch& Search,
                       const std::vector<Analysis::TPeriodicOrbit>& Orbits) {
  std::string text = "{\n  \"angle\": " + Number(Alpha) + ",\n  \"period\": [" +
                     std::to_string(Search.PeriodMin) + ", " + std::to_string(Search.PeriodMax) +
                     "],\n  \"view\": [" + Number(Search.XMin) + ", " + Number(Search.XMax) + ", " +
                     Number(Search.YMin) + ", " + Number(Search.YMax) + "],\n  \"orbits\": [";
  for (std::size_t k = 0; k < Orbits.size(); ++k) {
    const Analysis::TPeriodicOrbit& orbit = Orbits[k];
    // The separator goes before each orbit rather than after it, so no comma trails the last one.
    text += k == 0 ? "\n" : ",\n";
    text += "    {\"period\": " + std::to_string(orbit.Period) + ", \"kind\": \"" +
            Analysis::KindName(orbit.Kind) + "\", \"residue\": " + Number(orbit.Residue) +
            ", \"rotation\": \"" + Rotation(orbit) + "\", \"x\": " + Number(orbit.Points[0].X) +
            ", \"y\": " + Number(orbit.Points[0].Y) +
            ", \"points\": " + std::to_string(orbit.Points.size()) + ", \"orbit\": [";
    for (std::size_t i = 0; i < orbit.Points.size(); ++i)
      text += (i == 0 ? "[" : ", [") + Number(orbit.Points[i].X) + ", " +
              Number(orbit.Points[i].Y) + "]";
    text += "]}";
  }
  // With no orbits the bracket closes on the same line, giving "orbits": [].
  text += Orbits.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return text;
}

int RunOrbits(const TProgramOptions& Options) {
  // Installed before the search starts, so that a signal sets the flag instead of ending the
  // process.
  const std::atomic<bool>& stop = CatchStopSignals();
  const double alpha = Options.AngleFrom.value_or(std::numbers::pi / 2);
  Analysis::TOrbitSearch search;
  search.PeriodMin = Options.PeriodMin;
  search.PeriodMax = Options.PeriodMax;
  // Without --view the search keeps the window it was constructed with.
  if (Options.View) {
    search.XMin = (*Options.View)[0];
    search.XMax = (*Options.View)[1];
    search.YMin = (*Options.View)[2];
    search.YMax = (*Options.View)[3];
  }
  search.Threads = Options.Threads;
  const Analysis::TMap map(alpha);
  const Analysis::TOrbitSearchResult result = Analysis::FindSymmetricOrbits(map, search, &stop);
  // The flag is read again because a signal may arrive just as the search completes; that result
  // is dropped too.
  if (result.Cancelled || stop.load()) {
    std::fputs("quadrelle: stopped; nothing was printed\n", stderr);
    return StoppedStatus;
  }
  const std::string text =
      Options.Json ? OrbitsJson(alpha, search, result.Orbits) : OrbitsCsv(result.Orbits);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return 0;
}
