/*
 * Stores real vectors compactly and manages sets of mixed values, with a search for duplicates on
 * adding. TKvRealVectorList keeps three plain doubles directly in a record; other vectors go to
 * FSide, and their record holds a NaN and an index instead. TRecordBlock owns the records and
 * moves them between the allocator and a mapping of their own as their size changes. The SetAdd
 * functions ask the matching SetContains function, which relies on the Same comparisons, so under
 * FuzzyCompare the element added first stands for its near neighbours.
 */
#include "KvStruct.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "HeapMemory.h"

// Both switches are read at each call: a change affects later comparisons and additions, not the
// elements a set already holds.
bool FuzzyCompare = true;
bool SetUniqueElements = true;

void KvAssertionFailed(const char* message, const char* file, int line) {
  // Only the file's own name goes into the message: "/src/Common/KvStruct.cpp" becomes
  // "KvStruct.cpp". Without a slash strrchr gives null and the name is used whole.
  const char* base = std::strrchr(file, '/');
  throw EKvAssertion(std::string(message) + " (" + (base ? base + 1 : file) + ", line " +
                     std::to_string(line) + ")");
}

// ---- TKvRealVectorList -------------------------------------------------------------

TKvRealVectorList::TRecordBlock::TRecordBlock(const TRecordBlock& other) {
  Append(other.FData, other.FSize);
}

TKvRealVectorList::TRecordBlock::TRecordBlock(TRecordBlock&& other) noexcept
    : FData(other.FData), FSize(other.FSize), FCapacity(other.FCapacity), FMapped(other.FMapped) {
  // The source gives up ownership, so a later Release on it frees nothing.
  other.FData = nullptr;
  other.FSize = other.FCapacity = 0;
  other.FMapped = false;
}

TKvRealVectorList::TRecordBlock& TKvRealVectorList::TRecordBlock::operator=(
    const TRecordBlock& other) {
  if (this == &other) return *this;
  // Emptied first, so that no old record is copied if the block must grow. Storage is kept only
  // when it fits without waste: for 100 new records a capacity of 150 stays, while 50 or 250 is
  // released and exactly 100 are allocated.
  FSize = 0;
  if (FCapacity < other.FSize || FCapacity > 2 * other.FSize) Release();
  Append(other.FData, other.FSize);
  return *this;
}

TKvRealVectorList::TRecordBlock& TKvRealVectorList::TRecordBlock::operator=(
    TRecordBlock&& other) noexcept {
  if (this == &other) return *this;
  Release();
  FData = other.FData;
  FSize = other.FSize;
  FCapacity = other.FCapacity;
  FMapped = other.FMapped;
  other.FData = nullptr;
  other.FSize = other.FCapacity = 0;
  other.FMapped = false;
  return *this;
}

// Sets the capacity and chooses the storage by size: blocks of kMapBytes or more are mapped,
// smaller ones come from malloc. Records beyond a smaller capacity are dropped. When memory runs
// out it throws before a field changes, so the block stays usable as it was.
void TKvRealVectorList::TRecordBlock::Reallocate(std::size_t capacity) {
  if (capacity == 0) {
    Release();
    return;
  }
  // Without this test the product below could wrap and yield a block far too small.
  if (capacity > std::numeric_limits<std::size_t>::max() / sizeof(Record)) throw std::bad_alloc();
  const std::size_t bytes = capacity * sizeof(Record);
  const std::size_t oldBytes = FCapacity * sizeof(Record);
  void* data;
  if (bytes >= kMapBytes && FMapped) {
    data = RemapBlock(FData, oldBytes, bytes);
  } else if (bytes >= kMapBytes || FMapped) {
    // Between the allocator and a mapping of its own: one copy of the smaller side.
    data = bytes >= kMapBytes ? MapBlock(bytes) : std::malloc(bytes);
    if (data == nullptr) throw std::bad_alloc();
    if (FSize > 0) std::memcpy(data, FData, std::min(FSize, capacity) * sizeof(Record));
    if (FMapped)
      UnmapBlock(FData, oldBytes);
    else
      std::free(FData);
    // Changed only now, because the release above still needs to know where the old block came
    // from.
    FMapped = bytes >= kMapBytes;
  } else {
    data = std::realloc(FData, bytes);
    if (data == nullptr) throw std::bad_alloc();
  }
  FData = static_cast<Record*>(data);
  FCapacity = capacity;
  FSize = std::min(FSize, capacity);
}

void TKvRealVectorList::TRecordBlock::Reserve(std::size_t n) {
  if (n > FCapacity) Reallocate(n);
}

// Only records from the old size on are filled. A smaller n just lowers the size and keeps the
// storage; ShrinkToFit gives it back.
void TKvRealVectorList::TRecordBlock::Resize(std::size_t n, const Record& fill) {
  Reserve(n);
  for (std::size_t i = FSize; i < n; ++i) FData[i] = fill;
  FSize = n;
}

void TKvRealVectorList::TRecordBlock::PushBack(const Record& r) {
  // Capacity goes 0, 4, 8, 16 and so on; doubling keeps the average cost of an addition constant.
  if (FSize == FCapacity) Reallocate(FCapacity < 4 ? 4 : 2 * FCapacity);
  FData[FSize++] = r;
}

void TKvRealVectorList::TRecordBlock::Append(const Record* first, std::size_t count) {
  if (count == 0) return;
  // At least doubles, or takes the exact need if that is more: with 100 records in a full block of
  // 100, adding 10 gives a capacity of 200, adding 150 gives 250.
  if (FSize + count > FCapacity) Reallocate(std::max(FSize + count, 2 * FCapacity));
  std::memcpy(FData + FSize, first, count * sizeof(Record));
  FSize += count;
}

void TKvRealVectorList::TRecordBlock::ShrinkToFit() {
  if (FCapacity > FSize) Reallocate(FSize);
}

void TKvRealVectorList::TRecordBlock::Release() {
  if (FMapped)
    UnmapBlock(FData, FCapacity * sizeof(Record));
  else
    std::free(FData);
  FData = nullptr;
  FSize = FCapacity = 0;
  FMapped = false;
}

// Decides whether a vector can live in its record. A NaN in front is refused because it marks a
// side record. Elements that need more precision than a double, such as 0.1L in extended
// precision, send the whole vector to FSide.
bool TKvRealVectorList::Compactable(const TKvRArray& v) {
  if (v.size() != 3 || std::isnan(v[0])) return false;
  for (TKvR e : v) {
    // Exactly a double: the round trip keeps every bit (a NaN in y or c never compares
    // equal to itself, so it stays outside).
    volatile double d = static_cast<double>(e);
    if (static_cast<TKvR>(d) != e) return false;
  }
  return true;
}

TKvRealVectorList::Record TKvRealVectorList::SideRecord(std::uint64_t index) {
  Record r;
  r.v[0] = std::numeric_limits<double>::quiet_NaN();
  // The index is stored as raw bits, not converted to a number, so that SideIndex gets back all 64
  // bits unchanged.
  std::memcpy(&r.v[1], &index, sizeof index);
  r.v[2] = 0;
  return r;
}

std::uint64_t TKvRealVectorList::SideIndex(const Record& r) {
  std::uint64_t index;
  std::memcpy(&index, &r.v[1], sizeof index);
  return index;
}

// Returns the index to put into the record. An empty vector takes no slot in FSide and is marked
// by kEmpty alone.
std::uint64_t TKvRealVectorList::StoreSide(const TKvRArray& v) {
  if (v.empty()) return kEmpty;
  FSide.push_back(v);
  return FSide.size() - 1;
}

void TKvRealVectorList::resize(std::size_t n) {
  // New entries read as empty vectors until they are set.
  FRecords.Resize(n, SideRecord(kEmpty));
  if (n == 0) FSide.clear();
}

void TKvRealVectorList::clear() {
  FRecords.Clear();
  FSide.clear();
}

void TKvRealVectorList::shrink_to_fit() {
  FRecords.ShrinkToFit();
  FSide.shrink_to_fit();
}

TKvRArray TKvRealVectorList::Get(std::size_t i) const {
  const Record& r = FRecords[i];
  if (IsCompactRecord(r)) return {r.v[0], r.v[1], r.v[2]};
  const std::uint64_t index = SideIndex(r);
  if (index == kEmpty) return {};
  return FSide[index];
}

std::size_t TKvRealVectorList::Length(std::size_t i) const {
  const Record& r = FRecords[i];
  if (IsCompactRecord(r)) return 3;
  const std::uint64_t index = SideIndex(r);
  return index == kEmpty ? 0 : FSide[index].size();
}

// The caller must keep j below Length(i). An empty entry has no vector in FSide, so there is no
// element to ask for.
TKvR TKvRealVectorList::Element(std::size_t i, std::size_t j) const {
  const Record& r = FRecords[i];
  if (IsCompactRecord(r)) return r.v[j];
  return FSide[SideIndex(r)][j];
}

void TKvRealVectorList::Set(std::size_t i, const TKvRArray& v) {
  Record& r = FRecords[i];
  if (!IsCompactRecord(r)) {
    // Reuse the side slot of the entry being replaced where possible.
    const std::uint64_t index = SideIndex(r);
    if (index != kEmpty && !v.empty() && !Compactable(v)) {
      FSide[index] = v;
      return;
    }
    // The slot is emptied but not erased: erasing it would shift the later slots, and the indices
    // held by other records would point to the wrong vectors.
    if (index != kEmpty) FSide[index] = TKvRArray();
  }
  if (Compactable(v))
    r = Record{{static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2])}};
  else
    r = SideRecord(StoreSide(v));
}

void TKvRealVectorList::push_back(const TKvRArray& v) {
  if (Compactable(v))
    FRecords.PushBack(
        Record{{static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2])}});
  else
    FRecords.PushBack(SideRecord(StoreSide(v)));
}

void TKvRealVectorList::SetPoint(std::size_t i, double x, double y, double c) {
  // A NaN x in the record would be taken for the mark of a side record, so such a point goes to
  // FSide. A NaN in y or c does no harm and stays in the record.
  if (std::isnan(x)) {
    Set(i, TKvRArray{x, y, c});
    return;
  }
  Record& r = FRecords[i];
  if (!IsCompactRecord(r) && SideIndex(r) != kEmpty) FSide[SideIndex(r)] = TKvRArray();
  r = Record{{x, y, c}};
}

void TKvRealVectorList::PushPoint(double x, double y, double c) {
  if (std::isnan(x))
    push_back(TKvRArray{x, y, c});
  else
    FRecords.PushBack(Record{{x, y, c}});
}

void TKvRealVectorList::AppendMoved(TKvRealVectorList&& other) {
  // An empty list with too little room takes over the other's storage whole, without copying. If
  // its own capacity suffices, that is kept and the records are copied into it.
  if (FRecords.Size() == 0 && FSide.empty() && FRecords.Capacity() < other.size()) {
    FRecords = std::move(other.FRecords);
    FSide = std::move(other.FSide);
    other.clear();
    return;
  }
  const std::size_t oldSize = FRecords.Size();
  FRecords.Append(other.FRecords.Data(), other.FRecords.Size());
  if (!other.FSide.empty()) {
    // Read before the side vectors are appended, as it is the offset of their new places: with 3
    // vectors already here, the other list's index 1 becomes 4. Compact and empty records hold no
    // index and stay as they are.
    const std::uint64_t shift = FSide.size();
    for (auto& s : other.FSide) FSide.push_back(std::move(s));
    for (std::size_t i = oldSize; i < FRecords.Size(); ++i) {
      Record& r = FRecords[i];
      if (!IsCompactRecord(r) && SideIndex(r) != kEmpty) r = SideRecord(SideIndex(r) + shift);
    }
  }
  other.FRecords.Release();
  other.FSide = {};
}

// Counts capacities rather than sizes, including the elements that each side vector keeps in a
// buffer of its own.
std::size_t TKvRealVectorList::HeapBytes() const {
  std::size_t bytes = FRecords.Capacity() * sizeof(Record) + FSide.capacity() * sizeof(TKvRArray);
  for (const auto& v : FSide) bytes += v.capacity() * sizeof(TKvR);
  return bytes;
}

// ---- Construction and copies -------------------------------------------------------

TKvRArray RealVector2(TKvR X, TKvR Y) { return {X, Y}; }
TKvRArray RealVector3(TKvR X, TKvR Y, TKvR Z) { return {X, Y, Z}; }

TKvRArray ScaleRealArray(const TKvRArray& A, TKvR F) {
  TKvRArray result(A.size());
  for (std::size_t i = 0; i < A.size(); ++i) result[i] = F * A[i];
  return result;
}

TKvRArray CopyRealArray(const TKvRArray& A) { return A; }
TKvCArray CopyComplexArray(const TKvCArray& A) { return A; }

template <typename Row>
static std::vector<Row> CopyRectangular(const std::vector<Row>& m) {
  // Row 0 sets the width for all rows, so m must not be empty. Rows of 3, 2 and 4 elements come
  // out as 3, 3 and 3: the second is padded with a default element, the fourth element of the last
  // is dropped.
  const std::size_t width = m[0].size();
  std::vector<Row> result(m.size(), Row(width));
  for (std::size_t i = 0; i < m.size(); ++i)
    std::copy_n(m[i].begin(), std::min(width, m[i].size()), result[i].begin());
  return result;
}

TKvRMatrix CopyMatrix(const TKvRMatrix& M) {
  KV_ASSERT(!M.empty(), "CopyMatrix: zero-height matrix");
  return CopyRectangular(M);
}

TKvCMatrix CCopyMatrix(const TKvCMatrix& M) {
  KV_ASSERT(!M.empty(), "CCopyMatrix: zero-height matrix");
  return CopyRectangular(M);
}

TKvPM CopyPixmapValue(const TKvPM& PM) {
  // An empty pixmap is a valid value here, while CopyMatrix asserts on an empty matrix.
  if (PM.empty()) return {};
  const std::size_t width = PM[0].size();
  KV_ASSERT(
      std::all_of(PM.begin(), PM.end(), [width](const auto& row) { return row.size() >= width; }),
      "CopyPixmapValue: row shorter than row 0");
  return CopyRectangular(PM);
}

// ---- Comparisons -------------------------------------------------------------------

bool SameRealValue(TKvR A, TKvR B, TKvR E) {
  if (!FuzzyCompare) return A == B;
  // E = 0 asks for the default tolerance: relative to the smaller magnitude, but at least 1e-16.
  // Around 1000 it is 1e-13; 0 and 5e-17 count as the same.
  if (E == 0) E = std::max(std::min(std::fabs(A), std::fabs(B)) * 1e-16L, 1e-16L);
  // Subtracting the smaller from the larger needs no absolute value. A NaN fails the comparison
  // and so matches nothing, not even itself.
  return A > B ? (A - B) <= E : (B - A) <= E;
}

bool SameComplex(const TKvC& A, const TKvC& B, TKvR E) {
  return SameRealValue(A.Re, B.Re, E) && SameRealValue(A.Im, B.Im, E);
}

bool SameRealArray(const TKvRArray& A, const TKvRArray& B, TKvR E) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i)
    if (!SameRealValue(A[i], B[i], E)) return false;
  return true;
}

bool SameComplexArray(const TKvCArray& A, const TKvCArray& B, TKvR E) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i)
    if (!SameComplex(A[i], B[i], E)) return false;
  return true;
}

template <typename Row, typename Same>
static bool SameRectangular(const std::vector<Row>& a, const std::vector<Row>& b, Same same) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  const std::size_t width = a[0].size();
  if (b[0].size() != width) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Rows longer than row 0 pass, but only their first width elements are compared.
    if (a[i].size() < width || b[i].size() < width) return false;  // not rectangular
    for (std::size_t j = 0; j < width; ++j)
      if (!same(a[i][j], b[i][j])) return false;
  }
  return true;
}

bool SameRealMatrix(const TKvRMatrix& A, const TKvRMatrix& B, TKvR E) {
  return SameRectangular(A, B, [E](TKvR a, TKvR b) { return SameRealValue(a, b, E); });
}

bool SameComplexMatrix(const TKvCMatrix& A, const TKvCMatrix& B, TKvR E) {
  return SameRectangular(A, B, [E](const TKvC& a, const TKvC& b) { return SameComplex(a, b, E); });
}

bool SamePixmapValue(const TKvPM& A, const TKvPM& B) {
  return SameRectangular(A, B, std::equal_to<std::uint32_t>());
}

// ---- Sets --------------------------------------------------------------------------

void ClearSet(TKvSet& S) {
  // Assigning empty lists releases their storage, not only their elements.
  S.Reals = {};
  S.Complexes = {};
  S.RealVectors = {};
  S.ComplexVectors = {};
  S.RealMatrices = {};
  S.ComplexMatrices = {};
  S.Strings = {};
  S.Pixmaps = {};
  S.Sounds = {};
}

// The target is emptied before the source is read, so the two must be different sets. Matrices go
// through CopyMatrix and come out rectangular.
void CopySet(const TKvSet& source, TKvSet& target) {
  ClearSet(target);
  // Assigned separately because ClearSet leaves the name alone.
  target.Name = source.Name;
  target.Reals = source.Reals;
  target.Complexes = source.Complexes;
  target.RealVectors = source.RealVectors;
  target.ComplexVectors = source.ComplexVectors;
  for (const auto& m : source.RealMatrices) target.RealMatrices.push_back(CopyMatrix(m));
  for (const auto& m : source.ComplexMatrices) target.ComplexMatrices.push_back(CCopyMatrix(m));
  target.Strings = source.Strings;
  for (const auto& p : source.Pixmaps) target.Pixmaps.push_back(CopyPixmapValue(p));
}

// R must be neither A nor B, since CopySet clears it first. The elements of A are taken over
// without a search; those of B are added one by one and meet both A's elements and the ones of B
// added before them.
void SetUnion(const TKvSet& A, const TKvSet& B, TKvSet& R) {
  CopySet(A, R);
  // Sets named "x" and "y" give "(x) ∨ (y)". If either name is empty, R keeps the name of A.
  if (!A.Name.empty() && !B.Name.empty()) R.Name = u"(" + A.Name + u") \u2228 (" + B.Name + u")";
  for (TKvR x : B.Reals) SetAddReal(R, x);
  for (const auto& c : B.Complexes) SetAddComplex(R, c);
  for (std::size_t i = 0; i < B.RealVectors.size(); ++i) SetAddRealArray(R, B.RealVectors.Get(i));
  for (const auto& v : B.ComplexVectors) SetAddComplexArray(R, v);
  for (const auto& m : B.RealMatrices) SetAddRealMatrix(R, m);
  for (const auto& m : B.ComplexMatrices) SetAddComplexMatrix(R, m);
  for (const auto& s : B.Strings) SetAddString(R, s);
  for (const auto& p : B.Pixmaps) SetAddPixmap(R, p);
}

bool SetContainsReal(const TKvSet& S, TKvR Item) {
  return std::any_of(S.Reals.begin(), S.Reals.end(),
                     [&](TKvR x) { return SameRealValue(x, Item, 0); });
}

bool SetContainsComplex(const TKvSet& S, const TKvC& Item) {
  return std::any_of(S.Complexes.begin(), S.Complexes.end(),
                     [&](const TKvC& c) { return SameComplex(c, Item, 0); });
}

bool SetContainsRealArray(const TKvSet& S, const TKvRArray& Item) {
  const TKvRealVectorList& list = S.RealVectors;
  const TKvRealVectorList::Record* records = list.Records();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const TKvRealVectorList::Record& r = records[i];
    if (TKvRealVectorList::IsCompactRecord(r)) {
      // Compare the stored doubles directly: no vector is built per element.
      if (Item.size() == 3 && SameRealValue(r.v[0], Item[0], 0) &&
          SameRealValue(r.v[1], Item[1], 0) && SameRealValue(r.v[2], Item[2], 0))
        return true;
    } else if (SameRealArray(list.Get(i), Item, 0)) {
      // Entries outside the compact form can also have three elements, so they are compared in
      // full, whatever the length of Item.
      return true;
    }
  }
  return false;
}

bool SetContainsComplexArray(const TKvSet& S, const TKvCArray& Item) {
  return std::any_of(S.ComplexVectors.begin(), S.ComplexVectors.end(),
                     [&](const TKvCArray& v) { return SameComplexArray(v, Item, 0); });
}

bool SetContainsRealMatrix(const TKvSet& S, const TKvRMatrix& Item) {
  return std::any_of(S.RealMatrices.begin(), S.RealMatrices.end(),
                     [&](const TKvRMatrix& m) { return SameRealMatrix(m, Item, 0); });
}

bool SetContainsComplexMatrix(const TKvSet& S, const TKvCMatrix& Item) {
  return std::any_of(S.ComplexMatrices.begin(), S.ComplexMatrices.end(),
                     [&](const TKvCMatrix& m) { return SameComplexMatrix(m, Item, 0); });
}

bool SetContainsString(const TKvSet& S, const std::u16string& Item) {
  return std::find(S.Strings.begin(), S.Strings.end(), Item) != S.Strings.end();
}

bool SetContainsPixmap(const TKvSet& S, const TKvPM& Item) {
  return std::any_of(S.Pixmaps.begin(), S.Pixmaps.end(),
                     [&](const TKvPM& p) { return SamePixmapValue(p, Item); });
}

static constexpr std::size_t kUniqueGuard = SetUniqueGuard;

void SetAddReal(TKvSet& S, TKvR Item) {
  // The search comes last, as it may visit every element: filling a list with 1000 different
  // values takes about 500 000 comparisons. From kUniqueGuard elements on it is skipped, and
  // duplicates are then stored.
  if (SetUniqueElements && S.Reals.size() < kUniqueGuard && SetContainsReal(S, Item)) return;
  S.Reals.push_back(Item);
}

void SetAddComplex(TKvSet& S, const TKvC& Item) {
  if (SetUniqueElements && S.Complexes.size() < kUniqueGuard && SetContainsComplex(S, Item)) return;
  S.Complexes.push_back(Item);
}

void SetAddRealArray(TKvSet& S, const TKvRArray& Item) {
  if (SetUniqueElements && S.RealVectors.size() < kUniqueGuard && SetContainsRealArray(S, Item))
    return;
  S.RealVectors.push_back(Item);
}

void SetAddComplexArray(TKvSet& S, const TKvCArray& Item) {
  if (SetUniqueElements && S.ComplexVectors.size() < kUniqueGuard &&
      SetContainsComplexArray(S, Item))
    return;
  S.ComplexVectors.push_back(Item);
}

void SetAddRealMatrix(TKvSet& S, const TKvRMatrix& Item) {
  if (SetUniqueElements && Item.size() < kUniqueGuard && SetContainsRealMatrix(S, Item)) return;
  // CopyMatrix stores every row at the width of row 0 and asserts that Item has at least one row.
  S.RealMatrices.push_back(CopyMatrix(Item));
}

void SetAddComplexMatrix(TKvSet& S, const TKvCMatrix& Item) {
  if (SetUniqueElements && Item.size() < kUniqueGuard && SetContainsComplexMatrix(S, Item)) return;
  S.ComplexMatrices.push_back(CCopyMatrix(Item));
}

void SetAddString(TKvSet& S, const std::u16string& Item) {
  if (SetUniqueElements && S.Strings.size() < kUniqueGuard && SetContainsString(S, Item)) return;
  S.Strings.push_back(Item);
}

void SetAddPixmap(TKvSet& S, const TKvPM& Item) {
  if (SetUniqueElements && Item.size() < kUniqueGuard && SetContainsPixmap(S, Item)) return;
  S.Pixmaps.push_back(CopyPixmapValue(Item));
}
