#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KvStruct.h"

namespace {

TKvSet PointSet(std::u16string name, int count, TKvR x, TKvR y, TKvR colour) {
  TKvSet s;
  s.Name = std::move(name);
  for (int i = 0; i < count; ++i) s.RealVectors.push_back(RealVector3(x, y, colour));
  return s;
}

// Bitwise identity of extended reals: the list must hand back exactly what it was given.
bool SameBits(TKvR a, TKvR b) {
  if (std::isnan(a) && std::isnan(b)) return std::signbit(a) == std::signbit(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

bool SameVectorBits(const TKvRArray& a, const TKvRArray& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!SameBits(a[i], b[i])) return false;
  return true;
}

}  // namespace

TEST(RealVectorList, KeepsEveryVectorExactly) {
  const TKvR third = 1.0L / 3.0L;  // needs all 64 significand bits
  const TKvR nan = std::numeric_limits<TKvR>::quiet_NaN();
  const std::vector<TKvRArray> vectors = {
      {0.5, -0.25, 65280},     // compact point
      {},                      // empty
      {1, 2},                  // coordinate pair
      {third, 0, 0},           // not a double
      {nan, 1, 2},             // NaN x
      {1, nan, 2},             // NaN elsewhere
      {-0.0L, 1e300L, -1000},  // signed zero, large double
      {1, 2, 3, 4},            // longer vector
      {std::numeric_limits<TKvR>::infinity(), 0, 0},
  };
  TKvRealVectorList list;
  for (const auto& v : vectors) list.push_back(v);
  ASSERT_EQ(list.size(), vectors.size());
  for (std::size_t i = 0; i < vectors.size(); ++i) {
    EXPECT_TRUE(SameVectorBits(list.Get(i), vectors[i])) << "entry " << i;
    EXPECT_EQ(list.Length(i), vectors[i].size()) << "entry " << i;
  }
  EXPECT_EQ(list.Element(3, 0), third);

  // Copies are independent; overwriting entries keeps the others intact.
  TKvRealVectorList copy = list;
  list.Set(0, {third, third});
  list.Set(3, {7, 8, 9});
  list.Set(7, {});
  EXPECT_TRUE(SameVectorBits(list.Get(0), {third, third}));
  EXPECT_TRUE(SameVectorBits(list.Get(3), {7, 8, 9}));
  EXPECT_TRUE(list.Get(7).empty());
  for (std::size_t i = 0; i < vectors.size(); ++i)
    EXPECT_TRUE(SameVectorBits(copy.Get(i), vectors[i])) << "copy entry " << i;
}

TEST(RealVectorList, ResizeGivesEmptyVectorsAndAppendMovedKeepsOrder) {
  TKvRealVectorList a;
  a.resize(2);
  EXPECT_TRUE(a.Get(0).empty());
  a.SetPoint(0, 1, 2, 3);
  a.Set(1, {1.0L / 3.0L});

  TKvRealVectorList b;
  b.PushPoint(4, 5, 6);
  b.push_back({1, 2, 3, 4});
  b.PushPoint(std::nan(""), 0, 0);

  a.AppendMoved(std::move(b));
  ASSERT_EQ(a.size(), 5u);
  EXPECT_TRUE(b.empty());
  EXPECT_TRUE(SameVectorBits(a.Get(0), {1, 2, 3}));
  EXPECT_TRUE(SameVectorBits(a.Get(1), {1.0L / 3.0L}));
  EXPECT_TRUE(SameVectorBits(a.Get(2), {4, 5, 6}));
  EXPECT_TRUE(SameVectorBits(a.Get(3), {1, 2, 3, 4}));
  EXPECT_TRUE(std::isnan(a.Element(4, 0)));
}

TEST(RealVectorList, CompactPointsCostTwentyFourBytes) {
  TKvRealVectorList list;
  list.resize(100000);
  for (std::size_t i = 0; i < list.size(); ++i) list.SetPoint(i, 0.1 * i, -0.2 * i, 255);
  EXPECT_LE(list.HeapBytes(), 24u * 100000u);
  // Every record is readable raw, in order.
  const auto* r = list.Records();
  EXPECT_TRUE(TKvRealVectorList::IsCompactRecord(r[99999]));
  EXPECT_EQ(r[99999].v[0], 0.1 * 99999);
}

// The records live in one block: copies are deep and exact, a move hands the block over, and
// reserve and shrink_to_fit size it exactly (the grid worker relies on both for its memory).
TEST(RealVectorList, StorageIsOneBlockSizedExactly) {
  TKvRealVectorList list;
  list.reserve(1000);
  EXPECT_EQ(list.HeapBytes(), 1000u * 24);
  for (int i = 0; i < 700; ++i) list.PushPoint(i, -i, 7);
  list.push_back({1, 2});
  list.shrink_to_fit();
  EXPECT_EQ(list.size(), 701u);
  EXPECT_EQ(list.HeapBytes(), 701u * 24 + sizeof(TKvRArray) + 2 * sizeof(TKvR));

  TKvRealVectorList copy = list;
  const auto* moved = list.Records();
  TKvRealVectorList taken = std::move(list);
  EXPECT_EQ(taken.Records(), moved);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.HeapBytes(), 0u);
  ASSERT_EQ(copy.size(), 701u);
  EXPECT_NE(copy.Records(), moved);
  EXPECT_TRUE(SameVectorBits(copy.Get(699), {699, -699, 7}));
  EXPECT_TRUE(SameVectorBits(copy.Get(700), {1, 2}));

  copy = taken;  // assignment over a list of the same size
  EXPECT_TRUE(SameVectorBits(copy.Get(3), {3, -3, 7}));
  copy.shrink_to_fit();
  copy.clear();
  copy.shrink_to_fit();
  EXPECT_EQ(copy.HeapBytes(), 0u);
  EXPECT_EQ(copy.Records(), nullptr);
}

// Across the size from which records are mapped on their own, both ways, the content stays.
TEST(RealVectorList, GrowingPastTheMappedSizeAndBackKeepsEveryRecord) {
  TKvRealVectorList list;
  const std::size_t n = 200000;  // 4.8 MB
  for (std::size_t i = 0; i < n; ++i) list.PushPoint(0.5 * i, -1.0 * i, 3);
  list.shrink_to_fit();
  EXPECT_EQ(list.HeapBytes(), n * 24);
  TKvRealVectorList tail;
  tail.push_back({1, 2, 3, 4});
  tail.PushPoint(9, 9, 9);
  list.reserve(n + 2);
  list.AppendMoved(std::move(tail));
  ASSERT_EQ(list.size(), n + 2);
  EXPECT_EQ(list.HeapBytes(), (n + 2) * 24 + sizeof(TKvRArray) + 4 * sizeof(TKvR));
  EXPECT_TRUE(SameVectorBits(list.Get(n), {1, 2, 3, 4}));
  EXPECT_TRUE(SameVectorBits(list.Get(n + 1), {9, 9, 9}));
  list.resize(10);
  list.shrink_to_fit();
  EXPECT_EQ(list.size(), 10u);
  EXPECT_TRUE(SameVectorBits(list.Get(9), {4.5, -9, 3}));
}

TEST(KvStruct, Construction) {
  const TKvRArray p = RealVector3(0.5, -0.25, 65280);
  EXPECT_TRUE(SameVectorBits(p, {0.5, -0.25, 65280}));
  EXPECT_EQ(std::llrint(p[2]), 0x00FF00);
  EXPECT_TRUE(SameVectorBits(RealVector2(1, 2), {1, 2}));
  EXPECT_TRUE(SameVectorBits(ScaleRealArray({1, -2, 0.5}, 4), {4, -8, 2}));
}

TEST(KvStruct, SameRealValue) {
  struct Case {
    TKvR a, b, e;
    bool same;
  };
  const Case cases[] = {
      {1, 1 + 1e-17L, 0, true},
      {0, 1e-17L, 0, true},
      {1, 1.000001L, 0, false},
      {1e20L, 1e20L + 5000, 0, true},
      {1e20L, 1e20L + 20000, 0, false},
      {1, 1.5, 0.5, true},
      {1.5, 1, 0.4, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SameRealValue(c.a, c.b, c.e), c.same) << double(c.a) << " vs " << double(c.b);

  FuzzyCompare = false;
  EXPECT_FALSE(SameRealValue(1, 1 + 1e-17L, 0));
  EXPECT_TRUE(SameRealValue(2, 2, 0));
  FuzzyCompare = true;
}

TEST(KvStruct, ArrayAndMatrixComparisons) {
  EXPECT_FALSE(SameRealArray({1, 2}, {1, 2, 3}));
  EXPECT_TRUE(SameRealArray({}, {}));
  EXPECT_TRUE(SameComplexArray({{1, 2}}, {{1, 2 + 1e-17L}}));
  EXPECT_FALSE(SameComplex({1, 2}, {1, 3}));
  EXPECT_TRUE(SameRealMatrix({{1, 2}, {3, 4}}, {{1, 2}, {3, 4}}));
  EXPECT_FALSE(SameRealMatrix({{1, 2}, {3, 4}}, {{1, 2}, {3, 5}}));
  EXPECT_FALSE(SameRealMatrix({{1, 2}}, {{1, 2}, {3, 4}}));
  EXPECT_TRUE(SameRealMatrix({}, {}));
  EXPECT_TRUE(SameComplexMatrix({{{1, 1}}}, {{{1, 1}}}));
}

TEST(KvStruct, CopyMatrixRefusesZeroRows) {
  try {
    CopyMatrix({});
    FAIL() << "no error";
  } catch (const EKvAssertion& e) {
    const std::string text = e.what();
    EXPECT_EQ(text.rfind("CopyMatrix: zero-height matrix", 0), 0u) << text;
    EXPECT_NE(text.find("KvStruct.cpp"), std::string::npos) << text;
    EXPECT_NE(text.find("line "), std::string::npos) << text;
  }
  try {
    CCopyMatrix({});
    FAIL() << "no error";
  } catch (const EKvAssertion& e) {
    EXPECT_EQ(std::string(e.what()).rfind("CCopyMatrix: zero-height matrix", 0), 0u);
  }
  // A copy takes row 0's width for every row and shares nothing.
  TKvRMatrix m = {{1, 2}, {3, 4, 5}};
  TKvRMatrix c = CopyMatrix(m);
  EXPECT_EQ(c[1].size(), 2u);
  m[0][0] = 9;
  EXPECT_EQ(c[0][0], 1);

  // Adding a zero-row matrix to a set raises the same error.
  TKvSet s;
  EXPECT_THROW(SetAddRealMatrix(s, {}), EKvAssertion);
}

TEST(KvStruct, ClearAndCopySet) {
  TKvSet s = PointSet(u"orbit", 3, 1, 2, 3);
  s.Reals = {1, 2};
  s.Strings = {u"a"};
  s.Pixmaps = {{{1, 2}, {3, 4}}};
  s.Sounds.push_back(TKvSound{{{1, 2, 3}}});

  TKvSet copy;
  copy.Strings = {u"old"};
  CopySet(s, copy);
  EXPECT_EQ(copy.Name, u"orbit");
  EXPECT_EQ(copy.RealVectors.size(), 3u);
  EXPECT_EQ(copy.Strings, std::vector<std::u16string>{u"a"});
  EXPECT_TRUE(SamePixmapValue(copy.Pixmaps[0], s.Pixmaps[0]));
  EXPECT_TRUE(copy.Sounds.empty()) << "sounds are not copied";

  ClearSet(s);
  EXPECT_EQ(s.Name, u"orbit");
  EXPECT_TRUE(s.Reals.empty() && s.Complexes.empty() && s.RealVectors.empty() &&
              s.ComplexVectors.empty() && s.RealMatrices.empty() && s.ComplexMatrices.empty() &&
              s.Strings.empty() && s.Pixmaps.empty() && s.Sounds.empty());
}

// A ragged pixmap is refused wherever a pixmap is copied, as CopyPixmap refuses it; rows
// longer than row 0 are cut to its width, and a pixmap of empty rows stays as it is.
TEST(KvStruct, PixmapCopiesRefuseARowShorterThanRowZero) {
  const TKvPM ragged = {{1, 2}, {3}};
  EXPECT_THROW(CopyPixmapValue(ragged), EKvAssertion);
  TKvSet s;
  EXPECT_THROW(SetAddPixmap(s, ragged), EKvAssertion);
  EXPECT_TRUE(s.Pixmaps.empty());
  s.Pixmaps.push_back(ragged);
  TKvSet copy;
  EXPECT_THROW(CopySet(s, copy), EKvAssertion);

  EXPECT_EQ(CopyPixmapValue({{1, 2}, {3, 4, 5}}), (TKvPM{{1, 2}, {3, 4}}));
  EXPECT_EQ(CopyPixmapValue({{}, {}}), (TKvPM{{}, {}}));
  EXPECT_TRUE(CopyPixmapValue({}).empty());
}

TEST(KvStruct, SetUnionNames) {
  struct Case {
    std::u16string a, b, result;
  };
  const Case cases[] = {
      {u"small", u"large", u"(small) \u2228 (large)"},
      {u"small", u"", u"small"},
      {u"", u"large", u""},
  };
  for (const auto& c : cases) {
    TKvSet r;
    SetUnion(PointSet(c.a, 0, 0, 0, 0), PointSet(c.b, 0, 0, 0, 0), r);
    EXPECT_EQ(r.Name, c.result);
  }
}

TEST(KvStruct, SetUnionDropsDuplicatesOnlyBelowTheGuard) {
  TKvSet r;
  SetUnion(TKvSet(), PointSet(u"", 5000, 0, 0, 255), r);
  EXPECT_EQ(r.RealVectors.size(), 1u);

  // 999 distinct vectors in A: B's first vector is still tested, then the list is full.
  TKvSet a;
  for (int i = 0; i < 999; ++i) a.RealVectors.push_back(RealVector3(i, 0, 0));
  TKvSet b;
  b.RealVectors.push_back(RealVector3(0, 0, 0));   // duplicate, dropped
  b.RealVectors.push_back(RealVector3(-1, 0, 0));  // new: the list reaches 1000
  b.RealVectors.push_back(RealVector3(5, 0, 0));   // duplicate, appended past the guard
  SetUnion(a, b, r);
  EXPECT_EQ(r.RealVectors.size(), 1001u);

  a.RealVectors.push_back(RealVector3(999, 0, 0));  // 1000 vectors: no test at all
  SetUnion(a, PointSet(u"", 3, 0, 0, 0), r);
  EXPECT_EQ(r.RealVectors.size(), 1003u);

  // Elements of A are never tested against each other.
  SetUnion(PointSet(u"", 3, 1, 1, 1), TKvSet(), r);
  EXPECT_EQ(r.RealVectors.size(), 3u);
}

TEST(KvStruct, ContainsPerList) {
  TKvSet s;
  SetAddString(s, u"Orbit");
  EXPECT_TRUE(SetContainsString(s, u"Orbit"));
  EXPECT_FALSE(SetContainsString(s, u"orbit"));
  SetAddString(s, u"Orbit");
  EXPECT_EQ(s.Strings.size(), 1u);

  SetAddReal(s, 1);
  SetAddReal(s, 1 + 1e-17L);
  EXPECT_EQ(s.Reals.size(), 1u);
  SetAddComplex(s, {1, 2});
  EXPECT_TRUE(SetContainsComplex(s, {1, 2}));

  SetAddRealArray(s, {1.0L / 3.0L, 2});
  EXPECT_TRUE(SetContainsRealArray(s, {1.0L / 3.0L, 2}));
  EXPECT_FALSE(SetContainsRealArray(s, {1.0L / 3.0L}));
  SetAddRealArray(s, {0.5, 0.25, 7});
  EXPECT_TRUE(SetContainsRealArray(s, {0.5, 0.25, 7 + 1e-17L}));

  SetAddPixmap(s, {{1, 2}, {3, 4}});
  EXPECT_TRUE(SetContainsPixmap(s, {{1, 2}, {3, 4}}));
  EXPECT_FALSE(SetContainsPixmap(s, {{1, 2}, {3, 5}}));
  SetAddRealMatrix(s, {{1}});
  SetAddRealMatrix(s, {{1}});
  EXPECT_EQ(s.RealMatrices.size(), 1u);
  EXPECT_TRUE(SetContainsComplexMatrix(s, {}) == false);
}
