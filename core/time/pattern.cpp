/*
 * Expands a few % directives from the fields of civil_time, without strftime. The pattern is read
 * once from left to right, and the text a directive produces is not expanded again.
 */
#include "core/time/pattern.h"

#include <fmt/format.h>

namespace quillon::time {
namespace {

// Appends the field a directive letter names; false for a letter that names none.
bool append_field(std::string& out, char directive, const CivilTime& c) {
  switch (directive) {
    case 'Y': fmt::format_to(std::back_inserter(out), "{:04}", c.year); return true;
    case 'm': fmt::format_to(std::back_inserter(out), "{:02}", c.month); return true;
    case 'd': fmt::format_to(std::back_inserter(out), "{:02}", c.day); return true;
    case 'H': fmt::format_to(std::back_inserter(out), "{:02}", c.hour); return true;
    case 'M': fmt::format_to(std::back_inserter(out), "{:02}", c.minute); return true;
    case 'S': fmt::format_to(std::back_inserter(out), "{:02}", c.second); return true;
    case '%': out += '%'; return true;
    default: return false;
  }
}

}  // namespace

std::string format_pattern(UtcInstant t, std::string_view pattern, std::chrono::seconds offset) {
  const CivilTime c = civil_time(t, offset);
  std::string out;
  out.reserve(pattern.size() + 8);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // append_field writes nothing when it returns false, so the else branch copies the % and the
    // next round copies the letter. A % at the very end is copied too.
    if (pattern[i] == '%' && i + 1 < pattern.size() && append_field(out, pattern[i + 1], c)) {
      // Skips the letter just used, so "%%Y" gives "%Y" and not a year.
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::string format_pattern_local(UtcInstant t, std::string_view pattern) {
  return format_pattern(t, pattern, local_offset_at(t));
}

}  // namespace quillon::time
