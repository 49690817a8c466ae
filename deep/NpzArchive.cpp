/*
 * Writes and reads ZIP archives of uncompressed members, with 2-D arrays wrapped as .npy data. The
 * writer goes front to back: a member is a local header and then its bytes, FOffset and FEntries
 * remember where it began, and Finish turns those entries into the directory and closes the file,
 * so it comes last and once. The reader starts from the back: its constructor finds the end record
 * and checks the directory into FEntries. Later calls look a member up by name, seek to its data
 * and read on from the shared file position, comparing the CRC last.
 */
#include "NpzArchive.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <unistd.h>
#include <stdexcept>
#include <utility>

#include "NpyHeader.h"
#include "RegularFile.h"
#include "TextExcerpt.h"

static_assert(std::endian::native == std::endian::little, "the arrays are written as they lie");

namespace {

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint16_t kVersion = 20;  // ZIP 2.0
constexpr std::uint16_t kDosDate =
    0x0021;  // 1980-01-01, 00:00: archives of equal content are equal
// The fixed parts of the three records. The fields AddMember writes before the name add up to the
// first: 4 + 5·2 + 3·4 + 2·2 = 30 bytes. A field added there or in Finish would break the reader's
// offsets.
constexpr std::size_t kLocalSize = 30, kCentralSize = 46, kEndSize = 22;

// Little-endian fields of a header.
class TFields {
 public:
  void U16(std::uint16_t V) {
    FBytes += static_cast<char>(V & 0xFF);
    FBytes += static_cast<char>(V >> 8);
  }
  // The low half goes first, and U16 puts the low byte first, so 0x04034b50 is stored as 50 4b 03
  // 04.
  void U32(std::uint32_t V) {
    U16(static_cast<std::uint16_t>(V & 0xFFFF));
    U16(static_cast<std::uint16_t>(V >> 16));
  }
  void Text(const std::string& S) { FBytes += S; }
  const std::string& Bytes() const { return FBytes; }

 private:
  std::string FBytes;
};

// Built byte by byte, so P needs no alignment: the bytes 34 12 give 0x1234. The caller makes sure
// that the bytes are there.
std::uint16_t U16At(const unsigned char* P) { return static_cast<std::uint16_t>(P[0] | P[1] << 8); }
std::uint32_t U32At(const unsigned char* P) {
  return static_cast<std::uint32_t>(U16At(P)) | static_cast<std::uint32_t>(U16At(P + 2)) << 16;
}

// The .npy header of a 2-D C-order array: magic, version 1.0, the dictionary padded with
// spaces and a newline so that the data starts at a multiple of 64 bytes.
std::string NpyHeader(const char* Descr, std::size_t Rows, std::size_t Cols) {
  std::string dict = std::string("{'descr': '") + Descr + "', 'fortran_order': False, 'shape': (" +
                     std::to_string(Rows) + ", " + std::to_string(Cols) + "), }";
  // Rounds prefix, dictionary and newline up to a multiple of 64. For '<i4' and shape (600, 800)
  // the dictionary has 63 characters: 10 + 63 + 1 = 74 rounds up to 128, so 54 spaces are added
  // and, with the newline, the header's length is 118.
  const std::size_t total = (10 + dict.size() + 1 + 63) / 64 * 64;
  dict.append(total - 10 - dict.size() - 1, ' ');
  dict += '\n';
  // The length is given because the literal holds a zero byte, at which the string would otherwise
  // end.
  std::string header("\x93NUMPY\x01\x00", 8);
  // The length as version 1.0 has it, two bytes with the low one first: 118 is 76 00.
  header += static_cast<char>(dict.size() & 0xFF);
  header += static_cast<char>(dict.size() >> 8);
  return header + dict;
}

// Being noreturn, it lets Entry end in a call to it without a return value.
[[noreturn]] void Fail(const std::string& What) { throw std::runtime_error(What); }

// A member's name as messages quote it.
std::string Member(const std::string& Name) { return "member '" + TextExcerpt(Name) + "'"; }

}  // namespace

std::uint32_t Crc32(const void* Data, std::size_t Size, std::uint32_t Crc) {
  // zlib takes a uInt length: a larger buffer is summed in pieces.
  constexpr std::size_t kMaxPiece = std::numeric_limits<uInt>::max();
  const auto* p = static_cast<const Bytef*>(Data);
  uLong crc = Crc;
  // An empty buffer leaves Crc as it was, since zlib is not called at all. zlib undoes and redoes
  // the final XOR itself, so the result of one piece can be passed in for the next.
  while (Size > 0) {
    const std::size_t piece = std::min(Size, kMaxPiece);
    crc = crc32(crc, p, static_cast<uInt>(piece));
    p += piece;
    Size -= piece;
  }
  return static_cast<std::uint32_t>(crc);
}

// ---- Writing ---------------------------------------------------------------------------

// The piece written or summed between looks at the stop flag.
constexpr std::size_t kWritePiece = std::size_t(8) << 20;

TNpzWriter::TNpzWriter(const std::string& Path, const std::atomic<bool>* Stop)
    : FFile(std::fopen(Path.c_str(), "wb")), FStop(Stop) {
  if (FFile == nullptr) Fail("cannot create '" + Path + "': " + std::strerror(errno));
}

TNpzWriter::TNpzWriter(TFileHandle File, const std::atomic<bool>* Stop)
    : FFile(std::move(File)), FStop(Stop) {
  if (FFile == nullptr) Fail("no file to write");
}

void TNpzWriter::CheckStop() const {
  if (FStop && FStop->load(std::memory_order_relaxed)) throw EWriteStopped();
}

// Writes at the current end of the file. FOffset moves only once all pieces are out, so after an
// exception it no longer tells the file's position and the writer must be given up.
void TNpzWriter::Put(const void* Data, std::size_t Size) {
  const char* bytes = static_cast<const char*>(Data);
  for (std::size_t done = 0; done < Size;) {
    CheckStop();
    const std::size_t piece = std::min(kWritePiece, Size - done);
    if (std::fwrite(bytes + done, 1, piece, FFile.get()) != piece)
      Fail(std::string("cannot write: ") + std::strerror(errno));
    done += piece;
  }
  FOffset += Size;
}

void TNpzWriter::AddMember(const std::string& Name, std::uint32_t Crc, std::uint64_t Size,
                           const std::vector<std::string_view>& Pieces) {
  // All sizes and offsets go into 32-bit fields, and 0xFFFFFFFF itself is ZIP64's marker there, so
  // it is refused too. Past this check the casts below lose nothing.
  if (Size >= 0xFFFFFFFFu || FOffset + kLocalSize + Name.size() + Size >= 0xFFFFFFFFu)
    Fail("the archive would reach 4 GiB");
  // FOffset is still the place of the local header here; after the first Put it would not be. The
  // entry is listed before its bytes are written, so Finish must not follow a failed member.
  FEntries.push_back(
      {Name, Crc, static_cast<std::uint32_t>(Size), static_cast<std::uint32_t>(FOffset)});
  TFields local;
  local.U32(kLocalSignature);
  local.U16(kVersion);
  local.U16(0);  // flags
  local.U16(0);  // stored
  local.U16(0);  // time
  local.U16(kDosDate);
  local.U32(Crc);
  local.U32(static_cast<std::uint32_t>(Size));  // compressed
  local.U32(static_cast<std::uint32_t>(Size));
  local.U16(static_cast<std::uint16_t>(Name.size()));
  local.U16(0);  // extra field
  local.Text(Name);
  Put(local.Bytes().data(), local.Bytes().size());
  for (std::string_view piece : Pieces) Put(piece.data(), piece.size());
}

void TNpzWriter::AddBytes(const std::string& Name, std::string_view Bytes) {
  AddMember(Name, Crc32(Bytes.data(), Bytes.size()), Bytes.size(), {Bytes});
}

// Goes over the data twice, once for the CRC and once to write, because the local header with the
// CRC stands before the data. Data must therefore stay unchanged until this returns.
void TNpzWriter::AddArray(const std::string& Name, const char* Descr, std::size_t ElementSize,
                          std::size_t Rows, std::size_t Cols, const void* Data) {
  const std::string header = NpyHeader(Descr, Rows, Cols);
  const std::size_t bytes = Rows * Cols * ElementSize;
  // The member's CRC covers the .npy header as well as the elements, so the sum starts with the
  // header and goes on through the data.
  std::uint32_t crc = Crc32(header.data(), header.size());
  for (std::size_t done = 0; done < bytes;) {
    CheckStop();
    const std::size_t piece = std::min(kWritePiece, bytes - done);
    crc = Crc32(static_cast<const char*>(Data) + done, piece, crc);
    done += piece;
  }
  // The pieces are views: header has to live until AddMember returns.
  AddMember(Name, crc, header.size() + bytes,
            {header, std::string_view(static_cast<const char*>(Data), bytes)});
}

void TNpzWriter::Finish() {
  // Taken before anything of the directory is written, as Put moves FOffset.
  const std::uint64_t directory = FOffset;
  TFields central;
  for (const TEntry& e : FEntries) {
    central.U32(kCentralSignature);
    central.U16(kVersion);  // made by
    central.U16(kVersion);  // needed
    // Flags, method and time, zero as in the local header.
    central.U16(0);
    central.U16(0);
    central.U16(0);
    central.U16(kDosDate);
    central.U32(e.Crc);
    central.U32(e.Size);
    central.U32(e.Size);
    central.U16(static_cast<std::uint16_t>(e.Name.size()));
    central.U16(0);  // extra field
    central.U16(0);  // comment
    central.U16(0);  // disk
    central.U16(0);  // internal attributes
    central.U32(0);  // external attributes
    // Points at the local header, not at the data; SeekData steps over the header when reading.
    central.U32(e.Offset);
    central.Text(e.Name);
  }
  // Checked before the directory is written, so that its offset and its size both fit the end
  // record's 32-bit fields.
  if (directory + central.Bytes().size() >= 0xFFFFFFFFu) Fail("the archive would reach 4 GiB");
  TFields end;
  end.U32(kEndSignature);
  // The number of this disk and of the disk where the directory starts: the archive is in one
  // piece. The two counts after them are therefore equal.
  end.U16(0);
  end.U16(0);
  end.U16(static_cast<std::uint16_t>(FEntries.size()));
  end.U16(static_cast<std::uint16_t>(FEntries.size()));
  end.U32(static_cast<std::uint32_t>(central.Bytes().size()));
  end.U32(static_cast<std::uint32_t>(directory));
  end.U16(0);  // comment
  Put(central.Bytes().data(), central.Bytes().size());
  Put(end.Bytes().data(), end.Bytes().size());
  // The last look at the flag, for a stop set during the final write; the handle still owns the
  // file and closes it.
  CheckStop();
  // Buffered data may reach the disk only now, so a full disk can show here first. The handle lets
  // go before fclose, which ends the stream even when it fails; otherwise it would be closed
  // twice.
  if (std::fclose(FFile.release()) != 0) Fail(std::string("cannot write: ") + std::strerror(errno));
}

// ---- Reading ---------------------------------------------------------------------------

TNpzReader::TNpzReader(const std::string& Path, const std::atomic<bool>* Stop) : FStop(Stop) {
  std::string error;
  std::int64_t fileSize = 0;
  const int fd = OpenRegularFile(Path, error, fileSize);
  if (fd < 0) Fail(error);
  // On success the stream owns the descriptor; on failure it is still ours to close.
  FFile.reset(fdopen(fd, "rb"));
  if (FFile == nullptr) {
    ::close(fd);
    Fail(std::string("cannot be read (") + std::strerror(errno) + ")");
  }
  // The end record lies within the last 22 + 65535 bytes (a comment may follow it).
  if (fseeko(FFile.get(), 0, SEEK_END) != 0) Fail("cannot read the file");
  const off_t size = ftello(FFile.get());
  const off_t tail = std::min<off_t>(size, off_t(kEndSize) + 0xFFFF);
  std::string bytes(static_cast<std::size_t>(tail), '\0');
  if (fseeko(FFile.get(), size - tail, SEEK_SET) != 0) Fail("cannot read the file");
  Get(bytes.data(), bytes.size());
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  // One past the last place where a whole record fits, as the loop counts down before it looks: of
  // 122 bytes, the first place tried is 100. With fewer than 22 bytes the loop does not run. Every
  // place tried has 22 bytes after it, so the fields read below lie inside the buffer.
  std::size_t at = bytes.size() >= kEndSize ? bytes.size() - kEndSize + 1 : 0;
  bool found = false;
  while (at-- > 0)
    if (U32At(b + at) == kEndSignature) {
      found = true;
      break;
    }
  if (!found) Fail("not a ZIP archive");
  const std::uint16_t count = U16At(b + at + 10);
  const std::uint32_t directorySize = U32At(b + at + 12);
  const std::uint32_t directoryOffset = U32At(b + at + 16);
  // These values are ZIP64's markers for numbers kept elsewhere. Refusing count 0xFFFF also leaves
  // at most 65534 entries.
  if (directoryOffset == 0xFFFFFFFFu || count == 0xFFFF) Fail("a ZIP64 archive");
  // Added in 64 bits, so that the sum cannot wrap, and checked before a string of directorySize
  // bytes is made.
  if (std::uint64_t(directoryOffset) + directorySize > std::uint64_t(size))
    Fail("a damaged ZIP directory");
  std::string directory(directorySize, '\0');
  if (fseeko(FFile.get(), directoryOffset, SEEK_SET) != 0) Fail("cannot read the file");
  Get(directory.data(), directory.size());
  const auto* d = reinterpret_cast<const unsigned char*>(directory.data());
  std::size_t p = 0;
  for (std::uint16_t k = 0; k < count; ++k) {
    if (p + kCentralSize > directory.size() || U32At(d + p) != kCentralSignature)
      Fail("a damaged ZIP directory");
    const std::uint16_t method = U16At(d + p + 10);
    const std::uint32_t crc = U32At(d + p + 16);
    const std::uint32_t packed = U32At(d + p + 20), unpacked = U32At(d + p + 24);
    const std::size_t nameSize = U16At(d + p + 28), extra = U16At(d + p + 30),
                      comment = U16At(d + p + 32);
    const std::uint32_t offset = U32At(d + p + 42);
    if (p + kCentralSize + nameSize > directory.size()) Fail("a damaged ZIP directory");
    std::string name(directory, p + kCentralSize, nameSize);
    // The name is read first so that this and the following messages can quote it.
    if (method != 0) Fail(Member(name) + " is compressed");
    if (packed != unpacked || packed == 0xFFFFFFFFu || offset == 0xFFFFFFFFu)
      Fail(Member(name) + " has unusual sizes");
    // The member (its local header, its name and its bytes) lies before the directory: a size
    // the file cannot hold is refused before anything of that size is made.
    if (std::uint64_t(offset) + kLocalSize + nameSize + unpacked > directoryOffset)
      Fail(Member(name) + " is larger than the file holds");
    // Lookups take the first entry of a name, so a second one would never be seen.
    if (Has(name)) Fail(Member(name) + " is in the archive twice");
    FEntries.push_back({std::move(name), crc, unpacked, offset});
    // The extra field and the comment are skipped unread. Should they run past the directory while
    // another entry is due, the check at the top of the loop refuses it.
    p += kCentralSize + nameSize + extra + comment;
  }
  FDataEnd = directoryOffset;
}

// Reads on from the current position; fewer bytes than asked for count as an error.
void TNpzReader::Get(void* Data, std::size_t Size) {
  if (Size > 0 && std::fread(Data, 1, Size, FFile.get()) != Size) Fail("the file ends too soon");
}

bool TNpzReader::Has(const std::string& Name) const {
  for (const TEntry& e : FEntries)
    if (e.Name == Name) return true;
  return false;
}

const TNpzReader::TEntry& TNpzReader::Entry(const std::string& Name) const {
  for (const TEntry& e : FEntries)
    if (e.Name == Name) return e;
  Fail("no " + Member(Name));
}

// The local header's own name and extra lengths are used, since its extra field may differ from
// the directory's. For offset 0, an 11-byte name and no extra field, the data start at 41. As
// these lengths were not known to the constructor, the end is checked again.
void TNpzReader::SeekData(const TEntry& Entry) {
  unsigned char local[kLocalSize];
  if (fseeko(FFile.get(), Entry.Offset, SEEK_SET) != 0) Fail("cannot read the file");
  Get(local, sizeof local);
  if (U32At(local) != kLocalSignature) Fail(Member(Entry.Name) + " is damaged");
  const std::uint64_t data =
      std::uint64_t(Entry.Offset) + kLocalSize + U16At(local + 26) + U16At(local + 28);
  if (data + Entry.Size > FDataEnd) Fail(Member(Entry.Name) + " is larger than the file holds");
  if (fseeko(FFile.get(), off_t(data), SEEK_SET) != 0) Fail("cannot read the file");
}

std::string TNpzReader::ReadBytes(const std::string& Name, std::size_t MaxSize) {
  const TEntry& e = Entry(Name);
  // Checked before the string is made, so the caller's limit also bounds the memory taken.
  if (e.Size > MaxSize) Fail(Member(Name) + " is too large");
  SeekData(e);
  std::string bytes(e.Size, '\0');
  Get(bytes.data(), bytes.size());
  if (Crc32(bytes.data(), bytes.size()) != e.Crc) Fail(Member(Name) + " fails its CRC");
  return bytes;
}

TNpyHeader TNpzReader::ArrayHeader(const TEntry& Entry, std::uint32_t& Crc, std::uint64_t& DataSize) {
  SeekData(Entry);
  // The magic, the version and the header's length, then the header.
  char start[12];
  // It throws in every case, but its type does not say so, hence the return at the end of the
  // method.
  const auto notArray = [&](const std::string& Why) -> void {
    Fail(Member(Entry.Name) + " is not an array (" + Why + ")");
  };
  if (Entry.Size < 10) notArray("too short");
  Get(start, 10);
  std::size_t prefix = 10;
  try {
    // From version 2 on the length field has 4 bytes, so two more belong to the prefix. A wrong
    // magic is left to NpyHeaderLength, whose ENpyHeader the handler below turns into a message
    // naming the member.
    if (std::memcmp(start, "\x93NUMPY", 6) == 0 && static_cast<unsigned char>(start[6]) >= 2) {
      if (Entry.Size < 12) notArray("too short");
      Get(start + 10, 2);
      prefix = 12;
    }
    const std::size_t length = NpyHeaderLength(std::string_view(start, prefix));
    // Keeps the header inside the member, and the subtraction below from wrapping. Fail's
    // exception is no ENpyHeader, so it passes the handler unchanged.
    if (prefix + length > Entry.Size) notArray("its header is cut");
    std::string header(length, '\0');
    Get(header.data(), header.size());
    // Sums prefix and header in file order; ReadArray carries the sum on over the data. A
    // 1920128-byte member with prefix 10 and length 118 leaves 1920000 bytes of data.
    Crc = Crc32(header.data(), header.size(), Crc32(start, prefix));
    DataSize = Entry.Size - prefix - length;
    return ParseNpyHeader(header);
  } catch (const ENpyHeader& error) {
    notArray(error.what());
  }
  return {};
}

void TNpzReader::ReadArray(const std::string& Name, const char* Descr, std::size_t ElementSize,
                           std::size_t Rows, std::size_t Cols, void* Data) {
  const TEntry& e = Entry(Name);
  std::uint32_t crc = 0;
  std::uint64_t dataSize = 0;
  // Leaves the file at the first element, where the loop below goes on reading; nothing may seek
  // in between.
  const TNpyHeader header = ArrayHeader(e, crc, dataSize);
  const std::string array = "array '" + TextExcerpt(Name) + "'";
  if (header.Descr != Descr) Fail(array + " is not of type " + Descr);
  if (header.FortranOrder) Fail(array + " is not in C order");
  if (header.Shape != std::vector<std::uint64_t>{Rows, Cols})
    Fail(array + " is not of shape (" + std::to_string(Rows) + ", " + std::to_string(Cols) + ")");
  const std::size_t bytes = Rows * Cols * ElementSize;
  // An exact match, so the loop reads the member to its last byte, as the CRC requires.
  if (bytes != dataSize) Fail(array + " has the wrong size");
  constexpr std::size_t kPiece = std::size_t(4) << 20;
  auto* data = static_cast<unsigned char*>(Data);
  for (std::size_t done = 0; done < bytes; done += kPiece) {
    if (FStop != nullptr && FStop->load(std::memory_order_relaxed)) throw EReadStopped();
    const std::size_t piece = std::min(kPiece, bytes - done);
    Get(data + done, piece);
    crc = Crc32(data + done, piece, crc);
  }
  // Known only after the last piece: when this or a stop throws, Data is already partly or wholly
  // overwritten and must not be used.
  if (crc != e.Crc) Fail(Member(Name) + " fails its CRC");
}
