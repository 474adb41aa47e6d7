/*
 * Replaces the rows of a date period in one spreadsheet tab and keeps the rest. A rewrite makes
 * sure the tab exists, reads it whole, builds the complete new table in memory, and only then
 * clears the tab and writes the table back. Cells pass through a guard on the way out, because the
 * service would otherwise interpret some texts as formulas. A mutex for each spreadsheet and tab
 * keeps rewrites within this process from interleaving; it does not hold off edits made elsewhere.
 */
#include "market/google/sheets_writer.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "core/console.h"
#include "core/text/plural_ru.h"

namespace quillon::market {
namespace {

// One mutex per spreadsheet and tab, for the life of the process.
std::mutex& tab_mutex(std::string_view spreadsheet_id, std::string_view tab_name) {
  // Guards only the lookup and insertion, so a long rewrite of one tab does not block another.
  // Entries are never erased and each mutex has its own allocation, so the returned reference
  // stays valid as the map grows.
  static std::mutex table_mutex;
  static std::map<std::pair<std::string, std::string>, std::unique_ptr<std::mutex>> mutexes;
  const std::lock_guard lock{table_mutex};
  auto& slot = mutexes[{std::string{spreadsheet_id}, std::string{tab_name}}];
  if (!slot) slot = std::make_unique<std::mutex>();
  return *slot;
}

// Optional sign, digits with an optional fraction, an optional exponent.
bool is_plain_number(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0) ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == text.size();
}

// Only a text date can lie in the period: a number or an empty cell first is kept.
bool in_period(const SheetRow& row, std::string_view date_from, std::string_view date_to) {
  const auto* date = row.empty() ? nullptr : row.front().get_if<std::string>();
  if (date == nullptr || date->empty()) return false;
  // Plain string comparison follows the calendar because YYYY-MM-DD puts the largest unit first.
  // Both ends are included: for 2024-05-01 to 2024-05-31, "2024-05-31" is in and "2024-06-01" is
  // out.
  return *date >= date_from && *date <= date_to;
}

SheetRow sent_row(const SheetRow& row) {
  SheetRow sent;
  sent.reserve(row.size());
  for (const SheetCell& cell : row) sent.push_back(guarded_cell(cell));
  return sent;
}

}  // namespace

// Prefixes an apostrophe, which makes Sheets store the rest as text: "=SUM(A1)" is sent as
// "'=SUM(A1)", while "-12.5" goes unchanged and can still be read as a number. Cells that are not
// strings are returned as they are.
SheetCell guarded_cell(const SheetCell& cell) {
  const auto* text = cell.get_if<std::string>();
  // A "YYYY-MM-DD" date never begins with one of these characters, so only numbers are let through.
  if (text == nullptr || text->empty() || std::string_view{"=+-@"}.find(text->front()) == std::string_view::npos ||
      is_plain_number(*text)) {
    return cell;
  }
  return SheetCell{"'" + *text};
}

std::expected<std::vector<std::string>, std::string> list_sheet_titles(const SheetsClient& client,
                                                                        std::string_view spreadsheet_id) {
  return get_sheet_titles(client, spreadsheet_id);
}

std::expected<void, std::string> ensure_sheet_tabs(const SheetsClient& client, std::string_view spreadsheet_id,
                                                   const std::vector<std::string>& tab_names) {
  auto titles = list_sheet_titles(client, spreadsheet_id);
  if (!titles) return std::unexpected(titles.error());
  std::vector<std::string> missing;
  for (const std::string& name : tab_names) {
    if (std::ranges::find(*titles, name) == titles->end()) missing.push_back(name);
  }
  // Returns before `add_sheets`, which would otherwise send a request with an empty list.
  if (missing.empty()) return {};
  return add_sheets(client, spreadsheet_id, missing);
}

std::expected<void, std::string> rewrite_sheet_period(const SheetsClient& client, std::string_view spreadsheet_id,
                                                      std::string_view tab_name, const SheetRow& header,
                                                      const std::vector<SheetRow>& rows, std::string_view date_from,
                                                      std::string_view date_to) {
  // Held from the read to the last write. Two overlapping rewrites could otherwise both read the
  // old table, and the later one would erase the rows the earlier one added.
  const std::lock_guard lock{tab_mutex(spreadsheet_id, tab_name)};
  const std::string tab{tab_name};
  console::out_line(fmt::format("📊 Перезапись листа '{}' за период {} — {}", tab_name, date_from, date_to));
  if (auto ensured = ensure_sheet_tabs(client, spreadsheet_id, {tab}); !ensured) return ensured;
  auto read = get_values(client, spreadsheet_id, tab + "!A1:ZZ");
  if (!read) return std::unexpected(read.error());

  std::vector<SheetRow> written{sent_row(header)};
  std::size_t preserved = 0;
  // Starts at 1 because row 0 is the old header, replaced by `header`. Kept rows stay in their
  // order and new ones follow: 5 old rows with 2 in the period, plus 4 new, give 1 + 3 + 4 = 8
  // rows.
  for (std::size_t i = 1; i < read->size(); ++i) {
    if (in_period((*read)[i], date_from, date_to)) continue;
    written.push_back(sent_row((*read)[i]));
    ++preserved;
  }
  console::out_line(
      fmt::format("   '{}': сохранено {} вне интервала + {}", tab_name, text::count_ru(preserved, {"строка", "строки", "строк"}),
                  text::count_ru(rows.size(), {"новая строка", "новые строки", "новых строк"})));
  for (const SheetRow& row : rows) written.push_back(sent_row(row));

  // An update overwrites only the cells it covers, so without the clear a shorter table would
  // leave old rows below it. A failure up to this point returns before any existing row has been
  // rewritten.
  if (auto cleared = clear_values(client, spreadsheet_id, tab + "!A:ZZ"); !cleared) return cleared;
  if (auto updated = update_values(client, spreadsheet_id, tab + "!A1", written); !updated) {
    // The clear went through: put back what the tab held, so rows that lived only there survive.
    if (!read->empty()) {
      std::vector<SheetRow> restored;
      for (const SheetRow& row : *read) restored.push_back(sent_row(row));
      (void)update_values(client, spreadsheet_id, tab + "!A1", restored);
    }
    // The caller gets the error of the failed update whether or not the old rows could be put
    // back.
    return updated;
  }
  console::out_line(fmt::format("   ✅ Лист '{}' обновлён", tab_name));
  return {};
}

}  // namespace quillon::market
