#include "vault/integrity.h"

#include <array>
#include <chrono>

#include <fmt/format.h>

#include "core/json/record.h"
#include "core/time/clock.h"
#include "vault/vault_queries.h"

namespace quillon::vault {

namespace {

constexpr std::array<std::string_view, 3> json_names{"quick", "full", "foreign_key"};
// Indexed by the enumerator's value, so the order must follow IntegrityKind: `full` is 1 and gives
// "Full". A kind added to the enum without a label here would index past the end.
constexpr std::array<std::string_view, 3> display_labels{"Quick", "Full", "ForeignKey"};

std::string_view display_label(IntegrityKind kind) { return display_labels[static_cast<std::size_t>(kind)]; }

// Steps every row into `errors`; a failing step or read discards what was read.
std::expected<std::vector<std::string>, VaultError> problem_rows(sqlite::Connection& connection,
                                                                 std::string_view pragma) {
  auto statement = connection.prepare(pragma);
  if (!statement) return std::unexpected(sqlite_error(statement.error()));
  // Binding nothing refuses a statement that expects parameters.
  if (auto bound = statement->bind({}); !bound) return std::unexpected(sqlite_error(bound.error()));
  std::vector<std::string> errors;
  for (;;) {
    auto stepped = statement->step();
    if (!stepped) return std::unexpected(sqlite_error(stepped.error()));
    if (!*stepped) return errors;
    auto text = statement->row().get<std::string>(0);
    if (!text) return std::unexpected(sqlite_error(text.error()));
    if (*text != "ok") errors.push_back(std::move(*text));
  }
}

}  // namespace

// The argument only selects the overload; its value is not used.
std::span<const std::string_view> enum_names(IntegrityKind) { return json_names; }

const json::RecordTable& IntegrityReport::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"IntegrityReport", {
      field<&IntegrityReport::kind>("kind"),
      field<&IntegrityReport::ok>("ok"),
      field<&IntegrityReport::errors>("errors"),
      field<&IntegrityReport::duration_ms>("duration_ms"),
  }};
  return table;
}

std::string display_text(const IntegrityReport& report) {
  if (report.ok) return fmt::format("{}: ok ({} ms)", display_label(report.kind), report.duration_ms);
  // The fields are public, so a report can be not ok and still hold no errors; the text then ends
  // after "first: ".
  return fmt::format("{}: {} issue(s) ({} ms) — first: {}", display_label(report.kind), report.errors.size(),
                     report.duration_ms, report.errors.empty() ? std::string() : report.errors.front());
}

std::expected<IntegrityReport, VaultError> run_integrity_pragma(sqlite::Connection& connection, std::string_view pragma,
                                                                IntegrityKind kind) {
  auto& clock = time::active_clock();
  // A monotonic clock keeps the difference from going negative when the wall clock is set back,
  // which the unsigned cast below would turn into a huge number.
  const auto started = clock.monotonic_now();
  auto errors = problem_rows(connection, pragma);
  if (!errors) return std::unexpected(std::move(errors.error()));
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock.monotonic_now() - started);
  // Braced initializers run in order, so `ok` reads the list before `errors` moves it away.
  // Swapping the two fields would break this.
  IntegrityReport report{.kind = kind, .ok = errors->empty(), .errors = std::move(*errors),
                         .duration_ms = static_cast<std::uint64_t>(elapsed.count())};
  return report;
}

std::expected<IntegrityReport, VaultError> run_integrity_check(sqlite::Connection& connection) {
  return run_integrity_pragma(connection, "PRAGMA integrity_check", IntegrityKind::full);
}

}  // namespace quillon::vault
