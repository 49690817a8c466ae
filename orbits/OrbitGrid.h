// The 101 × 101 grid of orbits behind one picture, computed row by row on several threads.
//
// Rows i = −50 … 50 (y = i/50) and columns j = −50 … 50 (x = j/50) give the starts; each start
// has a random colour with red 0 and green and blue in 0 … 254. The result depends on the angle
// and the random generator's state only, never on the number of threads or their timing.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "HenonMap.h"

class TOrbitGrid {
 public:
  static constexpr int Half = 50;            // row and column numbers run from −Half to Half
  static constexpr int Side = 2 * Half + 1;  // 101
  static constexpr int Cells = Side * Side;  // 10201

  // Clip == nullptr: whole-plane orbits; else Clip[0] = TopLeft, Clip[1] = BottomRight.
  TOrbitGrid(int Length, const TMapPoint* Clip);

  // The start of cell Cell (0 … Cells − 1, row-major from row i = −50): (j/50, i/50), each
  // quotient in extended precision rounded to double.
  static TMapPoint Start(int Cell);
  // The colours of all cells in grid order, drawn in one run of the random generator (green,
  // then blue, for each cell): from the process-wide generator, or with a seed from a generator
  // of their own seeded with it (SeededRandomInts).
  static std::vector<int> DrawColours(std::optional<std::uint32_t> Seed);

  // With a seed, Run draws the colours from a generator of their own seeded with it
  // (SeededRandomInts) instead of the process-wide one.
  void SetColourSeed(std::optional<std::uint32_t> Seed) { FColourSeed = Seed; }

  // Computes the rows, top (i = −50) to bottom, spread over Threads threads (the calling one
  // included), into Points, which must be empty. Colours are drawn first, in grid order (green,
  // then blue, for each start), in one run of the random generator.
  //
  // Assembly goes along with the computation: as soon as a row and every row above it are
  // complete, the row's orbits are appended to Points in column order and its cells released,
  // so the cells of only the few rows under way exist beside the growing list. Points grows to
  // exactly its final size (no spare capacity).
  //
  // Stop is asked before every row and before appending each row, possibly from several
  // threads at once, and again before each RowsStarted call; once it answers true nothing
  // further is started or appended and Run returns false (Points then holds a part of the set).
  // RowsStarted(k) is called for k = 0 … 100, in this order and never concurrently, once rows
  // 0 … k − 1 are complete — the calls one thread computing the rows in order would make
  // before each row — and never after Stop has answered true. True when every row is done and
  // in Points.
  bool Run(int Threads, const std::function<bool()>& Stop,
           const std::function<void(int Rows)>& RowsStarted, TKvRealVectorList& Points);

  // Where each cell's orbit ends in the Points of the last Run: OrbitEnds()[c] is the index of
  // the record after cell c's last (one entry a cell appended, in grid order).
  const std::vector<std::size_t>& OrbitEnds() const { return FOrbitEnds; }
  std::vector<std::size_t> TakeOrbitEnds() { return std::move(FOrbitEnds); }

 private:
  void ComputeRow(int Row);
  // Appends row Row's cells to Points in column order, releasing them.
  void AppendRow(int Row, TKvRealVectorList& Points);

  int FLength;
  bool FClipped;
  TMapPoint FClip[2];
  std::optional<std::uint32_t> FColourSeed;
  std::vector<int> FColours;              // per cell, TColor 0x00BBGGRR
  std::vector<TKvRealVectorList> FCells;  // per cell, row-major from the top left
  std::vector<std::size_t> FOrbitEnds;    // per cell appended
};
