/*
 * Words the failures of writing a spreadsheet as one line each, by the same means as the profile
 * errors: display_text visits the variant and the overload for the held type puts its prefix
 * before the stored text.
 */
#include "market/errors/sheets_error.h"

namespace quillon::market {
namespace {

using E = SheetsError;

std::string display(const E::CreateSheet& e) { return "Ошибка при создании таблицы Google Sheets: " + e.text; }
std::string display(const E::WriteData& e) { return "Ошибка при записи данных в таблицу: " + e.text; }
std::string display(const E::Api& e) { return "Ошибка API Google Sheets: " + e.client_error; }
std::string display(const E::Time& e) { return "Ошибка при работе с временем: " + e.parser_error; }
std::string display(const E::Io& e) { return "Ошибка ввода-вывода: " + e.file_error; }
std::string display(const E::ProductIdParse& e) { return "Failed to parse product_id: " + e.text; }
std::string display(const E::ValueParse& e) { return "Failed to parse value: " + e.text; }
std::string display(const E::Other& e) { return "Неизвестная ошибка: " + e.text; }

}  // namespace

// Each alternative needs a display overload returning std::string, since std::visit requires one
// result type for all of them.
std::string display_text(const SheetsError& error) {
  return std::visit([](const auto& alternative) { return display(alternative); }, error.value);
}

}  // namespace quillon::market
