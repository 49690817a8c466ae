#include "PartFile.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "NpzArchive.h"
#include "OrbitGrid.h"
#include "SmallJson.h"

namespace {

constexpr char kFormatName[] = "quadrelle-deep-part";

// The shortest decimal text that reads back as the same value.
template <typename T>
std::string ExactText(T Value) {
  char text[64];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, Value);
  return std::string(text, r.ptr);
}

std::string HexBits(double Value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx",
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(Value)));
  return text;
}

std::string ParamsJson(const TDeepParams& p) {
  TJsonValue o = TJsonValue::MakeObject();
  auto integer = [](long long v) { return TJsonValue::MakeNumber(std::to_string(v)); };
  o.Add("format", TJsonValue::MakeString(kFormatName));
  o.Add("version", integer(DeepPartFormatVersion));
  o.Add("angle", TJsonValue::MakeNumber(ExactText(p.Angle)));
  o.Add("angle_bits", TJsonValue::MakeString(HexBits(p.Angle)));
  o.Add("length", integer(p.Length));
  o.Add("seed", integer(p.Seed));
  std::vector<TJsonValue> view;
  for (TKvR v : p.View) view.push_back(TJsonValue::MakeString(ExactText(v)));
  o.Add("view", TJsonValue::MakeArray(std::move(view)));
  if (p.Clip) {
    std::vector<TJsonValue> clip;
    for (double v :
         {p.Clip->TopLeft.X, p.Clip->TopLeft.Y, p.Clip->BottomRight.X, p.Clip->BottomRight.Y})
      clip.push_back(TJsonValue::MakeNumber(ExactText(v)));
    o.Add("clip", TJsonValue::MakeArray(std::move(clip)));
  } else {
    o.Add("clip", TJsonValue());
  }
  o.Add("width", integer(p.Width));
  o.Add("height", integer(p.Height));
  o.Add("shading", TJsonValue::MakeBool(p.Shading));
  o.Add("shard", integer(p.Shard));
  o.Add("shards", integer(p.Shards));
  return o.Write();
}

// Reading the parameters: every field present, of its kind and in range, else an error
// naming it.
class TParamsReader {
 public:
  explicit TParamsReader(const TJsonValue& Object) : FObject(Object) {
    if (Object.Kind() != TJsonValue::Object)
      throw std::runtime_error("parameters are not an object");
  }

  const TJsonValue& Field(const char* Name, TJsonValue::TKind Kind) const {
    const TJsonValue* v = FObject.Find(Name);
    if (v == nullptr) Bad(Name, "missing");
    if (v->Kind() != Kind) Bad(Name, "of the wrong kind");
    return *v;
  }

  long long Integer(const char* Name, long long Min, long long Max) const {
    const std::string& text = Field(Name, TJsonValue::Number).Text();
    long long v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < Min || v > Max)
      Bad(Name, "out of range");
    return v;
  }

  template <typename T>
  static bool ParseReal(const std::string& Text, T& Value) {
    const auto r = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return r.ec == std::errc() && r.ptr == Text.data() + Text.size();
  }

  [[noreturn]] static void Bad(const char* Name, const char* What) {
    throw std::runtime_error(std::string("parameter \"") + Name + "\" " + What);
  }

 private:
  const TJsonValue& FObject;
};

TDeepParams ParseParams(const std::string& Json) {
  const TJsonValue object = TJsonValue::Parse(Json);
  const TParamsReader r(object);
  if (object.Find("format") == nullptr ||
      r.Field("format", TJsonValue::String).Text() != kFormatName)
    throw std::runtime_error("not a part file");
  const long long version = r.Integer("version", 0, 1LL << 40);
  if (version != DeepPartFormatVersion)
    throw std::runtime_error("part file format version " + std::to_string(version) +
                             " (this program reads version " +
                             std::to_string(DeepPartFormatVersion) + ")");
  TDeepParams p;
  if (!r.ParseReal(r.Field("angle", TJsonValue::Number).Text(), p.Angle))
    r.Bad("angle", "out of range");
  if (r.Field("angle_bits", TJsonValue::String).Text() != HexBits(p.Angle))
    r.Bad("angle_bits", "does not match \"angle\"");
  p.Length = static_cast<int>(r.Integer("length", 0, INT32_MAX));
  p.Seed = static_cast<std::uint32_t>(r.Integer("seed", 0, UINT32_MAX));
  const TJsonValue& view = r.Field("view", TJsonValue::Array);
  if (view.Items().size() != 4) r.Bad("view", "not of four values");
  for (int k = 0; k < 4; ++k)
    if (view.Items()[k].Kind() != TJsonValue::String ||
        !r.ParseReal(view.Items()[k].Text(), p.View[k]))
      r.Bad("view", "not of four numbers");
  const TJsonValue* clip = object.Find("clip");
  if (clip == nullptr) r.Bad("clip", "missing");
  if (clip->Kind() != TJsonValue::Null) {
    double c[4];
    if (clip->Kind() != TJsonValue::Array || clip->Items().size() != 4)
      r.Bad("clip", "not of four values");
    for (int k = 0; k < 4; ++k)
      if (clip->Items()[k].Kind() != TJsonValue::Number ||
          !r.ParseReal(clip->Items()[k].Text(), c[k]))
        r.Bad("clip", "not of four numbers");
    p.Clip = TDeepClip{{c[0], c[1]}, {c[2], c[3]}};
  }
  p.Width = static_cast<int>(r.Integer("width", 0, INT32_MAX));
  p.Height = static_cast<int>(r.Integer("height", 0, INT32_MAX));
  p.Shading = r.Field("shading", TJsonValue::Bool).AsBool();
  p.Shards = static_cast<int>(r.Integer("shards", 1, TOrbitGrid::Cells));
  p.Shard = static_cast<int>(r.Integer("shard", 0, p.Shards - 1));
  return p;
}

}  // namespace

void WriteDeepPart(const std::string& Path, const TDeepPart& Part) {
  const TDeepParams& p = Part.Params;
  const TIndexBuffers& b = Part.Buffers;
  if (!Part.Complete)
    throw std::runtime_error("'" + Path + "': the render was stopped: no part to write");
  if (b.Width != p.Width || b.Height != p.Height || b.CountsHits != p.Shading)
    throw std::invalid_argument("the buffers do not fit the parameters");
  const std::string temporary = Path + ".part-tmp";
  try {
    TNpzWriter writer(temporary);
    const std::size_t rows = static_cast<std::size_t>(p.Height),
                      cols = static_cast<std::size_t>(p.Width);
    writer.AddBytes("params.json", ParamsJson(p));
    writer.AddArray("index.npy", "<i4", 4, rows, cols, b.Index.data());
    if (p.Shading) writer.AddArray("hits.npy", "<u4", 4, rows, cols, b.Hits.data());
    writer.Finish();
  } catch (const std::exception& error) {
    std::remove(temporary.c_str());
    throw std::runtime_error("'" + Path + "': " + error.what());
  }
  if (std::rename(temporary.c_str(), Path.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw std::runtime_error("'" + Path + "': cannot replace the file");
  }
}

TDeepPart ReadDeepPart(const std::string& Path, const std::atomic<bool>* Stop) {
  try {
    TNpzReader reader(Path, Stop);
    if (!reader.Has("params.json")) throw std::runtime_error("not a part file (no params.json)");
    TDeepPart part;
    part.Params = ParseParams(reader.ReadBytes("params.json", 1 << 16));
    const TDeepParams& p = part.Params;
    // The size the parameters give must be the index array's before any buffer is made.
    if (std::uint64_t(p.Width) * std::uint64_t(p.Height) * 4 > reader.Size("index.npy"))
      throw std::runtime_error("index.npy is smaller than the picture");
    part.Buffers = MakeIndexBuffers(p.Width, p.Height, p.Shading);
    const std::size_t rows = static_cast<std::size_t>(p.Height),
                      cols = static_cast<std::size_t>(p.Width);
    reader.ReadArray("index.npy", "<i4", 4, rows, cols, part.Buffers.Index.data());
    for (std::int32_t k : part.Buffers.Index)
      if (k < -1 || k >= TOrbitGrid::Cells)
        throw std::runtime_error("an orbit index out of range in index.npy");
    if (p.Shading) reader.ReadArray("hits.npy", "<u4", 4, rows, cols, part.Buffers.Hits.data());
    part.Complete = true;
    return part;
  } catch (const EReadStopped&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw std::runtime_error("'" + Path + "': not enough memory for its buffers");
  } catch (const std::exception& error) {
    throw std::runtime_error("'" + Path + "': " + error.what());
  }
}
