#pragma once
// Lists of product cells in ascending product order, each product once. A cell is a ProductSums or a
// ProductWeightedSums (month_cells.h), or any cell with a `product` and `sums` that add. Here cells
// are added to such a list, and a list in another order is put in product order. A month's cells of
// a metric are one such list: read, added to and written again with each change.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace quillon::analytics {

// Whether the cells ascend by product, each product once.
template <class Cell>
bool in_product_order(std::span<const Cell> cells) {
  return std::ranges::adjacent_find(cells, [](const Cell& a, const Cell& b) { return a.product >= b.product; }) ==
         cells.end();
}

// Puts cells of any order in product order, the cells of one product summed into one.
template <class Cell>
void put_in_product_order(std::vector<Cell>& cells) {
  if (in_product_order(std::span<const Cell>(cells))) return;
  std::ranges::stable_sort(cells, {}, &Cell::product);
  std::vector<Cell> summed;
  summed.reserve(cells.size());
  for (const Cell& cell : cells) {
    if (!summed.empty() && summed.back().product == cell.product) {
      summed.back().sums.add(cell.sums);
    } else {
      summed.push_back(cell);
    }
  }
  cells = std::move(summed);
}

// The cells with `more` added, both in product order.
template <class Cell>
std::vector<Cell> with_cells_added(std::span<const Cell> cells, std::span<const Cell> more) {
  std::vector<Cell> result;
  result.reserve(cells.size() + more.size());
  auto cell = cells.begin();
  auto added = more.begin();
  while (cell != cells.end() || added != more.end()) {
    if (added == more.end() || (cell != cells.end() && cell->product < added->product)) {
      result.push_back(*cell++);
      continue;
    }
    result.push_back(*added);
    if (cell != cells.end() && cell->product == added->product) {
      result.back().sums = (cell++)->sums;
      result.back().sums.add(added->sums);
    }
    ++added;
  }
  return result;
}

// Adds one product's sums to cells in product order; a product past the last, as the cells of a
// query in product order come, costs no search.
template <class Cell, class Sums>
void add_cell(std::vector<Cell>& cells, std::int64_t product, const Sums& sums) {
  auto at = !cells.empty() && cells.back().product < product ? cells.end()
                                                              : std::ranges::lower_bound(cells, product, {}, &Cell::product);
  if (at == cells.end() || at->product != product) at = cells.insert(at, Cell{product, {}});
  at->sums.add(sums);
}

template <class Cell>
bool has_cell(std::span<const Cell> cells, std::int64_t product) {
  return std::ranges::binary_search(cells, product, {}, &Cell::product);
}

}  // namespace quillon::analytics
