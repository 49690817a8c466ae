// The 101 × 101 grid of orbits behind one picture, computed row by row on several threads.
//
// Rows i = −50 … 50 (y = i/50) and columns j = −50 … 50 (x = j/50) give the starts; each start
// has a random colour with red 0 and green and blue in 0 … 254. The result depends on the angle
// and the random generator's state (or the colour seed) only, never on the number of threads or
// their timing.
#pragma once

#include <cstddef>
#include <cstdint>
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

  // With a seed, Run draws the colours from a generator of their own seeded with it
  // (SeededRandomInts) instead of the process-wide one.
  void SetColourSeed(std::optional<std::uint32_t> Seed) { colourSeed_ = Seed; }

  // Computes the rows, top (i = −50) to bottom, spread over Threads threads (the calling one
  // included). Colours are drawn first, in grid order (green, then blue, for each start), in
  // one run of the random generator. Stop is asked before every row, possibly from several
  // threads at once, and again before each RowsStarted call; once it answers true no further
  // row starts and Run returns false.
  // RowsStarted(k) is called for k = 0 … 100, in this order and never concurrently, once rows
  // 0 … k − 1 are complete — the calls one thread computing the rows in order would make
  // before each row — and never after Stop has answered true. True when every row is done.
  bool Run(int Threads, const std::function<bool()>& Stop,
           const std::function<void(int Rows)>& RowsStarted);

  // Moves the cells of row Row (0 = top) into Points, which must be empty, left to right,
  // releasing them. Allowed during Run for the rows RowsStarted has reported complete (the
  // others' cells are still being written) and afterwards for any row.
  void TakeRow(int Row, TKvRealVectorList& Points);

  // Number of points in all cells.
  std::size_t Total() const;
  // Moves the cells' lists into Points, which must be empty, in grid order (rows top to
  // bottom, columns left to right), releasing each cell as it goes. Points is sized once.
  void MoveInto(TKvRealVectorList& Points);

 private:
  void ComputeRow(int Row);

  int length_;
  bool clipped_;
  TMapPoint clip_[2];
  std::optional<std::uint32_t> colourSeed_;
  std::vector<int> colours_;              // per cell, TColor 0x00BBGGRR
  std::vector<TKvRealVectorList> cells_;  // per cell, row-major from the top left
};
