/*
 * Runs the rebuild of table rows from the raw store as one command. The cabinet rewrite guard is
 * taken first, the run follows and reports its steps through emit_materialize_progress, and the
 * log lines come last because they are built from the finished report's totals. A refused guard is
 * the one case that answers an error here; what goes wrong during the run is read from the report.
 */
#include "app/raw/materialize_command.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/events/emit_event.h"
#include "app/events/log_lines.h"
#include "app/raw/materialize.h"
#include "app/state/cabinet_rewrite_guard.h"
#include "core/json/json.h"
#include "core/text/plural_ru.h"

namespace quillon::raw {
namespace {

// The run's summary line, with the days it left as they were and why.
constexpr std::string_view rebuilt_line =
    "🔄 Пересчёт из raw cache: переписано {} из {}, ошибок: {}. Оставлено как было: {} дн. без "
    "raw-ответа, {} дн. с нечитаемым raw-ответом";
// The days kept for an answer that did not read, by class ("financial_reports: 2024-05-14"), after
// the summary when there are any.
constexpr std::string_view unread_days_part = " ({})";
// The records that gave no row for lacking their key, when there were any.
constexpr std::string_view without_key_line = "Пересчёт из raw cache: {} без ключа пропущено";

// The classes are joined with "; " because one class's text can itself hold commas, as in
// "2024-05-10, 2024-05-12 — 2024-05-14". The caller appends the result straight to the summary, so
// the separating space belongs to the pattern, and without such days the text must be empty.
std::string unread_days_named(const MaterializeReport& report) {
  std::vector<std::string> named;
  for (const MaterializeClassStats& stats : report.per_class) {
    if (stats.kept_unread_days) {
      named.push_back(fmt::format("{}: {}", table_class_name(stats.table_class), *stats.kept_unread_days));
    }
  }
  if (named.empty()) return {};
  return fmt::format(fmt::runtime(unread_days_part), fmt::join(named, "; "));
}

}  // namespace

void emit_materialize_progress(const webview::AppHandle& app, const MaterializeProgress& progress) {
  const auto payload = json::write(progress);
  // A payload that cannot be written is dropped unsent. Nothing is returned, so a lost progress
  // event cannot stop the run that calls this.
  if (payload) (void)app::emit_event(app, "materialize_progress", *payload);
}

std::expected<MaterializeReport, std::string> materialize_from_raw(std::optional<std::vector<TableClass>> classes,
                                                                   std::optional<std::int64_t> seller_id,
                                                                   app::AppState& state, const webview::AppHandle& app) {
  // The guard lives in this local until the function returns, so it covers the run and the log
  // lines after it.
  const auto hold = app::CabinetRewriteGuard::begin(state, app::CabinetRewrite::rebuild);
  if (!hold) return std::unexpected(hold.error());
  // A given list is moved out, so `classes` must not be read below this point. Its order and any
  // duplicates go to the run unchanged.
  const std::vector<TableClass> requested = classes && !classes->empty()
                                                ? std::move(*classes)
                                                : std::vector<TableClass>(all_table_classes().begin(),
                                                                          all_table_classes().end());
  MaterializeReport report =
      run_materialization(*state.db, state.vault_root, requested, seller_id.value_or(1),
                          [&](const MaterializeProgress& progress) { emit_materialize_progress(app, progress); });
  // fmt::runtime switches off the compile-time check of the pattern, so its five placeholders and
  // the five arguments must be kept in step by hand; a placeholder without an argument throws at
  // run time. The blob forms are genitive after "из", which is why the second and third are equal.
  app::emit_log_info(app,
                     fmt::format(fmt::runtime(rebuilt_line), text::count_ru(report.total_rows_inserted, {"строка", "строки", "строк"}),
                                 text::count_ru(report.total_blobs_read, {"blob'а", "blob'ов", "blob'ов"}),
                                 report.total_errors, report.total_days_kept_no_answer, report.total_days_kept_unread) +
                         unread_days_named(report));
  if (report.total_rows_without_key > 0) {
    app::emit_log_warning(app, fmt::format(fmt::runtime(without_key_line),
                                           text::count_ru(report.total_rows_without_key, {"запись", "записи", "записей"})));
  }
  return report;
}

}  // namespace quillon::raw
