/*
 * Connects the application to a Google spreadsheet and exports stored tables into its tabs. Both
 * commands obtain an access token through a job on the runtime and build a Sheets client from it.
 * Connecting proves that the spreadsheet can be read before its id goes to the profile and the
 * shared status is set; exporting depends on both, since it checks that status and reads the id
 * back from the profile. A table of keys and functions then picks the query and the tab, and one
 * template writes whichever rows come back.
 */
#include "app/google/google_commands.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/analytics/rows/sheet_rows.h"
#include "app/analytics/store/analytics_values.h"
#include "app/analytics/store/campaign_stats.h"
#include "app/analytics/store/normalized_metrics.h"
#include "app/analytics/store/stock_planning.h"
#include "app/analytics/store/stock_tables.h"
#include "app/events/log_lines.h"
#include "app/google/metrics_sheet.h"
#include "app/google/save_spreadsheet_id.h"
#include "app/spreadsheet_id.h"
#include "core/text/plural_ru.h"
#include "market/google/oauth.h"
#include "market/google/sheets_writer.h"
#include "platform/opener.h"
#include "platform/runtime/one_shot.h"
#include "vault/vault_layout.h"

namespace quillon::app {
namespace {

using market::GoogleAuthError;
using market::SheetsClient;
using market::TokenInfo;
using TokenOutcome = std::expected<TokenInfo, GoogleAuthError>;

// Gathers what a sign-in needs: the vault's two token files and a way to open a URL. The paths are
// asked for at each call, so nothing is remembered here between sign-ins.
market::GoogleSignIn vault_sign_in() {
  return market::GoogleSignIn{
      .files = {.encrypted = vault::token_enc_file_path(), .legacy = vault::token_json_file_path()},
      .open_url = [](const std::string& url) { return platform::open_url(url); },
      .wait = {}};
}

// `get_valid_google_token` as a blocking job of the runtime (it may wait minutes for the browser),
// awaited; the runtime's text when it dropped it.
std::expected<TokenOutcome, std::string> run_token_job(const webview::AppHandle& app) {
  // The sender moves into the job, so only the job can answer. If it goes away without sending,
  // the receiver comes back empty and the command ends with an error.
  auto [sender, receiver] = runtime::one_shot<TokenOutcome>();
  app.blocking_spawner([sender = std::move(sender)]() mutable { sender.send(market::get_valid_google_token(vault_sign_in())); });
  auto outcome = receiver.receive();
  if (!outcome) return std::unexpected(std::string{runtime::ChannelClosed::text});
  // Two layers are returned: the outer error means that the job gave no answer, the inner one that
  // the sign-in itself failed. Callers must test both, and they word them differently.
  return std::move(*outcome);
}

// What one export needs to write a tab.
struct ExportContext {
  // Everything here is borrowed. The context is built inside the call in
  // `export_to_google_sheets`, so a tab function may use it only while it runs and must not store
  // it.
  db::Database& database;
  const SheetsClient& client;
  const std::string& spreadsheet_id;
  const std::string& date_from;
  const std::string& date_to;
};

// The rows written, or the command's error text.
using TabExport = std::function<std::expected<std::size_t, std::string>(const ExportContext&)>;

// The query has already run by now: its result arrives as `rows`, and a failed one ends here
// before the sheet is touched. An empty result is no early exit; the writer is still called, and
// the count is 0.
template <class Row>
std::expected<std::size_t, std::string> write_tab(const ExportContext& context, std::string_view sheet,
                                                  std::expected<std::vector<Row>, sqlite::Error> rows) {
  if (!rows) return std::unexpected("Ошибка: " + rows.error().message);
  std::expected<void, std::string> written;
  // Metric rows go through `write_metrics_sheet`, which supplies the tab name itself, so `sheet`
  // is not read in this branch.
  if constexpr (std::is_same_v<Row, market::NormalizedMetricRow>) {
    written = write_metrics_sheet(context.client, context.spreadsheet_id, *rows, context.date_from, context.date_to);
  } else {
    std::vector<market::SheetRow> cells;
    cells.reserve(rows->size());
    for (const Row& row : *rows) cells.push_back(sheet_row(row));
    written = market::rewrite_sheet_period(context.client, context.spreadsheet_id, sheet,
                                           analytics::sheet_header<Row>(), cells, context.date_from, context.date_to);
  }
  if (!written) return std::unexpected("Ошибка записи в Google Sheets: " + written.error());
  return rows->size();
}

// `key` is matched against the caller's `tabName`. The tab's title in the spreadsheet is set
// inside `run` and can differ: "stocks_sizes_offices" is written to "SizeOffices".
struct ExportTab {
  std::string_view key;
  TabExport run;
};

// Built once, at the first call, and shared afterwards. A further table needs an entry here, a
// larger array size, and `sheet_row` and `sheet_header` for its row type, as `write_tab` relies on
// them.
const std::array<ExportTab, 5>& export_tabs() {
  static const std::array<ExportTab, 5> tabs{{
      {"analytics",
       [](const ExportContext& c) {
         return write_tab(c, "Analytics", analytics::list_latest_analytics(c.database, c.date_from, c.date_to));
       }},
      {"campaign_stats",
       [](const ExportContext& c) {
         return write_tab(c, "CampaignStats", analytics::list_campaign_stats(c.database, c.date_from, c.date_to));
       }},
      {"stocks_products",
       [](const ExportContext& c) {
         return write_tab(c, "StocksProducts",
                          analytics::list_stocks_products_with_rates(c.database, c.date_from, c.date_to));
       }},
      {"normalized_metrics",
       [](const ExportContext& c) {
         return write_tab(c, metrics_sheet_name,
                          analytics::list_normalized_metrics(c.database, c.date_from, c.date_to, std::nullopt));
       }},
      {"stocks_sizes_offices",
       [](const ExportContext& c) {
         return write_tab(c, "SizeOffices", analytics::list_stocks_sizes_offices(c.database, c.date_from, c.date_to));
       }},
  }};
  return tabs;
}

// An id from the interface wins, and the profile is then not read. Otherwise a failed read and an
// empty stored id are treated alike and give the same message.
std::expected<std::string, std::string> chosen_spreadsheet_id(std::string sheets_id, const webview::AppHandle& app) {
  if (!sheets_id.empty()) {
    emit_log_info(app, "Используется ID таблицы из UI");
    return sheets_id;
  }
  auto stored = read_spreadsheet_id();
  if (!stored || stored->empty()) return std::unexpected("Google Sheets ID не настроен в профиле и не введён в UI.");
  emit_log_success(app, "ID таблицы загружен из профиля");
  return std::move(*stored);
}

}  // namespace

std::expected<bool, std::string> connect_google(std::string sheets_id, AppState& state, const webview::AppHandle& app) {
  emit_log_info(app, "Подключение к Google Sheets...");
  auto spreadsheet_id = chosen_spreadsheet_id(std::move(sheets_id), app);
  if (!spreadsheet_id) return std::unexpected(spreadsheet_id.error());

  emit_log_info(app, "Авторизация в Google...");
  auto job = run_token_job(app);
  if (!job) return std::unexpected("Ошибка выполнения блокирующего вызова: " + job.error());
  if (!*job) {
    const std::string failure = "Ошибка авторизации Google: " + market::display_text(job->error());
    emit_log_error(app, failure);
    return std::unexpected(failure);
  }
  emit_log_success(app, "Авторизация в Google успешна");

  auto client = market::create_sheets_hub((*job)->access_token);
  if (!client) return std::unexpected("Ошибка создания клиента Google Sheets: " + market::display_text(client.error()));

  emit_log_info(app, "Проверка доступа к таблице " + *spreadsheet_id + "...");
  // Listing the titles serves as the access check; the titles themselves are not used. It comes
  // before the save so that an id that cannot be read does not replace the one in the profile.
  if (auto titles = market::list_sheet_titles(*client, *spreadsheet_id); !titles) {
    const std::string failure = "Ошибка доступа к таблице: " + titles.error();
    emit_log_error(app, failure);
    return std::unexpected(failure);
  }
  emit_log_success(app, "Доступ к таблице подтвержден");

  // A failed read compares unequal, so it leads to a save just as a different id does. When the id
  // is already stored, the file is not rewritten.
  if (read_spreadsheet_id() == *spreadsheet_id) {
    emit_log_success(app, "ID таблицы в профиле уже актуален");
  } else {
    emit_log_info(app, "Сохранение нового ID таблицы в профиль...");
    if (auto saved = save_spreadsheet_id(*spreadsheet_id); !saved) {
      return std::unexpected("Ошибка сохранения ID таблицы в профиль: " + saved.error());
    }
  }

  // Reached only after every step above succeeded. An earlier return leaves the status as it was,
  // including a connection made before.
  state.app_status.with([](AppStatus& status) {
    status.google_connected = true;
    status.message = "✅ Подключен к Google Sheets";
  });
  emit_log_success(app, "Подключение к Google Sheets завершено");
  return true;
}

std::expected<std::string, std::string> export_to_google_sheets(std::string tab_name, AppState& state,
                                                                const webview::AppHandle& app) {
  if (!state.app_status.with([](const AppStatus& status) { return status.google_connected; })) {
    return std::unexpected("❌ Не подключен к Google Sheets");
  }
  auto spreadsheet_id = read_spreadsheet_id();
  if (!spreadsheet_id) return std::unexpected(spreadsheet_id.error());
  emit_log_info(app, "Экспорт '" + tab_name + "' в Google Sheets...");

  // `connect_google` keeps no token in the state, so each export asks for one again.
  auto job = run_token_job(app);
  if (!job) return std::unexpected("Ошибка: " + job.error());
  if (!*job) return std::unexpected("Ошибка авторизации: " + market::display_text(job->error()));
  auto client = market::create_sheets_hub((*job)->access_token);
  if (!client) return std::unexpected("Ошибка создания клиента Sheets: " + market::display_text(client.error()));

  // The same two dates go to the table's query and to the sheet writer, so the rows sent and the
  // period rewritten match.
  auto period = analytics::get_metrics_date_range(*state.db);
  if (!period) return std::unexpected("Ошибка: " + period.error().message);
  const auto& tabs = export_tabs();
  // Keys match exactly, case included: "analytics" is found, "Analytics" is not. The lookup
  // follows the token and period steps, so their errors are reported before an unknown name.
  const auto tab = std::ranges::find(tabs, std::string_view{tab_name}, &ExportTab::key);
  if (tab == tabs.end()) return std::unexpected("Неизвестная таблица: " + tab_name);

  auto written = tab->run({*state.db, *client, *spreadsheet_id, period->min, period->max});
  if (!written) return std::unexpected(written.error());
  // The three forms serve the Russian plural: 1 запись, 3 записи, 5 записей.
  emit_log_success(app, fmt::format("Экспортировано {} '{}' в Google Sheets",
                                    text::count_ru(*written, {"запись", "записи", "записей"}), tab_name));
  return std::string{"OK"};
}

}  // namespace quillon::app
