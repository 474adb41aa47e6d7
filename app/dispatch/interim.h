#pragma once
// The answer of a command whose body is not built yet. Each body that lands replaces it for its
// own command; the last one removes this file.

#include <string>
#include <string_view>

namespace quillon::app {

std::string not_implemented(std::string_view command);

}  // namespace quillon::app
