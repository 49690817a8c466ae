/*
 * Stores a rendered part, its parameters and its pixel buffers, as an .npz archive and reads it
 * back. Writing turns the parameters into JSON text, adds the arrays and gives the file its final
 * name only once it is complete. Reading parses that JSON strictly first, because the parameters
 * fix the size and the number of the arrays; only then are buffers made and filled. ParamsJson and
 * ParseDeepParams are two halves of one format and must change together. A stop leaves as its own
 * exception type, while other read errors are reworded to begin with the path.
 */
#include "PartFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "NpzArchive.h"
#include "OrbitGrid.h"
#include "StrictJson.h"
#include "TextExcerpt.h"

namespace {

constexpr char kFormatName[] = "quadrelle-deep-part";

// The shortest decimal text that reads back as the same value.
template <typename T>
std::string ExactText(T Value) {
  // to_chars writes no terminating zero, so the text ends at r.ptr.
  char text[64];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, Value);
  return std::string(text, r.ptr);
}

// The exact bits as 16 hex digits, with room for the terminating zero: 1.0 gives 3ff0000000000000.
// Unlike a comparison with ==, this tells -0.0 from 0.0.
std::string HexBits(double Value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx",
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(Value)));
  return text;
}

using json = nlohmann::json;

// A string as JSON text. The strings written here are ASCII without control characters.
std::string Quoted(const std::string& Text) { return json(Text).dump(); }

// Items must already be JSON text, as they are joined unquoted; no items give "[]".
std::string List(const std::vector<std::string>& Items) {
  std::string text = "[";
  for (std::size_t k = 0; k < Items.size(); ++k) text += (k > 0 ? ", " : "") + Items[k];
  return text + "]";
}

// The parameters in the layout part files have always had: one member a line, each array on
// one line, ", " and ": " as separators, reals in ExactText's digits. (nlohmann's dump lays
// the text out otherwise and writes reals its own way, "100000.0" where ExactText gives
// "1e+05".)
std::string ParamsJson(const TDeepParams& p) {
  // The view is written as strings and the clip as numbers; ParseDeepParams reads the first with
  // from_chars straight into TKvR and the second as doubles.
  std::vector<std::string> view, clip;
  for (TKvR v : p.View) view.push_back(Quoted(ExactText(v)));
  // The order left, top, right, bottom is what ParseDeepParams expects in its c[0] to c[3].
  if (p.Clip)
    for (double v :
         {p.Clip->TopLeft.X, p.Clip->TopLeft.Y, p.Clip->BottomRight.X, p.Clip->BottomRight.Y})
      clip.push_back(ExactText(v));
  // A member added here must also be named in ParseDeepParams' OnlyFields, or the files written
  // are refused on reading.
  const std::pair<const char*, std::string> members[] = {
      {"format", Quoted(kFormatName)},
      {"version", std::to_string(DeepPartFormatVersion)},
      {"angle", ExactText(p.Angle)},
      {"angle_bits", Quoted(HexBits(p.Angle))},
      {"length", std::to_string(p.Length)},
      {"seed", std::to_string(p.Seed)},
      {"view", List(view)},
      {"clip", p.Clip ? List(clip) : "null"},
      {"width", std::to_string(p.Width)},
      {"height", std::to_string(p.Height)},
      {"shading", p.Shading ? "true" : "false"},
      {"shard", std::to_string(p.Shard)},
      {"shards", std::to_string(p.Shards)},
  };
  std::string text = "{\n";
  for (const auto& [name, value] : members) {
    // More than the opening "{\n" means a member came before, so the comma goes in front of all
    // but the first.
    if (text.size() > 2) text += ",\n";
    text += "  " + Quoted(name) + ": " + value;
  }
  return text + "\n}\n";
}

// Reading the parameters: every field present, of its kind and in range, and no other, else
// an error naming it.
class TParamsReader {
 public:
  enum class TKind { Bool, Number, String, Array };

  explicit TParamsReader(const json& Object) : FObject(Object) {
    if (!Object.is_object()) throw std::runtime_error("parameters are not an object");
  }

  bool Has(const char* Name) const { return FObject.contains(Name); }

  // The reference points into the parsed object and lives as long as it does.
  const json& Field(const char* Name, TKind Kind) const {
    const auto v = FObject.find(Name);
    if (v == FObject.end()) Bad(Name, "missing");
    if (!IsKind(*v, Kind)) Bad(Name, "of the wrong kind");
    return *v;
  }

  // An integer in [Min, Max] (Max >= 0).
  long long Integer(const char* Name, long long Min, long long Max) const {
    const json& v = Field(Name, TKind::Number);
    long long value = 0;
    // A number above the signed range would turn negative if cast first, so unsigned values are
    // compared with Max as unsigned. This case comes first because is_number_integer is true for
    // them as well.
    if (v.is_number_unsigned()) {
      if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(Max)) Bad(Name, "out of range");
      value = static_cast<long long>(v.get<std::uint64_t>());
    } else if (v.is_number_integer()) {
      value = v.get<std::int64_t>();
    } else {
      // A number written as a real is refused even when it is whole, 3.0 say.
      Bad(Name, "out of range");
    }
    if (value < Min || value > Max) Bad(Name, "out of range");
    return value;
  }

  // Refuses a field whose name is not among Names.
  void OnlyFields(std::initializer_list<const char*> Names) const {
    // The string_view makes find compare the characters; two char pointers would be compared as
    // addresses.
    for (const auto& member : FObject.items())
      if (std::find(Names.begin(), Names.end(), std::string_view(member.key())) == Names.end())
        Bad(member.key(), "unknown");
  }

  static bool IsKind(const json& Value, TKind Kind) {
    switch (Kind) {
      case TKind::Bool:
        return Value.is_boolean();
      case TKind::Number:
        return Value.is_number();
      case TKind::String:
        return Value.is_string();
      case TKind::Array:
        return Value.is_array();
    }
    return false;
  }

  [[noreturn]] static void Bad(const std::string& Name, const char* What) {
    throw std::runtime_error("parameter \"" + TextExcerpt(Name) + "\" " + What);
  }

 private:
  // Not a copy: the object must outlive the reader.
  const json& FObject;
};

using TKind = TParamsReader::TKind;

// Gives a reference without copying; get_ref throws nlohmann's own error for another type, so
// callers check the kind first.
const std::string& Text(const json& String) { return String.get_ref<const std::string&>(); }

// Value from the whole of Text (a decimal as ExactText writes it).
template <typename T>
bool ReadExact(const std::string& Text, T& Value) {
  // The end must be reached too: "1.5x" parses as 1.5 but stops at the x. from_chars also takes
  // "inf" and "nan", so callers who need finite values test for them.
  const auto r = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return r.ec == std::errc() && r.ptr == Text.data() + Text.size();
}

}  // namespace

TDeepParams ParseDeepParams(const std::string& Json) {
  const json object = ParseStrictJson(Json, 32);
  const TParamsReader r(object);
  // Format, version and field names are checked in this order, so that a foreign file or another
  // version is reported as such and not as an unknown field.
  if (!r.Has("format") || Text(r.Field("format", TKind::String)) != kFormatName)
    throw std::runtime_error("not a part file");
  // The range is far wider than needed so that another version reaches the message below, which
  // names both versions.
  const long long version = r.Integer("version", 0, 1LL << 40);
  if (version != DeepPartFormatVersion)
    throw std::runtime_error("part file format version " + std::to_string(version) +
                             " (this program reads version " +
                             std::to_string(DeepPartFormatVersion) + ")");
  r.OnlyFields({"format", "version", "angle", "angle_bits", "length", "seed", "view", "clip",
                "width", "height", "shading", "shard", "shards"});
  TDeepParams p;
  p.Angle = JsonDouble(r.Field("angle", TKind::Number));
  // The decimal must give back the very same double; a digit changed in either field shows here.
  if (Text(r.Field("angle_bits", TKind::String)) != HexBits(p.Angle))
    r.Bad("angle_bits", "does not match \"angle\"");
  p.Length = static_cast<int>(r.Integer("length", 0, INT32_MAX));
  p.Seed = static_cast<std::uint32_t>(r.Integer("seed", 0, UINT32_MAX));
  const json& view = r.Field("view", TKind::Array);
  if (view.size() != 4) r.Bad("view", "not of four values");
  for (std::size_t k = 0; k < 4; ++k)
    if (!view[k].is_string() || !ReadExact(Text(view[k]), p.View[k]) || !std::isfinite(p.View[k]))
      r.Bad("view", "not of four finite numbers");
  if (!(p.View[0] < p.View[1]) || !(p.View[2] < p.View[3]))
    r.Bad("view", "not a rectangle (XMIN < XMAX, YMIN < YMAX)");
  // Two finite ends can still lie infinitely far apart: in a double, 1e308 - (-1e308) overflows.
  if (!std::isfinite(p.View[1] - p.View[0]) || !std::isfinite(p.View[3] - p.View[2]))
    r.Bad("view", "too large");
  // Not read through Field, as two kinds are allowed: null for no clip, or an array. Only a
  // missing field is an error.
  if (!r.Has("clip")) r.Bad("clip", "missing");
  const json& clip = object.at("clip");
  if (!clip.is_null()) {
    if (!clip.is_array() || clip.size() != 4) r.Bad("clip", "not of four values");
    double c[4];
    for (std::size_t k = 0; k < 4; ++k) {
      if (!clip[k].is_number()) r.Bad("clip", "not of four numbers");
      c[k] = JsonDouble(clip[k]);
    }
    // Y grows upwards, so the top c[1] is the larger: [-2, 1, 0.5, -1] passes. Equal sides are
    // allowed, unlike in the view. The negated form also refuses NaN.
    if (!(c[0] <= c[2]) || !(c[3] <= c[1]))
      r.Bad("clip", "not a rectangle (xmin <= xmax, ymin <= ymax)");
    p.Clip = TDeepClip{{c[0], c[1]}, {c[2], c[3]}};
  }
  p.Width = static_cast<int>(r.Integer("width", 0, INT32_MAX));
  p.Height = static_cast<int>(r.Integer("height", 0, INT32_MAX));
  p.Shading = r.Field("shading", TKind::Bool).get<bool>();
  // Read before shard, whose upper limit depends on it: 8 shards allow 0 to 7. At least one shard
  // keeps that limit from going below 0, as Integer requires.
  p.Shards = static_cast<int>(r.Integer("shards", 1, TOrbitGrid::Cells));
  p.Shard = static_cast<int>(r.Integer("shard", 0, p.Shards - 1));
  return p;
}


void WriteDeepPart(const std::string& Path, const TDeepPart& Part, const std::atomic<bool>* Stop) {
  const TDeepParams& p = Part.Params;
  const TIndexBuffers& b = Part.Buffers;
  if (!Part.Complete)
    throw std::runtime_error("'" + Path + "': the render was stopped: no part to write");
  if (b.Width != p.Width || b.Height != p.Height || b.CountsHits != p.Shading)
    throw std::invalid_argument("the buffers do not fit the parameters");
  // The part is written into a file without a name in the target's directory, so that
  // nothing is left behind whatever ends the program; it gets a name only once whole. Where
  // such files are not had, a temporary file beside the target is written instead.
  const std::string temporary = Path + ".part-tmp";
  // "out/a.npz" gives "out", "a.npz" gives "." and "/a.npz" gives "/", where cutting at the slash
  // would leave an empty path.
  const std::string::size_type slash = Path.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string(".")
                                : slash == 0               ? std::string("/")
                                                           : Path.substr(0, slash);
  int unnamed = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  // A second descriptor of the unnamed file outlives the writer's, which Finish closes.
  int kept = unnamed >= 0 ? fcntl(unnamed, F_DUPFD_CLOEXEC, 0) : -1;
  // Without the second descriptor the file could not be named after Finish, so the named temporary
  // file is used instead. From here on, kept >= 0 means the unnamed way was taken.
  if (unnamed >= 0 && kept < 0) {
    close(unnamed);
    unnamed = -1;
  }
  // Closes kept on every way out. An unnamed file vanishes with its last descriptor; one that was
  // linked stays.
  struct TCloser {
    int& Fd;
    ~TCloser() {
      if (Fd >= 0) close(Fd);
    }
  } closeKept{kept};
  try {
    // Built in one of two ways below. It is destroyed before a handler runs, so its file is closed
    // before the temporary name is removed.
    std::optional<TNpzWriter> writer;
    if (unnamed >= 0) {
      // From here the stream owns the descriptor; only if fdopen fails must it be closed by hand.
      TFileHandle file(fdopen(unnamed, "wb"));
      if (file == nullptr) {
        close(unnamed);
        throw std::runtime_error(std::string("cannot write: ") + std::strerror(errno));
      }
      writer.emplace(std::move(file), Stop);
    } else {
      writer.emplace(temporary, Stop);
    }
    const std::size_t rows = static_cast<std::size_t>(p.Height),
                      cols = static_cast<std::size_t>(p.Width);
    writer->AddBytes("params.json", ParamsJson(p));
    writer->AddArray("index.npy", "<i4", 4, rows, cols, b.Index.data());
    // ReadDeepPart asks for this member exactly when the parameters say shading.
    if (p.Shading) writer->AddArray("hits.npy", "<u4", 4, rows, cols, b.Hits.data());
    // Must come before the link: it writes the directory and flushes the buffers, so the name goes
    // to a whole file.
    writer->Finish();
    if (kept >= 0) {
      // The whole file gets its temporary name (an old one of a program that was killed is
      // replaced), then takes the target's place.
      std::remove(temporary.c_str());
      const std::string self = "/proc/self/fd/" + std::to_string(kept);
      // linkat does not replace an existing name, hence the remove before it. The /proc entry is a
      // symbolic link, which has to be followed to reach the file itself.
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0)
        throw std::runtime_error(std::string("cannot name the file: ") + std::strerror(errno));
    }
  } catch (const EWriteStopped&) {
    // Only the named way has left a file to remove. The exception goes on unchanged so that the
    // caller can tell a stop from a failure.
    if (kept < 0) std::remove(temporary.c_str());
    throw;
  } catch (const std::exception& error) {
    if (kept < 0) std::remove(temporary.c_str());
    throw std::runtime_error("'" + Path + "': " + error.what());
  }
  // The rename replaces an old file in one step, so a reader finds either the old part or the
  // whole new one. Both names are in one directory, as a rename must stay within a file system.
  if (std::rename(temporary.c_str(), Path.c_str()) != 0) {
    // Saved first, since remove may set errno anew.
    const std::string reason = std::strerror(errno);
    std::remove(temporary.c_str());
    throw std::runtime_error("'" + Path + "': cannot replace the file: " + reason);
  }
}

TDeepParams ReadDeepPartParams(const std::string& Path) {
  try {
    TNpzReader reader(Path);
    if (!reader.Has("params.json")) throw std::runtime_error("not a part file (no params.json)");
    // At most 65536 bytes are accepted for the parameters; the arrays are not touched.
    return ParseDeepParams(reader.ReadBytes("params.json", 1 << 16));
  } catch (const std::exception& error) {
    throw std::runtime_error("'" + Path + "': " + error.what());
  }
}

TDeepPart ReadDeepPart(const std::string& Path, const std::atomic<bool>* Stop) {
  try {
    TNpzReader reader(Path, Stop);
    if (!reader.Has("params.json")) throw std::runtime_error("not a part file (no params.json)");
    TDeepPart part;
    part.Params = ParseDeepParams(reader.ReadBytes("params.json", 1 << 16));
    const TDeepParams& p = part.Params;
    // The size the parameters give must be the arrays' before any buffer is made (the
    // archive's reader has checked that the file holds what its directory says).
    const std::uint64_t bytes = std::uint64_t(p.Width) * std::uint64_t(p.Height) * 4;
    // Not a test for equality, as the member also holds its .npy header: 800 x 600 needs 1920000
    // bytes, and the member has 1920128. ReadArray checks the exact size later. The product fits
    // 64 bits even for the largest width and height.
    if (bytes > reader.Size("index.npy"))
      throw std::runtime_error("index.npy is smaller than the picture");
    if (p.Shading && bytes > reader.Size("hits.npy"))
      throw std::runtime_error("hits.npy is smaller than the picture");
    part.Buffers = MakeIndexBuffers(p.Width, p.Height, p.Shading);
    const std::size_t rows = static_cast<std::size_t>(p.Height),
                      cols = static_cast<std::size_t>(p.Width);
    reader.ReadArray("index.npy", "<i4", 4, rows, cols, part.Buffers.Index.data());
    // The CRC only shows that the bytes are those written, so the values are checked as well: -1
    // and 0 to Cells - 1 are accepted.
    for (std::int32_t k : part.Buffers.Index)
      if (k < -1 || k >= TOrbitGrid::Cells)
        throw std::runtime_error("an orbit index out of range in index.npy");
    if (p.Shading) reader.ReadArray("hits.npy", "<u4", 4, rows, cols, part.Buffers.Hits.data());
    part.Complete = true;
    return part;
  } catch (const EReadStopped&) {
    // The order of the handlers matters: this type and bad_alloc both derive from std::exception,
    // and the last handler would catch them first.
    throw;
  } catch (const std::bad_alloc&) {
    throw std::runtime_error("'" + Path + "': not enough memory for its buffers");
  } catch (const std::exception& error) {
    throw std::runtime_error("'" + Path + "': " + error.what());
  }
}
