#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "services/text_console.h"

static_assert(std::has_unique_object_representations_v<Cell>, "cells compare as their bytes");

// What a back end last presented of the console, so that only the cells that changed reach the
// screen.
class ShownCells {
 public:
  // Draws each cell that differs from what was last presented, every cell after forget(). True
  // when any did.
  template <typename DrawCell>
  bool drawChanged(const TextConsole& console, DrawCell drawCell);
  // The same by rows: each row that differs, every row after forget(), as it was last presented
  // (blank after forget()) and as it is now, for a back end whose cells depend on their
  // neighbours. True when any did.
  template <typename DrawRow>
  bool drawChangedRows(const TextConsole& console, DrawRow drawRow);
  // The screen lost what was drawn on it (a repaint, a lost texture): the next draw is of every
  // cell.
  void forget() { valid_ = false; }

 private:
  std::array<std::array<Cell, consoleColumns>, consoleRows> cells_{};
  bool valid_ = false;
};

template <typename DrawCell>
bool ShownCells::drawChanged(const TextConsole& console, DrawCell drawCell) {
  bool changed = false;
  for (int row = 1; row <= consoleRows; ++row) {
    const std::array<Cell, consoleColumns>& cells = console.rowAt(row);
    std::array<Cell, consoleColumns>& shownRow = cells_[static_cast<std::size_t>(row - 1)];
    // A second changes a few rows; the others are passed over whole, compared as bytes.
    if (valid_ && std::memcmp(shownRow.data(), cells.data(), sizeof cells) == 0) {
      continue;
    }
    for (int column = 1; column <= consoleColumns; ++column) {
      const Cell& cell = cells[static_cast<std::size_t>(column - 1)];
      Cell& shown = shownRow[static_cast<std::size_t>(column - 1)];
      if (valid_ && shown == cell) {
        continue;
      }
      shown = cell;
      drawCell(row, column, cell);
      changed = true;
    }
  }
  valid_ = true;
  return changed;
}

template <typename DrawRow>
bool ShownCells::drawChangedRows(const TextConsole& console, DrawRow drawRow) {
  bool changed = false;
  for (int row = 1; row <= consoleRows; ++row) {
    const std::array<Cell, consoleColumns>& cells = console.rowAt(row);
    std::array<Cell, consoleColumns>& shownRow = cells_[static_cast<std::size_t>(row - 1)];
    if (!valid_) {
      shownRow.fill(Cell{});
    } else if (std::memcmp(shownRow.data(), cells.data(), sizeof cells) == 0) {
      continue;
    }
    drawRow(row, static_cast<const std::array<Cell, consoleColumns>&>(shownRow), cells);
    shownRow = cells;
    changed = true;
  }
  valid_ = true;
  return changed;
}
