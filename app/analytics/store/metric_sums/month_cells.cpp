#include "app/analytics/store/metric_sums/month_cells.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "app/analytics/store/metric_sums/product_cells.h"
#include "app/analytics/store/metric_sums/squared_metrics.h"
#include "core/sqlite/statement.h"

namespace quillon::analytics {
namespace {

constexpr int corrupt_code = 11;  // SQLITE_CORRUPT

sqlite::Error malformed(std::string_view table) {
  return sqlite::Error{sqlite::ErrorKind::sqlite, corrupt_code,
                       fmt::format("malformed kept sums in {}", table)};
}

// The packed form: per product, the gap to the product before it (the first product's own id,
// zig-zag coded) and the number of rows as variable-length integers, then the sums as
// little-endian IEEE doubles. A cell's sum of absolute values is left out where it equals the sum
// or its negation, as it does for a metric whose values keep one sign, and its sum of squares where
// the metric does not keep them. A month row of a thousand products is read and written again with
// each day's change, so both ways work on the bytes through a cursor.
class Packer {
 public:
  explicit Packer(std::size_t expected_bytes)
      : bytes_(std::make_unique_for_overwrite<char[]>(expected_bytes)), capacity_(expected_bytes) {}

  // Makes room for `bytes` more.
  void room(std::size_t bytes) {
    if (capacity_ - size_ >= bytes) return;
    capacity_ = std::max(2 * capacity_, size_ + bytes);
    auto larger = std::make_unique_for_overwrite<char[]>(capacity_);
    std::memcpy(larger.get(), bytes_.get(), size_);
    bytes_ = std::move(larger);
  }
  void count(std::uint64_t value) {
    char* at = bytes_.get() + size_;
    while (value >= 0x80) {
      *at++ = static_cast<char>(value | 0x80);
      value >>= 7;
    }
    *at++ = static_cast<char>(value);
    size_ = static_cast<std::size_t>(at - bytes_.get());
  }
  void byte(std::uint8_t value) { bytes_[size_++] = static_cast<char>(value); }
  void real(double value) {
    auto bits = std::bit_cast<std::uint64_t>(value);
    if constexpr (std::endian::native == std::endian::big) bits = std::byteswap(bits);
    std::memcpy(bytes_.get() + size_, &bits, sizeof bits);
    size_ += sizeof bits;
  }
  void product(std::int64_t product, std::optional<std::int64_t> before) {
    const auto bits = static_cast<std::uint64_t>(product);
    count(before ? bits - static_cast<std::uint64_t>(*before) : (bits << 1) ^ static_cast<std::uint64_t>(product >> 63));
  }
  // Bytes packed already, as they are.
  void copy(std::string_view bytes) {
    room(bytes.size());
    std::memcpy(bytes_.get() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  std::string take() && { return std::string(bytes_.get(), size_); }

 private:
  std::unique_ptr<char[]> bytes_;  // of which size_ are packed
  std::size_t capacity_;
  std::size_t size_ = 0;
};

class Unpacker {
 public:
  explicit Unpacker(std::string_view bytes)
      : at_(reinterpret_cast<const unsigned char*>(bytes.data())), end_(at_ + bytes.size()) {}

  bool done() const { return at_ == end_; }
  const char* position() const { return reinterpret_cast<const char*>(at_); }
  bool count(std::uint64_t& value) {
    if (at_ != end_ && *at_ < 0x80) {  // most counts and gaps take one byte
      value = *at_++;
      return true;
    }
    value = 0;
    for (int shift = 0; shift < 64 && at_ != end_; shift += 7) {
      const std::uint8_t next = *at_++;
      value |= static_cast<std::uint64_t>(next & 0x7f) << shift;
      if ((next & 0x80) == 0) return true;
    }
    return false;
  }
  bool byte(std::uint8_t& value) {
    if (at_ == end_) return false;
    value = *at_++;
    return true;
  }
  bool real(double& value) {
    std::uint64_t bits = 0;
    if (end_ - at_ < static_cast<std::ptrdiff_t>(sizeof bits)) return false;
    std::memcpy(&bits, at_, sizeof bits);
    if constexpr (std::endian::native == std::endian::big) bits = std::byteswap(bits);
    at_ += sizeof bits;
    value = std::bit_cast<double>(bits);
    return true;
  }
  // The next product after `before` (none for the first); false when the text ends or the products
  // do not ascend.
  bool product(std::int64_t& product, std::optional<std::int64_t> before) {
    std::uint64_t coded = 0;
    if (!count(coded)) return false;
    if (!before) {
      product = static_cast<std::int64_t>((coded >> 1) ^ (~(coded & 1) + 1));
      return true;
    }
    if (coded == 0) return false;
    const std::uint64_t bits = static_cast<std::uint64_t>(*before) + coded;
    product = static_cast<std::int64_t>(bits);
    return product > *before;
  }
  bool rows(std::int64_t& rows) {
    std::uint64_t coded = 0;
    if (!count(coded) || coded == 0 || coded > static_cast<std::uint64_t>(INT64_MAX)) return false;
    rows = static_cast<std::int64_t>(coded);
    return true;
  }

 private:
  const unsigned char* at_;
  const unsigned char* end_;
};

// A cell's first byte: the form of its absolute sum, and a flag for its sum of squares left out.
enum AbsoluteForm : std::uint8_t { absolute_kept = 0, absolute_is_total = 1, absolute_is_negated = 2 };
constexpr std::uint8_t absolute_form_bits = 3;
constexpr std::uint8_t square_left_out = 4;

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

void pack_one(Packer& packer, const Sums& sums, Squares squares) {
  const AbsoluteForm form = same_bits(sums.abs_total, sums.total)    ? absolute_is_total
                            : same_bits(sums.abs_total, -sums.total) ? absolute_is_negated
                                                                     : absolute_kept;
  packer.byte(squares == Squares::kept ? form : form | square_left_out);
  packer.real(sums.total);
  if (form == absolute_kept) packer.real(sums.abs_total);
  if (squares == Squares::kept) packer.real(sums.square_total);
}

bool unpack_one(Unpacker& unpacker, Sums& sums, Squares& squares) {
  std::uint8_t flags = 0;
  if (!unpacker.byte(flags) || (flags & ~(absolute_form_bits | square_left_out)) != 0) return false;
  const std::uint8_t form = flags & absolute_form_bits;
  if (form > absolute_is_negated || !unpacker.real(sums.total)) return false;
  if (form == absolute_kept && !unpacker.real(sums.abs_total)) return false;
  if (form == absolute_is_total) sums.abs_total = sums.total;
  if (form == absolute_is_negated) sums.abs_total = -sums.total;
  squares = (flags & square_left_out) == 0 ? Squares::kept : Squares::left_out;
  if (squares == Squares::kept) return unpacker.real(sums.square_total);
  sums.square_total = std::numeric_limits<double>::quiet_NaN();
  return true;
}

// The weighted parts have no squares.
void pack_one(Packer& packer, const WeightedSums& sums, Squares) {
  packer.real(sums.weighted_total);
  packer.real(sums.weight_total);
}

bool unpack_one(Unpacker& unpacker, WeightedSums& sums, Squares& squares) {
  squares = Squares::kept;
  return unpacker.real(sums.weighted_total) && unpacker.real(sums.weight_total);
}

// The most a cell takes: two counts of up to 10 bytes, a byte and three sums.
constexpr std::size_t largest_cell_bytes = 2 * 10 + 1 + 3 * 8;

// Writes a cell after the product `before` (none for the first) and makes it the one before.
template <class Cell>
void pack_cell(Packer& packer, const Cell& cell, std::optional<std::int64_t>& before, Squares squares) {
  packer.room(largest_cell_bytes);
  packer.product(cell.product, before);
  packer.count(static_cast<std::uint64_t>(cell.sums.rows));
  pack_one(packer, cell.sums, squares);
  before = cell.product;
}

// Reads a cell after the product `before` and makes it the one before, and whether it holds its
// sum of squares; false where the bytes are no such cell.
template <class Cell>
bool unpack_cell(Unpacker& unpacker, Cell& cell, std::optional<std::int64_t>& before, Squares& squares) {
  if (!unpacker.product(cell.product, before) || !unpacker.rows(cell.sums.rows) ||
      !unpack_one(unpacker, cell.sums, squares)) {
    return false;
  }
  before = cell.product;
  return true;
}

template <class Cell>
std::string pack(std::span<const Cell> cells, Squares squares) {
  Packer packer(cells.size() * largest_cell_bytes);
  std::optional<std::int64_t> before;
  for (const Cell& cell : cells) pack_cell(packer, cell, before, squares);
  return std::move(packer).take();
}

template <class Cell>
std::expected<std::vector<Cell>, sqlite::Error> unpack(std::string_view packed, std::string_view table) {
  std::vector<Cell> cells;
  Unpacker unpacker(packed);
  std::optional<std::int64_t> before;
  while (!unpacker.done()) {
    Cell cell;
    Squares squares;
    if (!unpack_cell(unpacker, cell, before, squares)) return std::unexpected(malformed(table));
    cells.push_back(cell);
  }
  return cells;
}

// The packed cells with the deltas (in product order) added, packed; a cell left without rows
// goes. Empty when no cell is left. A cell that nothing changes, after the same cell as before, is
// copied as it is.
template <class Cell>
std::expected<std::string, sqlite::Error> merged(std::string_view packed, std::span<const Cell> deltas,
                                                 Squares squares, std::string_view table) {
  Packer packer(packed.size() + deltas.size() * largest_cell_bytes);
  Unpacker unpacker(packed);
  std::optional<std::int64_t> read_before;
  std::optional<std::int64_t> written_before;
  const auto write = [&](const Cell& cell) {
    if (cell.sums.rows > 0) pack_cell(packer, cell, written_before, squares);
  };
  auto delta = deltas.begin();
  while (!unpacker.done()) {
    const std::optional<std::int64_t> before = read_before;
    const char* start = unpacker.position();
    Cell cell;
    Squares cell_squares;
    if (!unpack_cell(unpacker, cell, read_before, cell_squares)) return std::unexpected(malformed(table));
    for (; delta != deltas.end() && delta->product < cell.product; ++delta) write(*delta);
    if (delta != deltas.end() && delta->product == cell.product) {
      cell.sums.add((delta++)->sums);
    } else if (written_before == before && cell_squares == squares) {
      packer.copy({start, static_cast<std::size_t>(unpacker.position() - start)});
      written_before = cell.product;
      continue;
    }
    write(cell);
  }
  for (; delta != deltas.end(); ++delta) write(*delta);
  return std::move(packer).take();
}

constexpr std::string_view metric_table = "metric_month_sums";
constexpr std::string_view weighted_table = "weighted_month_sums";

// A table's statements on one month row, the key's parameters first and the packed cells last.
struct RowStatements {
  std::string_view table;
  std::string_view read;
  std::string_view write;
  std::string_view remove;
};

constexpr RowStatements metric_rows{
    metric_table, "SELECT cells FROM metric_month_sums WHERE month = ?1 AND metric = ?2",
    "INSERT INTO metric_month_sums (month, metric, cells) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (month, metric) DO UPDATE SET cells = excluded.cells",
    "DELETE FROM metric_month_sums WHERE month = ?1 AND metric = ?2"};
constexpr RowStatements weighted_rows{
    weighted_table,
    "SELECT cells FROM weighted_month_sums WHERE month = ?1 AND weight_metric = ?2 AND value_metric = ?3",
    "INSERT INTO weighted_month_sums (month, weight_metric, value_metric, cells) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (month, weight_metric, value_metric) DO UPDATE SET cells = excluded.cells",
    "DELETE FROM weighted_month_sums WHERE month = ?1 AND weight_metric = ?2 AND value_metric = ?3"};

struct Prepared {
  sqlite::Statement read;
  sqlite::Statement write;
  sqlite::Statement remove;
};

std::expected<Prepared, sqlite::Error> prepare(sqlite::Connection& connection, const RowStatements& statements) {
  auto read = connection.prepare(statements.read);
  if (!read) return std::unexpected(read.error());
  auto write = connection.prepare(statements.write);
  if (!write) return std::unexpected(write.error());
  auto remove = connection.prepare(statements.remove);
  if (!remove) return std::unexpected(remove.error());
  return Prepared{std::move(*read), std::move(*write), std::move(*remove)};
}

// The packed cells of the row `key` names, empty when it has no row; valid until the statement
// steps again.
template <std::size_t N>
std::expected<std::string_view, sqlite::Error> read_row(sqlite::Statement& read, const std::array<sqlite::Param, N>& key,
                                                        std::string_view table) {
  if (auto bound = read.bind(std::span<const sqlite::Param>(key)); !bound) return std::unexpected(bound.error());
  auto stepped = read.step();
  if (!stepped) return std::unexpected(stepped.error());
  if (!*stepped) return std::string_view{};
  if (read.row().storage_class(0) != sqlite::StorageClass::blob) return std::unexpected(malformed(table));
  return read.row().column_bytes(0);
}

// key_of(group) gives a row's key, squares_of(group) whether its cells keep their squares.
template <class Cell, class Groups, class KeyOf, class SquaresOf>
std::expected<void, sqlite::Error> add_to_rows(sqlite::Connection& connection, const RowStatements& statements,
                                               const Groups& groups, KeyOf key_of, SquaresOf squares_of) {
  if (groups.empty()) return {};
  auto prepared = prepare(connection, statements);
  if (!prepared) return std::unexpected(prepared.error());
  for (const auto& [group, deltas] : groups) {
    if (std::ranges::all_of(deltas, [](const Cell& delta) { return delta.sums.changes_nothing(); })) continue;
    std::vector<Cell> ordered;
    if (!in_product_order(std::span<const Cell>(deltas))) {
      ordered = deltas;
      put_in_product_order(ordered);
    }
    const auto key = key_of(group);
    auto cells = read_row(prepared->read, key, statements.table);
    if (!cells) return std::unexpected(cells.error());
    auto packed = merged(*cells, std::span<const Cell>(ordered.empty() ? deltas : ordered), squares_of(group),
                         statements.table);
    if (!packed) return std::unexpected(packed.error());
    if (packed->empty()) {
      if (auto bound = prepared->remove.bind(std::span<const sqlite::Param>(key)); !bound) return bound;
      if (auto removed = prepared->remove.run(); !removed) return removed;
      continue;
    }
    std::vector<sqlite::Param> params(key.begin(), key.end());
    params.emplace_back(sqlite::Blob{*packed});
    if (auto bound = prepared->write.bind(std::span<const sqlite::Param>(params)); !bound) return bound;
    if (auto written = prepared->write.run(); !written) return written;
  }
  return {};
}

// The rows of the months, each row's key columns first and its cells last.
template <class Visit>
std::expected<void, sqlite::Error> visit_rows_of_months(sqlite::Connection& connection, std::string_view sql,
                                                        sqlite::Params params, Visit&& visit) {
  std::expected<void, sqlite::Error> unpacked;
  auto read = connection.visit_rows(
      sql, params, [](const sqlite::Row& row) -> std::expected<sqlite::Row, sqlite::Error> {
        return row;
      },
      [&](const sqlite::Row& row) {
        if (unpacked) unpacked = visit(row);
      });
  if (!read) return read;
  return unpacked;
}

}  // namespace

std::string pack_cells(std::span<const ProductSums> cells, Squares squares) { return pack(cells, squares); }
std::string pack_cells(std::span<const ProductWeightedSums> cells) { return pack(cells, Squares::kept); }

std::expected<std::vector<ProductSums>, sqlite::Error> unpack_sums(std::string_view packed) {
  return unpack<ProductSums>(packed, metric_table);
}

std::expected<std::vector<ProductWeightedSums>, sqlite::Error> unpack_weighted_sums(std::string_view packed) {
  return unpack<ProductWeightedSums>(packed, weighted_table);
}

std::expected<void, sqlite::Error> add_to_month_cells(sqlite::Connection& connection, const MonthSumDeltas& deltas) {
  return add_to_rows<ProductSums>(
      connection, metric_rows, deltas,
      [](const auto& group) { return std::array<sqlite::Param, 2>{std::get<0>(group), std::get<1>(group)}; },
      [](const auto& group) { return month_cells_keep_squares(std::get<1>(group)) ? Squares::kept : Squares::left_out; });
}

std::expected<void, sqlite::Error> add_to_month_cells(sqlite::Connection& connection,
                                                      const MonthWeightedDeltas& deltas) {
  return add_to_rows<ProductWeightedSums>(
      connection, weighted_rows, deltas,
      [](const auto& group) {
        const WeightedPair& pair = weighted_pairs[std::get<1>(group)];
        return std::array<sqlite::Param, 3>{std::get<0>(group), pair.weight_metric, pair.value_metric};
      },
      [](const auto&) { return Squares::kept; });
}

namespace {

// The cells of the rows `sql` selects, their month, metric and cells in that order.
std::expected<void, sqlite::Error> visit_metric_rows(sqlite::Connection& connection, std::string_view sql,
                                                     sqlite::Params params,
                                                     const std::function<void(const MonthCell&)>& visit) {
  return visit_rows_of_months(
      connection, sql, params, [&](const sqlite::Row& row) -> std::expected<void, sqlite::Error> {
        auto month = row.get<std::string_view>(0);
        if (!month) return std::unexpected(month.error());
        auto metric = row.get<std::string_view>(1);
        if (!metric) return std::unexpected(metric.error());
        if (row.storage_class(2) != sqlite::StorageClass::blob) return std::unexpected(malformed(metric_table));
        auto cells = unpack_sums(row.column_bytes(2));
        if (!cells) return std::unexpected(cells.error());
        for (const ProductSums& cell : *cells) visit(MonthCell{*month, *metric, cell.product, cell.sums});
        return {};
      });
}

}  // namespace

std::expected<void, sqlite::Error> visit_month_cells(sqlite::Connection& connection, std::string_view first_month,
                                                     std::string_view last_month,
                                                     const std::function<void(const MonthCell&)>& visit) {
  return visit_metric_rows(
      connection,
      "SELECT month, metric, cells FROM metric_month_sums WHERE month >= ?1 AND month <= ?2 ORDER BY month, metric",
      {first_month, last_month}, visit);
}

std::expected<void, sqlite::Error> visit_month_cells_of(sqlite::Connection& connection, std::string_view first_month,
                                                        std::string_view last_month, std::string_view metric,
                                                        const std::function<void(const MonthCell&)>& visit) {
  return visit_metric_rows(
      connection,
      "SELECT month, metric, cells FROM metric_month_sums WHERE metric = ?1 AND month >= ?2 AND month <= ?3 "
      "ORDER BY month",
      {metric, first_month, last_month}, visit);
}

std::expected<void, sqlite::Error> visit_weighted_month_cells(
    sqlite::Connection& connection, std::string_view first_month, std::string_view last_month,
    const std::function<void(const WeightedMonthCell&)>& visit) {
  return visit_rows_of_months(
      connection,
      "SELECT month, weight_metric, value_metric, cells FROM weighted_month_sums WHERE month >= ?1 AND month <= ?2 "
      "ORDER BY month, weight_metric, value_metric",
      {first_month, last_month}, [&](const sqlite::Row& row) -> std::expected<void, sqlite::Error> {
        auto month = row.get<std::string_view>(0);
        if (!month) return std::unexpected(month.error());
        auto weight = row.get<std::string_view>(1);
        if (!weight) return std::unexpected(weight.error());
        auto value = row.get<std::string_view>(2);
        if (!value) return std::unexpected(value.error());
        const auto pair = std::ranges::find_if(weighted_pairs, [&](const WeightedPair& known) {
          return known.weight_metric == *weight && known.value_metric == *value;
        });
        // A pair no longer kept: the sums were built in another form and are not read.
        if (pair == weighted_pairs.end()) return {};
        if (row.storage_class(3) != sqlite::StorageClass::blob) return std::unexpected(malformed(weighted_table));
        auto cells = unpack_weighted_sums(row.column_bytes(3));
        if (!cells) return std::unexpected(cells.error());
        const auto index = static_cast<std::size_t>(pair - weighted_pairs.begin());
        for (const ProductWeightedSums& cell : *cells) visit(WeightedMonthCell{*month, index, cell.product, cell.sums});
        return {};
      });
}

}  // namespace quillon::analytics
