// Numeric value types and the generic named set record.
//
// TKvR is the 80-bit x87 extended real. A point set is the RealVectors list of a TKvSet;
// that list stores the common [x, y, colour] point whose three values are exactly doubles
// in 24 bytes and keeps every other vector, unchanged to the last bit, beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using TKvR = long double;
static_assert(std::numeric_limits<TKvR>::digits == 64, "TKvR must be the 80-bit extended real");

using TKvRArray = std::vector<TKvR>;

struct TKvC {
  TKvR Re = 0;
  TKvR Im = 0;
};
using TKvCArray = std::vector<TKvC>;
using TKvRMatrix = std::vector<TKvRArray>;  // rectangular: row 0 gives the width
using TKvCMatrix = std::vector<TKvCArray>;
using TKvPM = std::vector<std::vector<std::uint32_t>>;  // rows, row 0 on top; pixel 0x00RRGGBB
using PKvPixmap = TKvPM*;
using TKvWaveformSamples = std::vector<std::int32_t>;

struct TKvSound {
  std::vector<TKvWaveformSamples> Channels;
};

// A broken internal precondition: "Operation: what is wrong (file:line)".
class EKvAssertion : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};
[[noreturn]] void KvAssertionFailed(const char* message, const char* file, int line);
#define KV_ASSERT(cond, message)                                 \
  do {                                                           \
    if (!(cond)) KvAssertionFailed(message, __FILE__, __LINE__); \
  } while (0)

// The list of real vectors. Each entry is a TKvRArray by value; reading one back gives
// exactly the vector stored. Storage is one contiguous block of 24-byte records: from malloc
// while small, from 1 MiB on a mapping of its own (Common/HeapMemory) that grows by remapping,
// without copying, so a list that grows to its final size is never held twice:
//  - compact record: x, y, c as doubles, for a vector of length 3 whose elements are all
//    exactly doubles and whose x is not a NaN;
//  - other record: a NaN in slot 0 and, in slot 1, the index of the vector in a side list
//    (kEmpty for an empty vector, which needs no side storage).
class TKvRealVectorList {
 public:
  struct Record {
    double v[3];
  };

  TKvRealVectorList() = default;

  std::size_t size() const { return FRecords.Size(); }
  bool empty() const { return FRecords.Size() == 0; }
  // New entries are empty vectors; shrinking drops entries from the end.
  void resize(std::size_t n);
  // Capacity becomes exactly n when it was smaller (no growth in advance).
  void reserve(std::size_t n) { FRecords.Reserve(n); }
  void clear();
  void shrink_to_fit();

  // Whole-vector access.
  TKvRArray operator[](std::size_t i) const { return Get(i); }
  TKvRArray Get(std::size_t i) const;
  void Set(std::size_t i, const TKvRArray& v);
  void push_back(const TKvRArray& v);

  // Element access without building a vector.
  std::size_t Length(std::size_t i) const;
  TKvR Element(std::size_t i, std::size_t j) const;

  // The fast path of the orbit generators: x, y, c are stored as they are.
  void SetPoint(std::size_t i, double x, double y, double c);
  void PushPoint(double x, double y, double c);

  // Raw sequential reading: a record is compact exactly when IsCompactRecord holds,
  // and then its three doubles are the vector [x, y, c]; otherwise use Get(i).
  const Record* Records() const { return FRecords.Data(); }
  static bool IsCompactRecord(const Record& r) { return r.v[0] == r.v[0]; }

  // Appends every vector of other, in order; other is left empty and its storage released.
  // An empty list without room for them takes other's storage over instead of copying.
  void AppendMoved(TKvRealVectorList&& other);

  // Bytes of heap storage held (records plus side list).
  std::size_t HeapBytes() const;

 private:
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  static bool Compactable(const TKvRArray& v);
  static Record SideRecord(std::uint64_t index);
  static std::uint64_t SideIndex(const Record& r);
  std::uint64_t StoreSide(const TKvRArray& v);

  // Records in one block (malloc'd, or mapped from kMapBytes on). Copies are deep; a
  // moved-from block is empty.
  class TRecordBlock {
   public:
    TRecordBlock() = default;
    TRecordBlock(const TRecordBlock& other);
    TRecordBlock(TRecordBlock&& other) noexcept;
    TRecordBlock& operator=(const TRecordBlock& other);
    TRecordBlock& operator=(TRecordBlock&& other) noexcept;
    ~TRecordBlock() { Release(); }

    std::size_t Size() const { return FSize; }
    std::size_t Capacity() const { return FCapacity; }
    Record* Data() { return FData; }
    const Record* Data() const { return FData; }
    Record& operator[](std::size_t i) { return FData[i]; }
    const Record& operator[](std::size_t i) const { return FData[i]; }

    void Reserve(std::size_t n);  // capacity exactly n when it was smaller
    void Resize(std::size_t n, const Record& fill);
    void PushBack(const Record& r);
    void Append(const Record* first, std::size_t count);
    void Clear() { FSize = 0; }
    void ShrinkToFit();  // capacity := size; an empty block releases its storage
    void Release();      // empty, no storage

   private:
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer does not follow pages that mremap moves (their old accesses stay behind
    // as if made at the new place); it checks the lists on the allocator alone.
    static constexpr std::size_t kMapBytes = ~std::size_t{0};
#else
    static constexpr std::size_t kMapBytes = std::size_t{1} << 20;
#endif
    void Reallocate(std::size_t capacity);

    Record* FData = nullptr;
    std::size_t FSize = 0;
    std::size_t FCapacity = 0;
    bool FMapped = false;
  };

  TRecordBlock FRecords;
  std::vector<TKvRArray> FSide;  // vectors that are not compact; may hold stale slots
};

struct TKvSet {
  std::u16string Name;
  std::vector<TKvR> Reals;
  std::vector<TKvC> Complexes;
  TKvRealVectorList RealVectors;
  std::vector<TKvCArray> ComplexVectors;
  std::vector<TKvRMatrix> RealMatrices;
  std::vector<TKvCMatrix> ComplexMatrices;
  std::vector<std::u16string> Strings;
  std::vector<TKvPM> Pixmaps;
  std::vector<TKvSound> Sounds;
};
using PKvSet = TKvSet*;

// Process-wide switches; both on and never changed by this program.
extern bool FuzzyCompare;
extern bool SetUniqueElements;
// The SetAdd functions look for a duplicate only while the set holds fewer elements of the
// kind than this: the search is linear, and the guard keeps merging large lists linear too.
inline constexpr std::size_t SetUniqueGuard = 1000;

// Construction.
TKvRArray RealVector2(TKvR X, TKvR Y);
TKvRArray RealVector3(TKvR X, TKvR Y, TKvR Z);
TKvRArray ScaleRealArray(const TKvRArray& A, TKvR F);

// Deep copies.
TKvRArray CopyRealArray(const TKvRArray& A);
TKvCArray CopyComplexArray(const TKvCArray& A);
TKvRMatrix CopyMatrix(const TKvRMatrix& M);
TKvCMatrix CCopyMatrix(const TKvCMatrix& M);
// Every row cut to the width of row 0; a row shorter than row 0 raises EKvAssertion.
TKvPM CopyPixmapValue(const TKvPM& PM);
bool SamePixmapValue(const TKvPM& A, const TKvPM& B);

// Comparisons; E = 0 selects the automatic tolerance.
bool SameRealValue(TKvR A, TKvR B, TKvR E = 0);
bool SameComplex(const TKvC& A, const TKvC& B, TKvR E = 0);
bool SameRealArray(const TKvRArray& A, const TKvRArray& B, TKvR E = 0);
bool SameComplexArray(const TKvCArray& A, const TKvCArray& B, TKvR E = 0);
bool SameRealMatrix(const TKvRMatrix& A, const TKvRMatrix& B, TKvR E = 0);
bool SameComplexMatrix(const TKvCMatrix& A, const TKvCMatrix& B, TKvR E = 0);

// Set operations.
void ClearSet(TKvSet& S);
void CopySet(const TKvSet& source, TKvSet& target);
void SetUnion(const TKvSet& A, const TKvSet& B, TKvSet& R);

bool SetContainsReal(const TKvSet& S, TKvR Item);
bool SetContainsComplex(const TKvSet& S, const TKvC& Item);
bool SetContainsRealArray(const TKvSet& S, const TKvRArray& Item);
bool SetContainsComplexArray(const TKvSet& S, const TKvCArray& Item);
bool SetContainsRealMatrix(const TKvSet& S, const TKvRMatrix& Item);
bool SetContainsComplexMatrix(const TKvSet& S, const TKvCMatrix& Item);
bool SetContainsString(const TKvSet& S, const std::u16string& Item);
bool SetContainsPixmap(const TKvSet& S, const TKvPM& Item);

void SetAddReal(TKvSet& S, TKvR Item);
void SetAddComplex(TKvSet& S, const TKvC& Item);
void SetAddRealArray(TKvSet& S, const TKvRArray& Item);
void SetAddComplexArray(TKvSet& S, const TKvCArray& Item);
void SetAddRealMatrix(TKvSet& S, const TKvRMatrix& Item);
void SetAddComplexMatrix(TKvSet& S, const TKvCMatrix& Item);
void SetAddString(TKvSet& S, const std::u16string& Item);
void SetAddPixmap(TKvSet& S, const TKvPM& Item);
