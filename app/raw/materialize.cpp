#include "app/raw/materialize.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "app/analytics/pnl/pnl_metrics.h"
#include "app/raw/materialize_classes.h"
#include "app/raw/raw_to_db_mapper.h"
#include "app/raw/stored_days.h"
#include "app/sync_contract/run_losses.h"
#include "core/json/json.h"
#include "core/json/value.h"
#include "core/sqlite/transaction.h"
#include "core/time/calendar_day.h"
#include "core/time/clock.h"
#include "vault/raw_store/raw_blob.h"
#include "vault/raw_store/raw_index.h"
#include "vault/snapshots/snapshot_store.h"

namespace quillon::raw {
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

// The seller's answers of every kind of the plan, kind after kind, each kind in the plan's order;
// those of a class taken day by day then sorted by their day, which keeps that order within a day.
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
  auto entries = std::move(**listed);
  if (plan.needs_day) {
    std::vector<std::pair<std::string, vault::RawIndexEntry>> dated;
    for (auto& entry : entries) dated.emplace_back(params_date(entry.params_json).value_or(""), std::move(entry));
    std::ranges::stable_sort(dated, {}, &std::pair<std::string, vault::RawIndexEntry>::first);
    entries.clear();
    for (auto& [day, entry] : dated) entries.push_back(std::move(entry));
  }
  return entries;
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
  switch (failure.step) {
    case ClassWriteError::Step::orders_day:
      return fmt::format("insert_orders {}: {}", failure.day, failure.message);
    case ClassWriteError::Step::empty_day:
      return fmt::format("DELETE rows: {}", failure.message);
    case ClassWriteError::Step::upsert:
      break;
  }
  return fmt::format("upsert {}: {}", table_class_name(table_class), failure.message);
}

// A stored answer's parameter text as an object; none for text that does not parse or a value
// that is not an object.
std::optional<json::Value::Object> params_object(std::string_view params_json) {
  auto value = json::read<json::Value>(params_json, json::Use::stored_data);
  if (!value) return std::nullopt;
  auto* object = value->get_if<json::Value::Object>();
  if (!object) return std::nullopt;
  return std::move(*object);
}

// The member `key` of `params` when it is a string.
std::optional<std::string> string_member(const json::Value::Object& params, const std::string& key) {
  const auto member = params.find(key);
  if (member == params.end()) return std::nullopt;
  const auto* text = member->second.get_if<std::string>();
  if (!text) return std::nullopt;
  return *text;
}

// The days its parameters name: "date", or "date_from" up to "date_to" (the one day without it);
// every day when they name none.
AskedDays params_period(std::string_view params_json) {
  const AskedDays every_day{.every_day = true};
  const auto params = params_object(params_json);
  if (!params) return every_day;
  const auto day_of = [&](const std::string& key) -> std::optional<std::string> {
    const auto text = string_member(*params, key);
    if (!text) return std::nullopt;
    const auto day = day_part(*text);
    if (!day) return std::nullopt;
    return std::string(*day);
  };
  if (auto day = day_of("date")) return AskedDays{*day, *day};
  auto first = day_of("date_from");
  if (!first) return every_day;
  auto last = day_of("date_to");
  return AskedDays{*first, last.value_or(*first)};
}

// One class's rebuild: what it reads and where it reports.
struct ClassRun {
  const std::filesystem::path& vault_root;
  TableClass table_class;
  std::int64_t seller_id;
  const MaterializeProgressCallback& progress;
  MaterializeClassStats& stats;
  std::vector<AskedDays>& unread;  // the days of the answers that did not read, over every pass

  void report_progress(std::uint64_t done, std::uint64_t total) const {
    if (progress) progress({.current_class = table_class, .class_done_blobs = done, .class_total_blobs = total});
  }

  void answer_failed(const vault::RawIndexEntry& entry, std::string message) const {
    ++stats.blobs_failed;
    stats.record(std::move(message));
    auto asked = params_period(entry.params_json);
    if (std::ranges::find(unread, asked) == unread.end()) unread.push_back(std::move(asked));
  }

  // Forgets what a pass counted, before the class is read again.
  void restart() const { stats = MaterializeClassStats{.table_class = table_class}; }

  // Whether an answer that did not read asked for one of `days`.
  bool unread_among(const std::set<std::string>& days) const {
    return std::ranges::any_of(days, [&](const std::string& day) {
      return std::ranges::any_of(unread, [&](const AskedDays& asked) { return asked.contains(day); });
    });
  }
};

// The end of the answers from `first` on that are taken together: a day's answers for a class
// taken day by day, else the one answer.
std::size_t end_of_group(const ClassPlan& plan, std::span<const vault::RawIndexEntry> entries, std::size_t first) {
  if (!plan.needs_day) return first + 1;
  const auto day = params_date(entries[first].params_json);
  std::size_t end = first + 1;
  while (end < entries.size() && params_date(entries[end].params_json) == day) ++end;
  return end;
}

// Reads, decodes and writes the answers in order, the rows of the last write included; a failed
// answer is counted and skipped, and a day taken together with a failed answer keeps its rows.
// Answers the first write failure's message.
std::expected<void, std::string> write_answers(sqlite::Connection& connection, const ClassRun& run,
                                               std::span<const vault::RawIndexEntry> entries,
                                               ClassCollector& collector) {
  const ClassPlan& plan = class_plan(run.table_class);
  const auto write = [&](WriteMoment moment) -> std::expected<void, std::string> {
    auto written = collector.write(connection, run.seller_id, moment);
    if (!written) return std::unexpected(write_message(run.table_class, written.error()));
    run.stats.rows_inserted += *written;
    return {};
  };
  for (std::size_t i = 0; i < entries.size();) {
    const std::size_t end = end_of_group(plan, entries, i);
    bool all_read = true;
    for (; i < end; ++i) {
      run.report_progress(i, entries.size());
      if (auto collected = collect_answer(plan, entries[i], run.vault_root, run.seller_id, collector); !collected) {
        run.answer_failed(entries[i], std::move(collected.error()));
        all_read = false;
        continue;
      }
      ++run.stats.blobs_read;
    }
    if (plan.needs_day && !all_read) {
      collector.drop_kept();
      continue;
    }
    if (auto written = write(plan.needs_day ? WriteMoment::after_day : WriteMoment::after_answer); !written) {
      return written;
    }
  }
  if (run.stats.blobs_read == 0) return {};
  return write(WriteMoment::after_last_answer);
}

// The days as runs of consecutive days ("2024-05-10, 2024-05-12 — 2024-05-14"), then the texts
// that are no calendar day.
std::string named_days(const std::set<std::string>& days) {
  std::set<time::CalendarDay> calendar_days;
  std::vector<std::string_view> others;
  for (const std::string& day : days) {
    if (const auto parsed = time::parse_day(day)) {
      calendar_days.insert(*parsed);
    } else {
      others.push_back(day);
    }
  }
  std::string text = app::days_text(calendar_days);
  for (const std::string_view other : others) text += fmt::format("{}{}", text.empty() ? "" : ", ", other);
  return text;
}

// Counts the seller's days of the class's table that are not among `replaced`: those an answer that
// did not read asked for, which it names, and the others, which no answer brought.
std::expected<void, sqlite::Error> count_kept_days(sqlite::Connection& connection, const ClassPlan& plan,
                                                   std::int64_t seller_id, const std::set<std::string>& replaced,
                                                   std::span<const AskedDays> unread, MaterializeClassStats& stats) {
  if (plan.days.table.empty()) return {};
  std::set<std::string> unread_days;
  auto visited = visit_stored_days(connection, plan.days, seller_id, [&](const std::string& day) {
    if (replaced.contains(day)) return;
    if (std::ranges::none_of(unread, [&](const AskedDays& asked) { return asked.contains(day); })) {
      ++stats.days_kept_no_answer;
      return;
    }
    ++stats.days_kept_unread;
    unread_days.insert(day);
  });
  if (!visited) return visited;
  if (!unread_days.empty()) stats.kept_unread_days = named_days(unread_days);
  return {};
}

enum class Outcome : std::uint8_t { written, nothing_read, failed, not_begun };

// Deletes and writes the class's rows answer by answer, then counts the days it left, all in one
// transaction under one hold of the lock: a class is replaced where its answers reach or left as it
// was, and it holds one answer and a batch of rows at a time beyond what must wait for the last
// answer. Nothing changes when no answer decoded.
Outcome replace_class(db::Database& database, const ClassRun& run, std::span<const vault::RawIndexEntry> entries) {
  const auto failure = [&](std::string message, Outcome outcome) {
    run.stats.record(std::move(message));
    return outcome;
  };
  const ClassPlan& plan = class_plan(run.table_class);
  auto replaced = under_lock(database, [&](sqlite::Connection& connection) -> Outcome {
    // A pass that replaced a day an answer that did not read asked for is rolled back, and the
    // class is read again with every such day kept. Each further pass keeps more days, so the
    // passes end.
    for (;;) {
      auto transaction = sqlite::Transaction::begin_deferred(connection);
      if (!transaction) {
        return failure(fmt::format("DELETE rows: {}", transaction.error().message), Outcome::not_begun);
      }
      const auto collector = plan.make_collector(DayReplacement{plan.days, run.unread});
      if (auto written = write_answers(connection, run, entries, *collector); !written) {
        return failure(std::move(written.error()), Outcome::failed);
      }
      if (run.unread_among(collector->replaced_days())) {
        run.restart();
        continue;
      }
      run.stats.rows_without_key = collector->rows_without_key();
      if (auto counted =
              count_kept_days(connection, plan, run.seller_id, collector->replaced_days(), run.unread, run.stats);
          !counted) {
        run.stats.record(fmt::format("count kept days: {}", counted.error().message));
      }
      // Stored answers that all failed say nothing about the table: its rows stay.
      if (run.stats.blobs_read == 0) return Outcome::nothing_read;
      if (auto committed = transaction->commit(); !committed) {
        return failure(fmt::format("upsert {}: {}", table_class_name(run.table_class), committed.error().message),
                       Outcome::failed);
      }
      return Outcome::written;
    }
  });
  if (!replaced) return failure(fmt::format("DELETE rows: {}", replaced.error()), Outcome::not_begun);
  return *replaced;
}

// The days a class without stored answers leaves, all for want of an answer.
void count_unanswered_days(db::Database& database, TableClass table_class, std::int64_t seller_id,
                           MaterializeClassStats& stats) {
  auto counted = under_lock(database, [&](sqlite::Connection& connection) {
    return count_kept_days(connection, class_plan(table_class), seller_id, {}, {}, stats);
  });
  if (!counted) {
    stats.record(fmt::format("count kept days: {}", counted.error()));
  } else if (!*counted) {
    stats.record(fmt::format("count kept days: {}", counted->error().message));
  }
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
    count_unanswered_days(database, table_class, seller_id, stats);
    return finish();
  }
  std::vector<AskedDays> unread;
  const ClassRun run{vault_root, table_class, seller_id, progress, stats, unread};
  const Outcome outcome = replace_class(database, run, *entries);
  // A class left as it was reports no rows, written or left out, nor days it did not replace when a
  // write failed; one that could not begin read no answer.
  if (outcome != Outcome::written) {
    stats.rows_inserted = 0;
    stats.rows_without_key = 0;
  }
  if (outcome == Outcome::failed || outcome == Outcome::not_begun) {
    stats.days_kept_no_answer = 0;
    stats.days_kept_unread = 0;
    stats.kept_unread_days.reset();
  }
  if (outcome != Outcome::not_begun) run.report_progress(entries->size(), entries->size());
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
  if (auto done = analytics::materialize_pnl_metrics(database, first, last); !done) {
    report.normalized_metrics_recompute_error = std::move(done.error().message);
    return;
  }
  report.normalized_metrics_recomputed = true;
  report.normalized_metrics_date_range = ***span;
}

}  // namespace

std::optional<std::string> params_date(std::string_view params_json) {
  const auto params = params_object(params_json);
  if (!params) return std::nullopt;
  return string_member(*params, "date");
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
    report.total_days_kept_no_answer += stats.days_kept_no_answer;
    report.total_days_kept_unread += stats.days_kept_unread;
    report.total_rows_without_key += stats.rows_without_key;
    report.per_class.push_back(std::move(stats));
  }
  recompute_pnl(database, report);
  report.duration_ms = elapsed_ms(started);
  return report;
}

}  // namespace quillon::raw
