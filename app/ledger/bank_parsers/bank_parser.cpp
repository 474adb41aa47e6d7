/*
 * Holds the one instance of each bank's parser and finds it by the name the user gives. The list
 * of parsers and the name table both point to these same objects, so a returned pointer stays
 * valid while the program runs and must not be deleted.
 */
#include "app/ledger/bank_parsers/bank_parser.h"

#include <array>
#include <utility>

#include "app/ledger/bank_parsers/alfa.h"
#include "app/ledger/bank_parsers/sber.h"
#include "app/ledger/bank_parsers/statement_text.h"
#include "app/ledger/bank_parsers/tinkoff.h"
#include "app/ledger/bank_parsers/tochka.h"
#include "core/text/lower_case.h"

namespace quillon::ledger {
namespace {

const TochkaParser tochka;
const SberParser sber;
const AlfaParser alfa;
const TinkoffParser tinkoff;

constexpr std::array<const BankParser*, 4> parsers{&tochka, &sber, &alfa, &tinkoff};

// Names must be entered here in lower case, since the input is lowered before an exact comparison;
// a capital letter would make an entry unreachable.
const std::array<std::pair<std::string_view, const BankParser*>, 10> accepted_names{{
    {"tochka", &tochka},
    {"точка", &tochka},
    {"sber", &sber},
    {"сбер", &sber},
    {"alfa", &alfa},
    {"альфа", &alfa},
    {"tinkoff", &tinkoff},
    {"tbank", &tinkoff},
    {"т-банк", &tinkoff},
    {"тинькофф", &tinkoff},
}};

}  // namespace

const BankParser* find_bank_parser(std::string_view bank_name) {
  const std::string lowered = text::lower_case(bank_name);
  for (const auto& [name, parser] : accepted_names) {
    if (name == lowered) return parser;
  }
  return nullptr;
}

std::span<const BankParser* const> bank_parsers() { return parsers; }

std::string lowered_header_line(std::string_view text) {
  const auto header = statement_header_line(text);
  // An empty string contains none of the detectors' titles, so a text without lines is rejected
  // without a special case.
  return header ? text::lower_case(*header) : std::string();
}

}  // namespace quillon::ledger
