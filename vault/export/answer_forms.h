#pragma once
// Two written-only forms of the export and import answers: a path as text with U+FFFD in place of
// bytes that are not UTF-8 (where the plain path form would fail the whole answer), and an instant
// in RFC 3339 with its zero offset written "+00:00".

#include "core/json/codec.h"

namespace quillon::vault {

// For a std::filesystem::path member.
const json::Codec& lossy_path_codec();
// For a std::optional<std::filesystem::path> member: none is written null.
const json::Codec& lossy_optional_path_codec();
// For a time::UtcInstant member.
const json::Codec& offset_instant_codec();

}  // namespace quillon::vault
