/*
 * Folds shards into a running sum that starts as the first part itself, and checks only at the end
 * that the set is whole. Add takes parts in any order: the first fixes the parameters and the
 * split, and each later one passes its checks before the sum is touched. The table of names,
 * indexed by shard, doubles as the record of which shards have arrived.
 */
#include "PartMerge.h"

#include <algorithm>

namespace {

std::string Join(const std::vector<std::string>& Items) {
  std::string text;
  for (std::size_t k = 0; k < Items.size(); ++k) {
    if (k > 0) text += k + 1 == Items.size() ? " and " : ", ";
    text += Items[k];
  }
  return text;
}

std::string Quoted(const std::string& Name) { return "'" + Name + "'"; }

}  // namespace

void TDeepPartMerger::Add(TDeepPart Part, const std::string& GivenName) {
  // The fallback name also keeps FNames sound, since an empty entry there means a shard not yet
  // added.
  const std::string Name = GivenName.empty() ? "part " + std::to_string(FAdded + 1) : GivenName;
  const TDeepParams& p = Part.Params;
  if (!Part.Complete) throw EDeepMerge(Quoted(Name) + " is incomplete: its render was stopped");
  if (FAdded == 0) {
    // p refers into Part, so the names must be filled in before Part is moved away.
    FNames.assign(static_cast<std::size_t>(p.Shards), std::string());
    FNames[static_cast<std::size_t>(p.Shard)] = Name;
    FWhole = std::move(Part);
    FAdded = 1;
    return;
  }
  const TDeepParams& first = FWhole.Params;
  // This names the lowest shard held, not necessarily the first one added; the search cannot reach
  // the end because FAdded is above zero.
  const std::string& firstName =
      *std::find_if(FNames.begin(), FNames.end(), [](const std::string& n) { return !n.empty(); });
  const std::vector<std::string> fields = DifferingParams(first, p);
  if (!fields.empty())
    throw EDeepMerge(Quoted(Name) + " is a part of another picture than " + Quoted(firstName) +
                     ": they differ in " + Join(fields));
  if (p.Shards != first.Shards)
    throw EDeepMerge(Quoted(Name) + " is shard " + std::to_string(p.Shard) + " of " +
                     std::to_string(p.Shards) + " but " + Quoted(firstName) + " one of " +
                     std::to_string(first.Shards) + ": parts of different splits");
  std::string& holder = FNames[static_cast<std::size_t>(p.Shard)];
  if (!holder.empty())
    throw EDeepMerge("shard " + std::to_string(p.Shard) + " of " + std::to_string(p.Shards) +
                     " is given twice: " + Quoted(holder) + " and " + Quoted(Name));
  MergeIndexBuffers(FWhole.Buffers, Part.Buffers);
  holder = Name;
  ++FAdded;
}

TDeepPart TDeepPartMerger::Result() {
  if (FAdded == 0) throw EDeepMerge("no parts to merge");
  std::vector<std::string> missing;
  std::size_t count = 0;
  for (std::size_t s = 0; s < FNames.size(); ++s) {
    if (!FNames[s].empty()) continue;
    // With 13 shards missing, ten are numbered and the list ends in "and 3 more".
    if (++count <= 10) missing.push_back(std::to_string(s));
  }
  if (count > 10) missing.push_back(std::to_string(count - 10) + " more");
  if (count > 0)
    throw EDeepMerge(std::string(count == 1 ? "shard " : "shards ") + Join(missing) + " of " +
                     std::to_string(FNames.size()) + (count == 1 ? " is" : " are") + " missing");
  // A refusal above leaves the sum in place, so the missing shards can still be added; from here
  // on the merger is emptied for another picture.
  TDeepPart whole = std::move(FWhole);
  whole.Params.Shard = 0;
  whole.Params.Shards = 1;
  FWhole = {};
  FNames.clear();
  FAdded = 0;
  return whole;
}

TDeepPart MergeDeepParts(const std::vector<TDeepPart>& Parts,
                         const std::vector<std::string>& Names) {
  TDeepPartMerger merger;
  for (std::size_t k = 0; k < Parts.size(); ++k)
    merger.Add(Parts[k], k < Names.size() ? Names[k] : "part " + std::to_string(k + 1));
  return merger.Result();
}
