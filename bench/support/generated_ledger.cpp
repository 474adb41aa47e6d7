/*
 * Fills a cash-flow ledger with reproducible made-up rows. A Generator inserts counterparties,
 * then mapping rules, then transactions through prepared statements inside one transaction, and
 * the first error ends the run. All three steps follow the same LedgerShape, and the last two also
 * draw from one seeded random engine, so the order of draws is part of the result: adding or
 * moving one changes everything generated after it.
 */
#include "bench/support/generated_ledger.h"

#include <array>
#include <random>
#include <string_view>

#include <fmt/format.h>

#include "core/sqlite/transaction.h"
#include "core/time/calendar_day.h"

namespace quillon::bench {
namespace {

// The seeded articles of each type (ids on a new vault).
constexpr std::array<std::int64_t, 2> income_articles = {6, 7};
constexpr std::array<std::int64_t, 9> expense_articles = {8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr std::array<std::int64_t, 3> tax_articles = {17, 18, 19};
constexpr std::array<std::int64_t, 3> transfer_articles = {20, 21, 22};

// Each text has one placeholder, filled with the transaction's number, so descriptions differ from
// row to row.
constexpr std::array<std::string_view, 8> purposes = {
    "Оплата по счёту №{} за комплектующие, в т.ч. НДС 20%",
    "Выплата WB по отчёту реализации №{}",
    "Аренда склада за период, договор {}",
    "Оплата рекламной кампании {}",
    "Доставка груза до склада Коледино, накладная {}",
    "Заработная плата за месяц, ведомость {}",
    "УСН авансовый платёж, квартал {}",
    "Перевод собственных средств {}",
};
constexpr std::array<std::string_view, 4> company_forms = {"ООО", "ИП", "АО", "ООО ТД"};

class Generator {
 public:
  // Keeps only a reference, so the shape must outlive the generator.
  explicit Generator(const LedgerShape& shape) : shape_(shape) {}

  std::expected<void, sqlite::Error> fill(sqlite::Connection& connection) {
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    if (!transaction) return std::unexpected(transaction.error());
    // Counterparties come first because transactions refer to them by id, as numbers from 1 to the
    // count.
    if (auto added = add_counterparties(connection); !added) return added;
    if (auto added = add_mapping_rules(connection); !added) return added;
    if (auto added = add_transactions(connection); !added) return added;
    return transaction->commit();
  }

 private:
  std::expected<void, sqlite::Error> add_counterparties(sqlite::Connection& connection) {
    auto insert = connection.prepare("INSERT INTO dds_counterparties (name, inn, cp_type) VALUES (?1, ?2, ?3)");
    if (!insert) return std::unexpected(insert.error());
    for (std::size_t i = 1; i <= shape_.counterparties; ++i) {
      const std::string name = fmt::format("{} «Поставщик {}»", company_forms[i % company_forms.size()], i);
      // Gives ten digits: counterparty 1 gets 7700007919. As 7919 shares no factor with
      // 100,000,000, numbers do not repeat below that many counterparties. The mapping rules
      // rebuild the value with the same formula, so both must change together.
      const std::string inn = fmt::format("77{:08}", i * 7919 % 100'000'000);
      if (auto bound = insert->bind({name, inn, i % 5 == 0 ? "customer" : "supplier"}); !bound) {
        return std::unexpected(bound.error());
      }
      if (auto ran = insert->run(); !ran) return std::unexpected(ran.error());
    }
    return {};
  }

  // Rules on a counterparty's name, its tax number or a payment's purpose, each to an article of
  // the kind the journal books such payments under.
  std::expected<void, sqlite::Error> add_mapping_rules(sqlite::Connection& connection) {
    auto insert = connection.prepare(
        "INSERT INTO dds_mapping_rules (match_field, match_value, category_id, priority) VALUES (?1, ?2, ?3, ?4)");
    if (!insert) return std::unexpected(insert.error());
    constexpr std::array<std::string_view, 4> purpose_words = {"комплектующие", "Аренда", "рекламной", "Заработная"};
    constexpr std::array<std::int64_t, 4> purpose_articles = {9, 14, 10, 13};
    for (std::size_t i = 0; i < shape_.mapping_rules; ++i) {
      // Steps through the counterparties by sevens and wraps: with 500 of them, rule 100 gives 700
      // % 500 + 1 = 201. The max avoids a remainder by zero when there are none.
      const std::size_t counterparty = 1 + i * 7 % std::max<std::size_t>(shape_.counterparties, 1);
      std::string field;
      std::string value;
      // Drawn for every rule, even where the purpose case replaces it, so each rule uses up one
      // draw.
      std::int64_t category = choose(expense_articles);
      switch (i % 3) {
        case 0:
          field = "counterparty_name_contains";
          // The closing quote ends the number, so the rule for 1 does not also match 10 or 100.
          value = fmt::format("Поставщик {}»", counterparty);
          break;
        case 1:
          field = "counterparty_inn";
          value = fmt::format("77{:08}", counterparty * 7919 % 100'000'000);
          break;
        default:
          field = "description_contains";
          // Dividing by 3 advances the word once per round of the three rule kinds: rules 2, 5, 8
          // and 11 take words 0 to 3, and rule 14 starts over. The article comes from the same
          // index.
          value = purpose_words[i / 3 % purpose_words.size()];
          category = purpose_articles[i / 3 % purpose_articles.size()];
      }
      if (auto bound = insert->bind({field, value, category, static_cast<std::int64_t>(i % 5)}); !bound) {
        return std::unexpected(bound.error());
      }
      if (auto ran = insert->run(); !ran) return std::unexpected(ran.error());
    }
    return {};
  }

  std::expected<void, sqlite::Error> add_transactions(sqlite::Connection& connection) {
    auto insert = connection.prepare(
        "INSERT INTO dds_transactions (date, direction, amount, account_id, to_account_id, category_id, "
        "counterparty_id, description, payment_status, expected_date) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    if (!insert) return std::unexpected(insert.error());
    const time::CalendarDay first = time::parse_day(shape_.first_day).value_or(time::CalendarDay{});
    for (std::size_t i = 0; i < shape_.transactions; ++i) {
      // Spreads the rows evenly in date order: of 100,000 rows over 730 days, row 50,000 falls 365
      // days after the first. Multiplying before dividing keeps the fraction from being lost.
      const auto day = first + std::chrono::days{static_cast<int>(i * shape_.days / shape_.transactions)};
      // One draw decides between transfer and tax: with the default shares, below 0.10 is a
      // transfer and from there to 0.13 a tax. Only the remaining rows draw again, 45% of them
      // becoming income.
      const double kind = share();
      const bool transfer = kind < shape_.transfer_share;
      const bool tax = !transfer && kind < shape_.transfer_share + shape_.tax_share;
      const bool income = !transfer && !tax && share() < 0.45;
      const char* direction = transfer ? "transfer" : tax ? "tax" : income ? "income" : "expense";
      const std::int64_t account = pick(shape_.accounts);
      std::optional<std::int64_t> to_account;
      // The next account, wrapping at the end: 3 goes to 4, and 10 of 10 goes to 1. With two or
      // more accounts it always differs from the source.
      if (transfer) to_account = account % shape_.accounts + 1;
      const std::int64_t category = transfer ? choose(transfer_articles)
                                    : tax    ? choose(tax_articles)
                                    : income ? choose(income_articles)
                                             : choose(expense_articles);
      std::optional<std::int64_t> counterparty;
      // Transfers have no counterparty, and about a tenth of the other rows go without one.
      if (!transfer && share() < 0.9) counterparty = pick(static_cast<std::int64_t>(shape_.counterparties));
      // Drawn in hundredths, giving 0.01 to 100,000.00.
      const double amount = static_cast<double>(pick(10'000'000)) / 100.0;
      const std::string description =
          fmt::format(fmt::runtime(purposes[static_cast<std::size_t>(pick(purposes.size())) - 1]), i + 1);
      const bool open = share() < shape_.open_share;
      std::optional<std::string> expected;
      // About 70% of open rows expect payment 14 days after their date and are stored as pending;
      // the rest are planned. Paid rows carry no expected date.
      if (open && share() < 0.7) expected = time::format_day(day + std::chrono::days{14});
      const std::string date = time::format_day(day);
      if (auto bound = insert->bind({date, direction, amount, account, to_account, category, counterparty,
                                     description, open ? (expected ? "pending" : "planned") : "paid", expected});
          !bound) {
        return std::unexpected(bound.error());
      }
      if (auto ran = insert->run(); !ran) return std::unexpected(ran.error());
    }
    return {};
  }

  double share() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }
  // 1..count.
  std::int64_t pick(std::int64_t count) { return std::uniform_int_distribution<std::int64_t>(1, count)(random_); }
  template <std::size_t N>
  std::int64_t choose(const std::array<std::int64_t, N>& ids) {
    // pick counts from 1, hence the shift to an array index.
    return ids[static_cast<std::size_t>(pick(N)) - 1];
  }

  const LedgerShape& shape_;
  // The engine's sequence is fixed by the standard, but the distributions are not, so identical
  // data is assured only with the same standard library.
  std::mt19937_64 random_{20240315};
};

}  // namespace

std::expected<void, sqlite::Error> fill_ledger(sqlite::Connection& connection, const LedgerShape& shape) {
  return Generator(shape).fill(connection);
}

// Filling is tried only if the vault has a database. A failure in either step lands in error_,
// which also makes database() return null, so a partly made ledger is not handed out.
GeneratedLedger::GeneratedLedger(const LedgerShape& shape) : vault_("ledger-bench", "", Schema::current_vault) {
  if (!vault_.database()) {
    error_ = vault_.error();
    return;
  }
  auto filled = vault_.database()->with_connection([&](sqlite::Connection& connection) { return fill_ledger(connection, shape); });
  if (!filled) error_ = filled.error().message;
}

}  // namespace quillon::bench
