/*
 * Compares a pattern and a path segment by segment, cutting both in step and stopping at the first
 * difference. Nothing is decoded or normalised, so a trailing slash counts as one more, empty
 * segment.
 */
#include "core/text/path_pattern.h"

namespace quillon::text {
namespace {

bool segment_matches(std::string_view pattern, std::string_view segment) {
  if (pattern.size() >= 2 && pattern.front() == '{' && pattern.back() == '}') return !segment.empty();
  return pattern == segment;
}

// Cuts the segment before the next '/' off `text`; false when nothing is left.
bool next_segment(std::string_view& text, bool& done, std::string_view& segment) {
  // The flag tells a final empty segment from the end: "a/" gives "a", then "", then false.
  if (done) return false;
  const auto slash = text.find('/');
  segment = text.substr(0, slash);
  if (slash == std::string_view::npos) {
    done = true;
  } else {
    text.remove_prefix(slash + 1);
  }
  return true;
}

}  // namespace

bool path_matches(std::string_view pattern, std::string_view path) {
  bool pattern_done = false;
  bool path_done = false;
  std::string_view wanted;
  std::string_view given;
  while (true) {
    const bool has_wanted = next_segment(pattern, pattern_done, wanted);
    const bool has_given = next_segment(path, path_done, given);
    // One side ran out first, so the segment counts differ.
    if (has_wanted != has_given) return false;
    if (!has_wanted) return true;
    if (!segment_matches(wanted, given)) return false;
  }
}

}  // namespace quillon::text
