#include "KvStruct.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

bool FuzzyCompare = true;
bool SetUniqueElements = true;

void KvAssertionFailed(const char* message, const char* file, int line) {
  const char* base = std::strrchr(file, '/');
  throw EKvAssertion(std::string(message) + " (" + (base ? base + 1 : file) + ", line " +
                     std::to_string(line) + ")");
}

// ---- TKvRealVectorList -------------------------------------------------------------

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
  std::memcpy(&r.v[1], &index, sizeof index);
  r.v[2] = 0;
  return r;
}

std::uint64_t TKvRealVectorList::SideIndex(const Record& r) {
  std::uint64_t index;
  std::memcpy(&index, &r.v[1], sizeof index);
  return index;
}

std::uint64_t TKvRealVectorList::StoreSide(const TKvRArray& v) {
  if (v.empty()) return kEmpty;
  side_.push_back(v);
  return side_.size() - 1;
}

void TKvRealVectorList::resize(std::size_t n) {
  records_.resize(n, SideRecord(kEmpty));
  if (n == 0) side_.clear();
}

void TKvRealVectorList::clear() {
  records_.clear();
  side_.clear();
}

void TKvRealVectorList::shrink_to_fit() {
  records_.shrink_to_fit();
  side_.shrink_to_fit();
}

TKvRArray TKvRealVectorList::Get(std::size_t i) const {
  const Record& r = records_[i];
  if (IsCompactRecord(r)) return {r.v[0], r.v[1], r.v[2]};
  const std::uint64_t index = SideIndex(r);
  if (index == kEmpty) return {};
  return side_[index];
}

std::size_t TKvRealVectorList::Length(std::size_t i) const {
  const Record& r = records_[i];
  if (IsCompactRecord(r)) return 3;
  const std::uint64_t index = SideIndex(r);
  return index == kEmpty ? 0 : side_[index].size();
}

TKvR TKvRealVectorList::Element(std::size_t i, std::size_t j) const {
  const Record& r = records_[i];
  if (IsCompactRecord(r)) return r.v[j];
  return side_[SideIndex(r)][j];
}

void TKvRealVectorList::Set(std::size_t i, const TKvRArray& v) {
  Record& r = records_[i];
  if (!IsCompactRecord(r)) {
    // Reuse the side slot of the entry being replaced where possible.
    const std::uint64_t index = SideIndex(r);
    if (index != kEmpty && !v.empty() && !Compactable(v)) {
      side_[index] = v;
      return;
    }
    if (index != kEmpty) side_[index] = TKvRArray();
  }
  if (Compactable(v))
    r = Record{{static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2])}};
  else
    r = SideRecord(StoreSide(v));
}

void TKvRealVectorList::push_back(const TKvRArray& v) {
  if (Compactable(v))
    records_.push_back(
        Record{{static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2])}});
  else
    records_.push_back(SideRecord(StoreSide(v)));
}

void TKvRealVectorList::SetPoint(std::size_t i, double x, double y, double c) {
  if (std::isnan(x)) {
    Set(i, TKvRArray{x, y, c});
    return;
  }
  Record& r = records_[i];
  if (!IsCompactRecord(r) && SideIndex(r) != kEmpty) side_[SideIndex(r)] = TKvRArray();
  r = Record{{x, y, c}};
}

void TKvRealVectorList::PushPoint(double x, double y, double c) {
  if (std::isnan(x))
    push_back(TKvRArray{x, y, c});
  else
    records_.push_back(Record{{x, y, c}});
}

void TKvRealVectorList::AppendMoved(TKvRealVectorList&& other) {
  if (records_.empty() && side_.empty()) {
    records_ = std::move(other.records_);
    side_ = std::move(other.side_);
    other.clear();
    return;
  }
  const std::size_t oldSize = records_.size();
  records_.insert(records_.end(), other.records_.begin(), other.records_.end());
  if (!other.side_.empty()) {
    const std::uint64_t shift = side_.size();
    for (auto& s : other.side_) side_.push_back(std::move(s));
    for (std::size_t i = oldSize; i < records_.size(); ++i) {
      Record& r = records_[i];
      if (!IsCompactRecord(r) && SideIndex(r) != kEmpty) r = SideRecord(SideIndex(r) + shift);
    }
  }
  other.clear();
  other.shrink_to_fit();
}

std::size_t TKvRealVectorList::HeapBytes() const {
  std::size_t bytes = records_.capacity() * sizeof(Record) + side_.capacity() * sizeof(TKvRArray);
  for (const auto& v : side_) bytes += v.capacity() * sizeof(TKvR);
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
static std::vector<Row> CopyRectangular(const std::vector<Row>& M) {
  const std::size_t width = M[0].size();
  std::vector<Row> result(M.size(), Row(width));
  for (std::size_t i = 0; i < M.size(); ++i)
    std::copy_n(M[i].begin(), std::min(width, M[i].size()), result[i].begin());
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
  if (PM.empty()) return {};
  return CopyRectangular(PM);
}

bool SamePixmapValue(const TKvPM& A, const TKvPM& B) {
  if (A.size() != B.size()) return false;
  if (A.empty()) return true;
  const std::size_t width = A[0].size();
  if (B[0].size() != width) return false;
  for (std::size_t i = 0; i < A.size(); ++i) {
    if (A[i].size() < width || B[i].size() < width) return false;  // not rectangular
    if (!std::equal(A[i].begin(), A[i].begin() + width, B[i].begin())) return false;
  }
  return true;
}

// ---- Comparisons -------------------------------------------------------------------

bool SameRealValue(TKvR A, TKvR B, TKvR E) {
  if (!FuzzyCompare) return A == B;
  if (E == 0) E = std::max(std::min(std::fabs(A), std::fabs(B)) * 1e-16L, 1e-16L);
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
static bool SameRectangular(const std::vector<Row>& A, const std::vector<Row>& B, Same same) {
  if (A.size() != B.size()) return false;
  if (A.empty()) return true;
  const std::size_t width = A[0].size();
  if (B[0].size() != width) return false;
  for (std::size_t i = 0; i < A.size(); ++i) {
    if (A[i].size() < width || B[i].size() < width) return false;  // not rectangular
    for (std::size_t j = 0; j < width; ++j)
      if (!same(A[i][j], B[i][j])) return false;
  }
  return true;
}

bool SameRealMatrix(const TKvRMatrix& A, const TKvRMatrix& B, TKvR E) {
  return SameRectangular(A, B, [E](TKvR a, TKvR b) { return SameRealValue(a, b, E); });
}

bool SameComplexMatrix(const TKvCMatrix& A, const TKvCMatrix& B, TKvR E) {
  return SameRectangular(A, B, [E](const TKvC& a, const TKvC& b) { return SameComplex(a, b, E); });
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

void CopySet(const TKvSet& Source, TKvSet& Target) {
  ClearSet(Target);
  Target.Name = Source.Name;
  Target.Reals = Source.Reals;
  Target.Complexes = Source.Complexes;
  Target.RealVectors = Source.RealVectors;
  Target.ComplexVectors = Source.ComplexVectors;
  for (const auto& m : Source.RealMatrices) Target.RealMatrices.push_back(CopyMatrix(m));
  for (const auto& m : Source.ComplexMatrices) Target.ComplexMatrices.push_back(CCopyMatrix(m));
  Target.Strings = Source.Strings;
  for (const auto& p : Source.Pixmaps) Target.Pixmaps.push_back(CopyPixmapValue(p));
}

void SetUnion(const TKvSet& A, const TKvSet& B, TKvSet& R) {
  CopySet(A, R);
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
  return std::any_of(S.Reals.begin(), S.Reals.end(), [&](TKvR x) { return SameRealValue(x, Item, 0); });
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
      if (Item.size() == 3 && SameRealValue(r.v[0], Item[0], 0) && SameRealValue(r.v[1], Item[1], 0) &&
          SameRealValue(r.v[2], Item[2], 0))
        return true;
    } else if (SameRealArray(list.Get(i), Item, 0)) {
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

// The duplicate search is linear; these guards keep merging large lists linear too.
static constexpr std::size_t kUniqueGuard = 1000;

void SetAddReal(TKvSet& S, TKvR Item) {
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
  if (SetUniqueElements && S.ComplexVectors.size() < kUniqueGuard && SetContainsComplexArray(S, Item))
    return;
  S.ComplexVectors.push_back(Item);
}

void SetAddRealMatrix(TKvSet& S, const TKvRMatrix& Item) {
  if (SetUniqueElements && Item.size() < kUniqueGuard && SetContainsRealMatrix(S, Item)) return;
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
