#include "app/commands/wipe_cabinet.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "app/db/compaction.h"
#include "app/db/data_resets.h"
#include "app/db/raw_and_cursor_reset.h"
#include "app/db/storage_errors.h"
#include "app/events/emit_event.h"
#include "app/state/cabinet_rewrite_guard.h"
#include "core/console.h"
#include "core/files/atomic_write.h"
#include "core/json/json.h"
#include "core/json/record.h"
#include "core/json/value.h"
#include "vault/vault_layout.h"

namespace quillon::app {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view profile_name = "user_profile.json";

// Where a profile may be found, in the order they are handled.
std::vector<fs::path> profile_candidates() {
  std::vector<fs::path> candidates{vault::profile_file_path()};
  std::error_code error;
  if (const fs::path folder = fs::current_path(error); !error) candidates.push_back(folder / profile_name);
  if (const fs::path executable = fs::read_symlink("/proc/self/exe", error); !error) {
    candidates.push_back(executable.parent_path() / profile_name);
  }
  return candidates;
}

std::expected<std::string, std::string> read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected("Чтение профиля: " + std::error_code(errno, std::generic_category()).message());
  std::string text{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) return std::unexpected("Чтение профиля: " + std::error_code(errno, std::generic_category()).message());
  return text;
}

// Removes "wildberries" from each seller's "marketplaces"; true when one was there.
bool remove_wildberries(json::Value& profile) {
  auto* root = profile.get_if<json::Value::Object>();
  if (!root) return false;
  const auto sellers = root->find("sellers");
  if (sellers == root->end()) return false;
  auto* list = sellers->second.get_if<json::Value::Array>();
  if (!list) return false;
  bool removed = false;
  for (json::Value& seller : *list) {
    auto* fields = seller.get_if<json::Value::Object>();
    if (!fields) continue;
    const auto marketplaces = fields->find("marketplaces");
    if (marketplaces == fields->end()) continue;
    if (auto* connections = marketplaces->second.get_if<json::Value::Object>()) {
      removed = connections->erase("wildberries") > 0 || removed;
    }
  }
  return removed;
}

// True when the file lost a connection and was written.
std::expected<bool, std::string> clear_wb_token_in(const fs::path& path) {
  auto text = read_text(path);
  if (!text) return std::unexpected(text.error());
  auto profile = json::read<json::Value>(*text, json::Use::stored_data);
  if (!profile) return std::unexpected("Парсинг профиля: " + profile.error().text());
  if (!remove_wildberries(*profile)) return false;
  // The tree keeps each object's keys in ascending order, so the pretty text has them sorted.
  auto written = json::write(*profile, json::Layout::pretty);
  if (!written) return std::unexpected("Серилизация профиля: " + written.error().message);
  if (auto saved = files::write_file_atomically(path, *written, files::private_file_mode); !saved) {
    return std::unexpected("Запись профиля: " + saved.error().cause.message());
  }
  return true;
}

// What the application keeps in memory of the cabinet's data, once its tables are empty: the last
// run in the status, today's live view, which no request begun before now may put back, and the
// statement previewed against the old journal.
void forget_cabinet_run(AppState& state) {
  state.app_status.with([](AppStatus& status) {
    status.last_sync.reset();
    ++status.cabinet_wipes;
  });
  state.realtime_cache.replace(nullptr);
  state.kept_statement.replace(nullptr);
}

}  // namespace

const json::RecordTable& WipeCabinetResult::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"WipeCabinetResult", {
      field<&WipeCabinetResult::wb_token_cleared>("wb_token_cleared"),
      field<&WipeCabinetResult::raw_files_deleted>("raw_files_deleted"),
      field<&WipeCabinetResult::raw_bytes_freed>("raw_bytes_freed"),
      field<&WipeCabinetResult::raw_index_rows>("raw_index_rows"),
      field<&WipeCabinetResult::cursors_reset>("cursors_reset"),
  }};
  return table;
}

bool clear_wb_token_in_profile() {
  bool cleared = false;
  std::set<fs::path> handled;
  for (const fs::path& candidate : profile_candidates()) {
    std::error_code error;
    fs::path key = fs::canonical(candidate, error);
    if (error) key = candidate;
    if (!handled.insert(key).second) continue;
    if (!fs::exists(fs::status(key, error))) continue;
    auto done = clear_wb_token_in(key);
    if (!done) {
      console::err_line(fmt::format("⚠️  clear_wb_token_in_profile: {} — {}", key.string(), done.error()));
      continue;
    }
    cleared = *done || cleared;
  }
  return cleared;
}

std::expected<WipeCabinetResult, std::string> wipe_cabinet_data(AppState& state, const webview::AppHandle& app) {
  // A running synchronisation or other load would write the old cabinet's rows back, or fail on
  // its own cursors.
  const auto hold = CabinetRewriteGuard::begin(state, CabinetRewrite::wipe);
  if (!hold) return std::unexpected(hold.error());
  if (auto wiped = db::wipe_cabinet_tables(*state.db); !wiped) {
    return std::unexpected(db::prefixed_error("Ошибка очистки таблиц кабинета: ", wiped.error()));
  }
  if (auto compacted = db::compact_database(*state.db); !compacted) {
    return std::unexpected(db::prefixed_error("Ошибка очистки таблиц кабинета: ", compacted.error()));
  }
  forget_cabinet_run(state);
  // A refused emit changes nothing of the wipe.
  const auto announce = [&] { (void)emit_event(app, cabinet_wiped_event, "true"); };
  auto reset = db::reset_raw_store_and_cursors(*state.db, state.vault_root);
  if (!reset) {
    announce();
    return std::unexpected(reset.error());
  }
  const bool token_cleared = [&] {
    const std::lock_guard writing{*state.profile_writes};
    return clear_wb_token_in_profile();
  }();
  WipeCabinetResult result{
      .wb_token_cleared = token_cleared,
      .raw_files_deleted = reset->raw.files,
      .raw_bytes_freed = reset->raw.bytes_freed,
      .raw_index_rows = reset->raw.index_rows,
      .cursors_reset = static_cast<std::uint64_t>(reset->cursors),
  };
  state.app_status.with([](AppStatus& status) {
    status.wildberries_connected = false;
    status.wb_seller_name.reset();
    status.wb_token_last_validated.reset();
    status.wb_missing_categories.clear();
    status.message = "Данные кабинета удалены. Подключите новый кабинет.";
  });
  announce();
  return result;
}

}  // namespace quillon::app
