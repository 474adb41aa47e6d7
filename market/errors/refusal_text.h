#pragma once
// A refused answer in the merchant's words: what the value at the failure's path should have been
// ("ожидалось число") or what was wrong with the object there ("поле отсутствует"), beside which
// the reader's own English text stays for whoever reads the log.

#include <string>

#include "core/json/read_error.h"

namespace quillon::market {

std::string refusal_text(const json::ReadError& error);

}  // namespace quillon::market
