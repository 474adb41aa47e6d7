#include "app/raw/materialize.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <vector>

#include <fmt/format.h>

#include "app/analytics/pnl/pnl_metrics.h"
#include "app/raw/materialize_classes.h"
#include "core/json/json.h"
#include "core/json/value.h"
#include "core/sqlite/transaction.h"
#include "core/time/clock.h"
#include "vault/raw_store/raw_blob.h"
#include "vault/raw_store/raw_index.h"
#include "vault/snapshots/snapshot_store.h"

namespace quillon::app {
namespace {

constexpr std::string_view financial_span_sql =
    "SELECT MIN(substr(rr_dt, 1, 10)), MAX(substr(rr_dt, 1, 10))\n"
    "         FROM financial_reports\n"
    "         WHERE rr_dt != '' AND nm_id > 0 AND report_type = 1";

std::uint64_t elapsed_ms(time::MonotonicInstant since) {
  const auto span = time::active_clock().monotonic_now() - since;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(span).count());
}

// The first 8 characters of a key, for messages.
std::string_view short_key(std::string_view key) { return key.substr(0, 8); }

// Runs `work(connection)` under the Database lock and answers what it answered, or the lock's
// refusal ("db mutex poisoned") when it did not run.
template <class Work>
auto under_lock(db::Database& database, Work&& work)
    -> std::expected<std::invoke_result_t<Work&, sqlite::Connection&>, std::string> {
  std::optional<std::invoke_result_t<Work&, sqlite::Connection&>> outcome;
  auto held = database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    outcome.emplace(work(connection));
    return {};
  });
  if (!held) return std::unexpected(std::move(held.error().message));
  return std::move(*outcome);
}

void take_snapshot(db::Database& database, const std::filesystem::path& vault_root, MaterializeReport& report) {
  auto created = under_lock(database, [&](sqlite::Connection& connection) {
    return vault::create_auto(connection, vault_root, "pre_materialize", materialize_app_version);
  });
  if (!created) {
    report.snapshot_error = std::move(created.error());
  } else if (!*created) {
    report.snapshot_error = fmt::format("snapshot failed: {}", created->error().message());
  } else {
    report.snapshot_id = std::move(**created);
  }
}

// The seller's answers of every kind of the plan, kind after kind, each kind in the plan's order.
std::expected<std::vector<vault::RawIndexEntry>, std::string> list_answers(db::Database& database,
                                                                          const ClassPlan& plan,
                                                                          std::int64_t seller_id) {
  auto listed = under_lock(database, [&](sqlite::Connection& connection)
                                         -> std::expected<std::vector<vault::RawIndexEntry>, vault::VaultError> {
    std::vector<vault::RawIndexEntry> entries;
    for (const std::string_view kind : plan.kinds) {
      // The store lists them newest fetch first.
      auto of_kind = vault::list_raw_entries(connection, {.endpoint = std::string(kind), .seller_id = seller_id});
      if (!of_kind) return std::unexpected(std::move(of_kind.error()));
      if (plan.order == AnswerOrder::oldest_first) std::ranges::reverse(*of_kind);
      std::ranges::move(*of_kind, std::back_inserter(entries));
    }
    return entries;
  });
  if (!listed) return std::unexpected(std::move(listed.error()));
  if (!*listed) return std::unexpected(listed->error().message());
  return std::move(**listed);
}

// Reads, decodes and collects one answer; the message of an unusable one.
std::expected<void, std::string> collect_answer(const ClassPlan& plan, const vault::RawIndexEntry& entry,
                                                const std::filesystem::path& vault_root, std::int64_t seller_id,
                                                ClassCollector& collector) {
  std::optional<std::string> day;
  if (plan.needs_day) {
    day = params_date(entry.params_json);
    if (!day) return std::unexpected(fmt::format("blob {}: params_json missing 'date'", short_key(entry.sha256)));
  }
  auto body = vault::read_raw_blob(vault_root, entry.sha256);
  if (!body) return std::unexpected(fmt::format("blob {}: {}", short_key(entry.sha256), body.error().message()));
  auto collected = collector.collect({entry, *body, day.value_or(""), seller_id});
  if (!collected) return std::unexpected(fmt::format("blob {}: {}", short_key(entry.sha256), collected.error().text()));
  return {};
}

std::string write_message(TableClass table_class, const ClassWriteError& failure) {
  if (failure.day) return fmt::format("insert_orders {}: {}", *failure.day, failure.message);
  return fmt::format("upsert {}: {}", table_class_name(table_class), failure.message);
}

// One class's rebuild: what it reads and where it reports.
struct ClassRun {
  const std::filesystem::path& vault_root;
  TableClass table_class;
  std::int64_t seller_id;
  const MaterializeProgressCallback& progress;
  MaterializeClassStats& stats;

  void report_progress(std::uint64_t done, std::uint64_t total) const {
    if (progress) progress({.current_class = table_class, .class_done_blobs = done, .class_total_blobs = total});
  }
};

// Reads, decodes and writes the answers in order, the rows of the last write included; a failed
// answer is counted and skipped. Answers the first write failure's message.
std::expected<void, std::string> write_answers(sqlite::Connection& connection, const ClassRun& run,
                                               std::span<const vault::RawIndexEntry> entries) {
  const ClassPlan& plan = class_plan(run.table_class);
  const auto collector = plan.make_collector();
  const auto write = [&](WriteMoment moment) -> std::expected<void, std::string> {
    auto written = collector->write(connection, run.seller_id, moment);
    if (!written) return std::unexpected(write_message(run.table_class, written.error()));
    run.stats.rows_inserted += *written;
    return {};
  };
  for (std::uint64_t i = 0; i < entries.size(); ++i) {
    run.report_progress(i, entries.size());
    if (auto collected = collect_answer(plan, entries[i], run.vault_root, run.seller_id, *collector); !collected) {
      ++run.stats.blobs_failed;
      run.stats.record(std::move(collected.error()));
      continue;
    }
    ++run.stats.blobs_read;
    if (auto written = write(WriteMoment::after_answer); !written) return written;
  }
  if (run.stats.blobs_read == 0) return {};
  return write(WriteMoment::after_last_answer);
}

enum class Replaced : std::uint8_t { wholly, kept, not_deleted };

// Deletes the seller's rows, then reads, decodes and writes the answers one by one, all in one
// transaction under one hold of the lock: a class is wholly replaced or left as it was, and it
// holds one answer and a batch of rows at a time beyond what must wait for the last answer.
// Nothing changes when no answer decoded.
Replaced replace_class(db::Database& database, const ClassRun& run, std::span<const vault::RawIndexEntry> entries) {
  const auto failure = [&](std::string message, Replaced outcome) {
    run.stats.record(std::move(message));
    return outcome;
  };
  auto replaced = under_lock(database, [&](sqlite::Connection& connection) -> Replaced {
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    if (!transaction) {
      return failure(fmt::format("DELETE rows: {}", transaction.error().message), Replaced::not_deleted);
    }
    for (const std::string_view statement : class_plan(run.table_class).delete_statements) {
      if (auto deleted = connection.execute(statement, {run.seller_id}); !deleted) {
        return failure(fmt::format("DELETE rows: {}", deleted.error().message), Replaced::not_deleted);
      }
    }
    if (auto written = write_answers(connection, run, entries); !written) {
      return failure(std::move(written.error()), Replaced::kept);
    }
    // Stored answers that all failed say nothing about the table: its rows stay.
    if (run.stats.blobs_read == 0) return Replaced::kept;
    if (auto committed = transaction->commit(); !committed) {
      return failure(fmt::format("upsert {}: {}", table_class_name(run.table_class), committed.error().message),
                     Replaced::kept);
    }
    return Replaced::wholly;
  });
  if (!replaced) return failure(fmt::format("DELETE rows: {}", replaced.error()), Replaced::not_deleted);
  return *replaced;
}

MaterializeClassStats rebuild_class(db::Database& database, const std::filesystem::path& vault_root,
                                    TableClass table_class, std::int64_t seller_id,
                                    const MaterializeProgressCallback& progress) {
  const auto started = time::active_clock().monotonic_now();
  MaterializeClassStats stats{.table_class = table_class};
  const auto finish = [&] {
    stats.duration_ms = elapsed_ms(started);
    return stats;
  };

  auto entries = list_answers(database, class_plan(table_class), seller_id);
  if (!entries) {
    stats.record(fmt::format("list raw blobs: {}", entries.error()));
    return finish();
  }
  if (entries->empty()) {
    stats.skipped_empty = true;
    return finish();
  }
  const ClassRun run{vault_root, table_class, seller_id, progress, stats};
  const Replaced replaced = replace_class(database, run, *entries);
  // A class left as it was reports no rows, and one whose delete failed read no answer.
  if (replaced != Replaced::wholly) stats.rows_inserted = 0;
  if (replaced != Replaced::not_deleted) run.report_progress(entries->size(), entries->size());
  return finish();
}

void recompute_pnl(db::Database& database, MaterializeReport& report) {
  auto span = under_lock(database, [](sqlite::Connection& connection) { return read_financial_date_span(connection); });
  if (!span) {
    report.normalized_metrics_recompute_error = std::move(span.error());
    return;
  }
  // A span that cannot be read is no span.
  if (!*span || !**span) return;
  const auto& [first, last] = ***span;
  if (auto done = materialize_pnl_metrics(database, first, last); !done) {
    report.normalized_metrics_recompute_error = std::move(done.error().message);
    return;
  }
  report.normalized_metrics_recomputed = true;
  report.normalized_metrics_date_range = ***span;
}

}  // namespace

std::optional<std::string> params_date(std::string_view params_json) {
  auto value = json::read<json::Value>(params_json, json::Use::stored_data);
  if (!value) return std::nullopt;
  const auto* object = value->get_if<json::Value::Object>();
  if (!object) return std::nullopt;
  const auto member = object->find("date");
  if (member == object->end()) return std::nullopt;
  const auto* text = member->second.get_if<std::string>();
  if (!text) return std::nullopt;
  return *text;
}

std::expected<std::optional<std::pair<std::string, std::string>>, sqlite::Error> read_financial_date_span(
    sqlite::Connection& connection) {
  using Span = std::optional<std::pair<std::string, std::string>>;
  return connection.query_one(financial_span_sql, {}, [](const sqlite::Row& row) -> std::expected<Span, sqlite::Error> {
    auto first = row.get<std::optional<std::string>>(0);
    if (!first) return std::unexpected(first.error());
    auto last = row.get<std::optional<std::string>>(1);
    if (!last) return std::unexpected(last.error());
    if (!*first || !*last) return Span{};
    return Span{std::pair{std::move(**first), std::move(**last)}};
  });
}

MaterializeReport run_materialization(db::Database& database, const std::filesystem::path& vault_root,
                                      std::span<const TableClass> classes, std::int64_t seller_id,
                                      const MaterializeProgressCallback& progress) {
  const auto started = time::active_clock().monotonic_now();
  MaterializeReport report;
  take_snapshot(database, vault_root, report);
  for (const TableClass table_class : classes) {
    auto stats = rebuild_class(database, vault_root, table_class, seller_id, progress);
    report.total_blobs_read += stats.blobs_read;
    report.total_rows_inserted += stats.rows_inserted;
    report.total_errors += stats.blobs_failed;
    report.per_class.push_back(std::move(stats));
  }
  recompute_pnl(database, report);
  report.duration_ms = elapsed_ms(started);
  return report;
}

}  // namespace quillon::app
