#pragma once
// A refused answer in the merchant's words: what the value at the failure's path should have been
// ("ожидалось число") or what was wrong with the object there ("поле отсутствует"), beside which
// the reader's own English text stays for whoever reads the log.

#include <string>
#include <string_view>

#include "core/json/each_element.h"
#include "core/json/read_error.h"

namespace quillon::market {

std::string refusal_text(const json::ReadError& error);

// A record left out of its list, in the same words: its noun with its key or, without a key that
// reads, its place in the list from 1, then the field and what was wrong there: "отзыв 7100000123:
// поле productValuation — ожидалось число", "отзыв № 4: ожидался объект".
std::string left_out_text(std::string_view noun, const json::LeftOutElement& element);

}  // namespace quillon::market
