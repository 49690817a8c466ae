// Uncompressed ZIP archives of the kind NumPy's np.load reads as .npz files: every member
// stored as it is (method 0) with its CRC-32, members named "*.npy" holding one array in
// NumPy's .npy format (version 1.0, little-endian, C order). np.load returns the arrays by
// their names without ".npy", and any other member as its bytes. Members and offsets stay
// below 4 GiB (no ZIP64).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "NpyHeader.h"

// An open file, closed when it goes.
struct TFileCloser {
  void operator()(std::FILE* File) const { std::fclose(File); }
};
using TFileHandle = std::unique_ptr<std::FILE, TFileCloser>;

// The CRC-32 of ZIP (polynomial 0xEDB88320, reflected, initial and final XOR 0xFFFFFFFF),
// continued from Crc (0 for a new sum).
std::uint32_t Crc32(const void* Data, std::size_t Size, std::uint32_t Crc = 0);

// A write given up because it was asked to stop.
class EWriteStopped : public std::runtime_error {
 public:
  EWriteStopped() : std::runtime_error("stopped while writing") {}
};

// Writes an archive member by member. Failures throw std::runtime_error. With a Stop flag,
// the data is summed and written a few MiB at a time, and a set flag ends the write with
// EWriteStopped before the next piece.
class TNpzWriter {
 public:
  explicit TNpzWriter(const std::string& Path, const std::atomic<bool>* Stop = nullptr);
  // Writes into File, an open file (closed by Finish, or when the writer goes).
  explicit TNpzWriter(TFileHandle File, const std::atomic<bool>* Stop = nullptr);
  TNpzWriter(const TNpzWriter&) = delete;
  TNpzWriter& operator=(const TNpzWriter&) = delete;

  void AddBytes(const std::string& Name, std::string_view Bytes);
  // A Rows x Cols array of little-endian elements of ElementSize bytes, NumPy type Descr
  // ("<i4", "<u4"), row by row from Data.
  void AddArray(const std::string& Name, const char* Descr, std::size_t ElementSize,
                std::size_t Rows, std::size_t Cols, const void* Data);
  // Writes the directory and closes the file.
  void Finish();

 private:
  struct TEntry {
    std::string Name;
    std::uint32_t Crc;
    std::uint32_t Size;
    std::uint32_t Offset;
  };
  // A member of Size bytes with that CRC made of the given pieces in order.
  void AddMember(const std::string& Name, std::uint32_t Crc, std::uint64_t Size,
                 const std::vector<std::string_view>& Pieces);
  void Put(const void* Data, std::size_t Size);

  void CheckStop() const;

  TFileHandle FFile;
  std::uint64_t FOffset = 0;
  std::vector<TEntry> FEntries;
  const std::atomic<bool>* FStop;
};

// A read given up because it was asked to stop.
class EReadStopped : public std::runtime_error {
 public:
  EReadStopped() : std::runtime_error("stopped while reading") {}
};

// Reads the members of an archive. Failures (not an archive, a compressed or damaged member, a
// member larger than the file holds, a name given twice, a CRC that does not match, an array of
// another type or shape) throw std::runtime_error. With
// a Stop flag, an array is read (and its CRC summed) a few MiB at a time, and a set flag ends
// the read with EReadStopped before the next piece.
class TNpzReader {
 public:
  explicit TNpzReader(const std::string& Path, const std::atomic<bool>* Stop = nullptr);
  TNpzReader(const TNpzReader&) = delete;
  TNpzReader& operator=(const TNpzReader&) = delete;

  bool Has(const std::string& Name) const;
  // The member's size in bytes.
  std::uint64_t Size(const std::string& Name) const { return Entry(Name).Size; }
  std::string ReadBytes(const std::string& Name, std::size_t MaxSize);
  // The member's array, which must have type Descr, shape (Rows, Cols) and C order, into Data
  // (Rows · Cols · ElementSize bytes).
  void ReadArray(const std::string& Name, const char* Descr, std::size_t ElementSize,
                 std::size_t Rows, std::size_t Cols, void* Data);

 private:
  struct TEntry {
    std::string Name;
    std::uint32_t Crc;
    std::uint32_t Size;
    std::uint32_t Offset;  // of the local header
  };
  const TEntry& Entry(const std::string& Name) const;
  // Positions the file at the member's data.
  void SeekData(const TEntry& Entry);
  // Reads the .npy header at the start of the member: the header, the CRC of the bytes read
  // and the size of the data after them.
  TNpyHeader ArrayHeader(const TEntry& Entry, std::uint32_t& Crc, std::uint64_t& DataSize);
  void Get(void* Data, std::size_t Size);

  TFileHandle FFile;
  std::vector<TEntry> FEntries;
  std::uint64_t FDataEnd = 0;  // where the members end: the directory's offset
  const std::atomic<bool>* FStop;
};
