#pragma once
// Request paths against patterns of the published API descriptions, where "{name}" stands for one
// path segment ("/api/v1/paid_storage/tasks/{task_id}/status").

#include <string_view>

namespace quillon::text {

// "{name}" in `pattern` matches any one non-empty segment; other segments must be equal, and both
// must have as many segments.
bool path_matches(std::string_view pattern, std::string_view path);

}  // namespace quillon::text
