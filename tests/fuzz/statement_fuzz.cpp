// The randomized statement test. LLVMFuzzerTestOneInput takes one input of bytes, as a libFuzzer
// target does: it decodes it, runs the four parsers twice (the answers must agree), checks every row
// and error text, hashes every row and runs the four detectors. The seeded driver in main() feeds it
// every statement fixture as it is, statements with very long cells, then mutated fixtures and
// random bytes; QUILLON_FUZZ_SEED and QUILLON_FUZZ_ITERATIONS set the
// seed and the count. A failed check prints the seed and writes the input out as a regression file.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ledger/bank_parsers/bank_parser.h"
#include "app/ledger/bank_parsers/statement_text.h"
#include "app/ledger/import/import_hash.h"

namespace {

using quillon::ledger::BankStatementRow;
using quillon::ledger::StatementRows;

std::string current_input;
std::uint64_t current_seed = 0;

[[noreturn]] void fail(std::string_view what) {
  const std::string path = "statement_fuzz_failure.bin";
  std::ofstream(path, std::ios::binary) << current_input;
  std::fprintf(stderr, "statement_fuzz: %.*s (seed %llu); the input is in %s\n", static_cast<int>(what.size()),
               what.data(), static_cast<unsigned long long>(current_seed), path.c_str());
  std::abort();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Takes a run of at least `at_least` digits off the front of `text`.
bool starts_with_digits(std::string_view& text, std::size_t at_least) {
  std::size_t count = 0;
  while (count < text.size() && is_digit(text[count])) ++count;
  if (count < at_least) return false;
  text.remove_prefix(count);
  return true;
}

// Takes `prefix` off the front of `text`.
bool consume(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// "Строка N: <what> '<cell>'" with the cell on one line and cut short.
bool is_line_error(std::string_view error) {
  constexpr std::size_t longest_quote = 40 * 4 + std::string_view("…").size();
  if (!consume(error, "Строка ") || !starts_with_digits(error, 1) || !consume(error, ": ")) return false;
  if (!consume(error, "неверная дата '") && !consume(error, "неизвестное направление '") &&
      !consume(error, "не удалось разобрать сумму '")) {
    return false;
  }
  return error.ends_with('\'') && error.size() - 1 <= longest_quote && !error.contains('\n');
}

bool is_header_width_error(std::string_view error) {
  return consume(error, "Неверный формат файла: заголовок содержит ") && starts_with_digits(error, 1) &&
         (error == " колонку, ожидалось минимум 7" || error == " колонки, ожидалось минимум 7" ||
          error == " колонок, ожидалось минимум 7");
}

// Plain comparisons, no pattern matcher: an error can be long, and a recursive matcher overflows the
// stack on a few kilobytes.
bool is_known_error(std::string_view error) {
  static constexpr std::string_view fixed[] = {
      "Пустой файл", "Не найдена колонка с датой", "Не найдена колонка \"Сумма по дебету\"",
      "Не найдена колонка \"Сумма по кредиту\"", "Не найдены колонки с суммами", "Не найдена колонка с суммой"};
  return std::ranges::find(fixed, error) != std::end(fixed) || is_header_width_error(error) || is_line_error(error);
}

// "-?[0-9]{4,}-[0-9]{2}-[0-9]{2}"
bool is_day_text(std::string_view text) {
  consume(text, "-");
  if (!starts_with_digits(text, 4) || !consume(text, "-") || text.size() != 5 || text[2] != '-') return false;
  return is_digit(text[0]) && is_digit(text[1]) && is_digit(text[3]) && is_digit(text[4]);
}

bool is_hash_text(std::string_view text) {
  return text.size() == 64 && std::ranges::all_of(text, [](char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); });
}

void check_rows(const quillon::ledger::BankParser& parser, const StatementRows& rows) {
  if (!rows) {
    if (!is_known_error(rows.error())) fail("unknown error text: " + rows.error());
    return;
  }
  const bool signed_amounts = parser.bank_id() == "tochka";
  for (const BankStatementRow& row : *rows) {
    if (!is_day_text(row.date)) fail("bad date " + row.date);
    if (row.direction != "income" && row.direction != "expense") fail("bad direction " + row.direction);
    if (!std::isfinite(row.amount) || (!signed_amounts && row.amount <= 0)) fail("bad amount");
    if (!is_hash_text(quillon::ledger::bank_row_import_hash(row))) fail("bad hash");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text =
      quillon::ledger::decode_statement_text(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const quillon::ledger::BankParser* parser : quillon::ledger::bank_parsers()) {
    const StatementRows first = parser->parse_statement(text);
    check_rows(*parser, first);
    if (parser->parse_statement(text) != first) fail("two parses differ");
    (void)parser->detect_statement(text);
  }
  return 0;
}

#ifndef QUILLON_LIBFUZZER
namespace {

std::vector<std::string> read_fixtures() {
  std::vector<std::string> fixtures;
  for (const auto& entry : std::filesystem::directory_iterator(QUILLON_STATEMENT_FIXTURES)) {
    if (entry.path().extension() != ".csv" && entry.path().extension() != ".txt") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    fixtures.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  return fixtures;
}

std::uint64_t setting(const char* name, std::uint64_t fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::strtoull(value, nullptr, 10) : fallback;
}

constexpr std::size_t max_input = 64 * 1024;

// Lines whose quoted cell (a date, a direction, an amount) holds 8 000 characters: the messages
// must stay short.
std::vector<std::string> long_cell_inputs() {
  const std::string cell(8000, '7');
  return {"Дата операции;Сумма операции\n" + cell + ";100\n",
          "Дата;Приход;Расход\n" + cell + ";1;\n",
          "Дата;Дебет;Кредит\n" + cell + ";1;\n",
          "h0;h1;h2;h3;h4;h5;h6\n" + cell + ";;;;;Зачисление;1\n",
          "h0;h1;h2;h3;h4;h5;h6\n01.01.2024;;;;;" + cell + ";1\n",
          "h0;h1;h2;h3;h4;h5;h6\n01.01.2024;;;;;Зачисление;" + cell + "\n"};
}

void run_one(std::string input) {
  current_input = std::move(input);
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(current_input.data()), current_input.size());
}

class Mutator {
 public:
  explicit Mutator(std::uint64_t seed) : random_(seed) {}

  std::string next(const std::vector<std::string>& fixtures) {
    if (below(10) == 0) return random_bytes(below(max_input));
    std::string input = fixtures[below(fixtures.size())];
    const std::size_t steps = 1 + below(8);
    for (std::size_t i = 0; i < steps && input.size() < max_input; ++i) mutate(input);
    if (input.size() > max_input) input.resize(max_input);
    return input;
  }

 private:
  std::size_t below(std::size_t bound) { return bound == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_); }

  std::string random_bytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(below(256));
    return bytes;
  }

  void mutate(std::string& input) {
    static const std::vector<std::string> pieces{";", "\"", "\n", "\r", ".", ",", "e9999", "0", "9", "-", " "};
    const std::size_t at = below(input.size() + 1);
    switch (below(6)) {
      case 0:
        if (!input.empty()) input[below(input.size())] ^= static_cast<char>(1 << below(8));
        break;
      case 1: input.insert(at, pieces[below(pieces.size())]); break;
      case 2: input.insert(at, 1, static_cast<char>(0x80 + below(0x80))); break;
      case 3: input.resize(at); break;  // cut
      case 4: {  // a line doubled
        const std::size_t begin = input.rfind('\n', at == 0 ? 0 : at - 1);
        const std::size_t start = begin == std::string::npos ? 0 : begin + 1;
        const std::size_t end = input.find('\n', start);
        const std::string line = input.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
        input.insert(start, line);
        break;
      }
      default: input.insert(at, random_bytes(1 + below(16))); break;
    }
  }

  std::mt19937_64 random_;
};

}  // namespace

int main() {
  current_seed = setting("QUILLON_FUZZ_SEED", 20261215);
  const std::uint64_t iterations = setting("QUILLON_FUZZ_ITERATIONS", 5000);
  const std::vector<std::string> fixtures = read_fixtures();
  if (fixtures.empty()) {
    std::fprintf(stderr, "statement_fuzz: no fixtures in %s\n", QUILLON_STATEMENT_FIXTURES);
    return 1;
  }
  for (const std::string& fixture : fixtures) run_one(fixture);
  for (std::string& input : long_cell_inputs()) run_one(std::move(input));
  Mutator mutator(current_seed);
  for (std::uint64_t i = 0; i < iterations; ++i) run_one(mutator.next(fixtures));
  std::printf("statement_fuzz: %llu inputs, seed %llu, no failure\n", static_cast<unsigned long long>(iterations),
              static_cast<unsigned long long>(current_seed));
  return 0;
}
#endif
