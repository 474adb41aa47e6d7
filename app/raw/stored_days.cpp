#include "app/raw/stored_days.h"

#include <cstddef>
#include <string_view>

#include <fmt/format.h>

#include "core/text/truncate.h"
#include "core/text/utf8.h"

namespace quillon::raw {
namespace {

constexpr std::size_t day_length = 10;

// No text that starts with a day's ten characters reaches this byte after them, and every later
// text is past it: a valid UTF-8 text holds no 0xFF.
constexpr std::string_view past_every_continuation = "\xFF";

}  // namespace

// The seller's column is compared with its index switched off (`+`), so that the seek runs on the
// day column's index, which gives the texts in order; `< x''` stops at the texts, before any blob.
std::string next_stored_text_sql(const DayColumn& days) {
  return fmt::format("SELECT {0} FROM {1} WHERE +seller_id = ?1 AND {0} > ?2 AND {0} < x'' ORDER BY {0} LIMIT 1",
                     days.column, days.table);
}

std::expected<void, sqlite::Error> visit_stored_days(sqlite::Connection& connection, const DayColumn& days,
                                                     std::int64_t seller_id,
                                                     const std::function<void(const std::string&)>& visit) {
  auto statement = connection.prepare(next_stored_text_sql(days));
  if (!statement) return std::unexpected(std::move(statement.error()));
  // Texts greater than the empty one: every text but it.
  std::string after;
  std::string last_day;
  for (;;) {
    if (auto bound = statement->bind({seller_id, after}); !bound) return bound;
    auto stepped = statement->step();
    if (!stepped) return std::unexpected(std::move(stepped.error()));
    if (!*stepped) return {};
    // Taken as stored: a text that is no valid UTF-8 is passed over like any other.
    const std::string_view text = statement->row().column_bytes(0);
    if (text::char_count(text) < day_length) {
      // A shorter text is no day; the texts it begins may still be.
      after = text;
      continue;
    }
    std::string day = text::truncate_chars(text, day_length);
    if (day == last_day) {
      // Such a text may hold the byte past its day: it brings no new day.
      after = text;
      continue;
    }
    visit(day);
    after = day + std::string(past_every_continuation);
    last_day = std::move(day);
  }
}

}  // namespace quillon::raw
