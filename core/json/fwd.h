#pragma once
// What a record's header needs to declare its field table:
//   struct Foo { ...; static const json::RecordTable& json_table(); };

namespace quillon::json {
class RecordTable;
}  // namespace quillon::json
