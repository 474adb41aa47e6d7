/*
 * Builds the field tables and enum name lists for the test records. Each json_table creates its
 * table on the first call and returns a reference to that same object from then on. A table ties
 * keys to members and says what an absent key means and when a field is written. The order of its
 * entries matters, because fields are written in that order and the array form fills them in that
 * order.
 */
#include "tests/core/json/json_test_records.h"

#include "core/json/record.h"

namespace quillon::json::test_records {

using namespace json::fields;

const RecordTable& T::json_table() {
  static const RecordTable table{"T", {
      field<&T::n>("n", defaulted),
      field<&T::m>("m", defaulted),
      field<&T::x>("x", defaulted),
  }};
  return table;
}

const RecordTable& R::json_table() {
  static const RecordTable table{"R", {
      field<&R::id>("id"),
      field<&R::name>("name", defaulted),
      field<&R::note>("note", optional),
  }};
  return table;
}

const RecordTable& Sparse::json_table() {
  static const RecordTable table{"Sparse", {
      field<&Sparse::id>("id"),
      field<&Sparse::error>("error", optional, when_present),
  }};
  return table;
}

const RecordTable& Loose::json_table() {
  static const RecordTable table{"Loose", may_stop_early, {
      field<&Loose::a>("a", optional),
      field<&Loose::code>("code", defaulted),
      field<&Loose::b>("b", optional),
  }};
  return table;
}

// name is the last required field and third in order, so an array has to run to three places; note
// and order come after it and may be missing.
const RecordTable& Reaching::json_table() {
  static const RecordTable table{"Reaching", reaches_last_required, {
      field<&Reaching::id>("id", optional),
      field<&Reaching::parent>("parent", optional),
      field<&Reaching::name>("name"),
      field<&Reaching::note>("note", optional),
      field<&Reaching::order>("order", defaulted),
  }};
  return table;
}

// Here the last required field, day, is also the last of all, so an array has to fill all five
// places, including those of the defaulted id and seller.
const RecordTable& Owed::json_table() {
  static const RecordTable table{"Owed", reaches_last_required, {
      field<&Owed::id>("id", defaulted),
      field<&Owed::seller>("seller", defaulted),
      field<&Owed::name>("name"),
      field<&Owed::note>("note", optional),
      field<&Owed::day>("day"),
  }};
  return table;
}

const RecordTable& Filter::json_table() {
  static const RecordTable table{"Filter", {
      field<&Filter::days>("days", defaulted, when_not_empty),
      field<&Filter::codes>("codes", defaulted, when_not_empty),
  }};
  return table;
}

namespace {

// Appends the fields inherited from Figures to a record's own, so they come last in its table.
// Record has to be spelled out, because &Figures::views is a pointer to a member of the base and
// says nothing about the derived record that the table is for.
template <class Record>
std::vector<Field> with_figures(std::vector<Field> own) {
  own.push_back(field<&Figures::views, Record>("views"));
  own.push_back(field<&Figures::spend, Record>("spend", defaulted));
  return own;
}

}  // namespace

// The table order is id, views, spend, although the members of the base come first in the struct
// itself.
const RecordTable& Campaign::json_table() {
  static const RecordTable table{"Campaign", with_figures<Campaign>({field<&Campaign::id>("id")})};
  return table;
}

const RecordTable& Product::json_table() {
  static const RecordTable table{"Product", with_figures<Product>({field<&Product::name>("name")})};
  return table;
}

const RecordTable& One::json_table() {
  static const RecordTable table{"One", {field<&One::only>("only")}};
  return table;
}

const RecordTable& TaskRef::json_table() {
  static const RecordTable table{"TaskRef", {field<&TaskRef::taskId>("taskId")}};
  return table;
}

const RecordTable& Stamped::json_table() {
  static const RecordTable table{"Stamped", {field<&Stamped::t>("t")}};
  return table;
}

// The parameter has no name, as its type alone picks the overload. The names stand in the order of
// the enumerators, so a position equals the enumerator's value: "critical" is at 2. A new
// enumerator needs its name at the matching place.
std::span<const std::string_view> enum_names(Severity) {
  static constexpr std::string_view names[] = {"low", "high", "critical"};
  return names;
}

std::span<const std::string_view> enum_names(Side) {
  static constexpr std::string_view names[] = {"left", "right"};
  return names;
}

// The alternatives of Reason pass one more string after their fields, a different one for each of
// the three.
const RecordTable& MigrationFailed::json_table() {
  static const RecordTable table{"MigrationFailed", {
      field<&MigrationFailed::version>("version", optional),
      field<&MigrationFailed::message>("message"),
  }, "migration_failed"};
  return table;
}

const RecordTable& DbOpenFailed::json_table() {
  static const RecordTable table{"DbOpenFailed", {
      field<&DbOpenFailed::message>("message"),
  }, "db_open_failed"};
  return table;
}

// An alternative without data still needs the empty field list, since the string after it is the
// third argument.
const RecordTable& IntegrityFailed::json_table() {
  static const RecordTable table{"IntegrityFailed", {}, "integrity_failed"};
  return table;
}

// No field here is required, so an input can give just the key under test and leave out the rest.
// `extra` is an ordinary key holding a map, unlike the further keys of a record. secret is read
// but left out of the output, so a record that holds one does not survive a round trip.
const RecordTable& Everything::json_table() {
  static const RecordTable table{"Everything", {
      field<&Everything::text>("text", defaulted),
      field<&Everything::flag>("flag", defaulted),
      field<&Everything::i64>("i64", defaulted),
      field<&Everything::i32>("i32", defaulted),
      field<&Everything::i16>("i16", defaulted),
      field<&Everything::u8>("u8", defaulted),
      field<&Everything::u32>("u32", defaulted),
      field<&Everything::u64>("u64", defaulted),
      field<&Everything::f64>("f64", defaulted),
      field<&Everything::at>("at", optional),
      field<&Everything::path>("path", defaulted),
      field<&Everything::list>("list", defaulted),
      field<&Everything::nested>("nested", optional),
      field<&Everything::labels>("labels", defaulted),
      field<&Everything::extra>("extra", defaulted),
      field<&Everything::any>("any", defaulted),
      field<&Everything::severity>("severity", defaulted),
      field<&Everything::period>("period", defaulted),
      field<&Everything::reason>("reason", optional),
      field<&Everything::secret>("secret", defaulted, not_written),
  }};
  return table;
}

}  // namespace quillon::json::test_records
