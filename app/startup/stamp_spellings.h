#pragma once
// Versions before the current one stored the marketplace's date-times as received, in any spelling
// RFC 3339 allows ("2024-05-14t21:30:00z", "2024-05-14 21:30:00Z"), which sort and compare apart
// from the stored spelling and which SQLite's date functions do not read. Once per vault, at the
// start after its database is migrated and open, each such stamp of the compliance and reputation
// tables is rewritten in the stored spelling (time::stored_rfc3339_spelling), as a run writes it now.
// Each table is one transaction, so a start that fails keeps the tables it finished and the next
// start goes on; the `_meta` key that marks the vault done is set after the last table. Where a
// unique key holds the stamp and the row's other spelling is stored too, the row stored in the
// stored spelling stays and the older one goes. A vault without such stamps gets the key alone.

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "app/db/database.h"
#include "core/sqlite/error.h"

namespace quillon::app {

// Holds "true" once the vault's stamps are in the stored spelling.
inline constexpr std::string_view stamp_spellings_rewritten_key = "stamp_spellings_rewritten";

struct StampRewrite {
  std::int64_t rewritten = 0;           // stamps now in the stored spelling
  std::int64_t duplicates_removed = 0;  // rows whose record was stored in both spellings, the older removed
};

// What changed; none when the vault was done before.
std::expected<std::optional<StampRewrite>, sqlite::Error> rewrite_stamp_spellings(db::Database& database);

}  // namespace quillon::app
