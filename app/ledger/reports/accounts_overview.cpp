/*
 * Builds the account cards: for each account its paid flows per period, a running balance and the
 * balance at the end of the range. Four reads supply it: the accounts, the period labels, the
 * flows by account and period, and the balances before the first day. Each account's flows are
 * laid onto the full list of periods and then summed forward from its opening balance. The labels
 * and the flows must come from the same period expression, because a flow whose label is not in
 * the list is dropped. The first read that fails ends the build with its error.
 */
#include "app/ledger/reports/accounts_overview.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/ledger/reports/period_grouping.h"
#include "core/json/record.h"
#include "core/sqlite/record_row.h"

namespace quillon::ledger {
namespace {

using namespace json::fields;
using sqlite::Connection;
using sqlite::Error;

// One row of accounts_sql; card_of passes its six members on to the card.
struct AccountRow {
  std::int64_t id = 0;
  std::string name;
  std::string acc_type;
  std::optional<std::string> account_num;
  std::optional<std::string> bank_bic;
  bool is_active = true;

  static const json::RecordTable& json_table() {
    using Row = AccountRow;
    static const json::RecordTable table{"AccountRow", {
        field<&Row::id>("id"),
        field<&Row::name>("name"),
        field<&Row::acc_type>("acc_type"),
        field<&Row::account_num>("account_num", optional),
        field<&Row::bank_bic>("bank_bic", optional),
        field<&Row::is_active>("is_active"),
    }};
    return table;
  }
};

// The paid flows out of one account (and booked on it) in one period.
struct AccountFlow {
  std::int64_t account_id = 0;
  std::string period;
  double inc = 0.0;
  double exp = 0.0;
  double tr_out = 0.0;

  static const json::RecordTable& json_table() {
    using Row = AccountFlow;
    // The keys repeat the names and order of the SELECT list in read_flows, so the two change
    // together.
    static const json::RecordTable table{"AccountFlow", {
        field<&Row::account_id>("account_id"),
        field<&Row::period>("period"),
        field<&Row::inc>("inc"),
        field<&Row::exp>("exp"),
        field<&Row::tr_out>("tr_out"),
    }};
    return table;
  }
};

// The receiving side of transfers, which AccountFlow cannot hold because it is grouped by the
// account the money leaves. A transfer of 100 from account 1 to account 2 is tr_out 100 for 1 and
// tr_in 100 for 2.
struct TransferIn {
  std::int64_t to_account_id = 0;
  std::string period;
  double tr_in = 0.0;

  static const json::RecordTable& json_table() {
    using Row = TransferIn;
    static const json::RecordTable table{"TransferIn", {
        field<&Row::to_account_id>("to_account_id"),
        field<&Row::period>("period"),
        field<&Row::tr_in>("tr_in"),
    }};
    return table;
  }
};

// There is no condition on is_active, so inactive accounts get a card and count in the totals. The
// order here is the order of the cards.
constexpr std::string_view accounts_sql =
    "SELECT id, name, acc_type, account_num, bank_bic, is_active FROM dds_accounts ORDER BY sort_order, name";

// What the paid rows dated strictly before ?1 move, summed by the pair of their accounts: on
// `account_id` (income plus, expense and transfer minus) and, a transfer, on `to_account_id`. The
// pairs are few and their sums come from the covering index idx_dds_tx_paid_flows, in its order, so
// that the whole journal's opening balances cost one walk of that index and no sort.
constexpr std::string_view paid_before_sql =
    "SELECT account_id, total(CASE WHEN direction = 'income' THEN amount "
    "WHEN direction IN ('expense', 'transfer') THEN -amount ELSE 0 END), "
    "to_account_id, total(CASE WHEN direction = 'transfer' THEN amount ELSE 0 END) "
    "FROM dds_transactions WHERE payment_status = 'paid' AND date < ?1 GROUP BY account_id, to_account_id";

// The opening balances of the accounts that have paid rows before a day; the others open at 0.
// What the rows move out of and into accounts are summed apart and added at the end, as two sums.
class BalancesBefore {
 public:
  // Steps through the grouped rows and adds each to the two maps; the end of the rows is the one
  // successful way out of the loop.
  static std::expected<BalancesBefore, Error> read(Connection& connection, std::string_view day) {
    auto statement = connection.prepare(paid_before_sql);
    if (!statement) return std::unexpected(std::move(statement.error()));
    if (auto bound = statement->bind({day}); !bound) return std::unexpected(std::move(bound.error()));
    BalancesBefore balances;
    for (;;) {
      auto stepped = statement->step();
      if (!stepped) return std::unexpected(std::move(stepped.error()));
      if (!*stepped) return balances;
      if (auto added = balances.add(statement->row()); !added) return std::unexpected(std::move(added.error()));
    }
  }

  // With 250 booked on an account and 100 received by transfer, the result is 350.
  double of(std::int64_t account_id) const { return sum_of(booked_, account_id) + sum_of(received_, account_id); }

 private:
  using Sums = std::map<std::int64_t, double>;

  // Takes one grouped row apart into its leaving and its receiving side. A transfer of 100 from 1
  // to 2 arrives as (1, -100, 2, 100), which lowers booked_[1] and raises received_[2] by 100.
  std::expected<void, Error> add(const sqlite::Row& row) {
    // Each id column is followed by its sum, so 0 stands for columns 0 and 1, and 2 for columns 2
    // and 3. Reordering the SELECT list of paid_before_sql would break this.
    for (const auto& [id_column, sums] : {std::pair{0, &booked_}, std::pair{2, &received_}}) {
      auto id = row.get<std::optional<std::int64_t>>(id_column);
      if (!id) return std::unexpected(std::move(id.error()));
      auto amount = row.get<double>(id_column + 1);
      if (!amount) return std::unexpected(std::move(amount.error()));
      // A null id has no account to credit and is passed over. The sum is added, not assigned,
      // because one account occurs in several pairs, such as (1, null) and (1, 2).
      if (*id) (*sums)[**id] += *amount;
    }
    return {};
  }

  // Uses find rather than operator[], which would insert an entry and cannot be called on a const
  // map.
  static double sum_of(const Sums& sums, std::int64_t account_id) {
    const auto found = sums.find(account_id);
    return found == sums.end() ? 0.0 : found->second;
  }

  Sums booked_;
  Sums received_;
};

// The flows of one report by account id.
struct Flows {
  std::map<std::int64_t, std::vector<AccountFlow>> out;
  std::map<std::int64_t, std::vector<TransferIn>> in;
};

// Reads the flows dated from `from` to `to`, both days included. The opening balances stop
// strictly before `from`, so no row is counted in both. `period_expr` becomes part of the SQL
// text, as a bound parameter can stand only for a value, so it must be an SQL expression.
std::expected<Flows, Error> read_flows(Connection& connection, std::string_view period_expr, std::string_view from,
                                       std::string_view to) {
  auto out = connection.query_rows(
      fmt::format("SELECT account_id, {} AS period, SUM(CASE WHEN direction='income' THEN amount ELSE 0 END) AS inc, "
                  "SUM(CASE WHEN direction='expense' THEN amount ELSE 0 END) AS exp, "
                  "SUM(CASE WHEN direction='transfer' THEN amount ELSE 0 END) AS tr_out FROM dds_transactions "
                  "WHERE date >= ?1 AND date <= ?2 AND payment_status = 'paid' AND account_id IS NOT NULL "
                  "GROUP BY account_id, period",
                  period_expr),
      {from, to}, sqlite::read_record<AccountFlow>);
  if (!out) return std::unexpected(std::move(out.error()));
  // A second query is needed because a transfer belongs to two accounts, and one GROUP BY would
  // place it under only one of them.
  auto in = connection.query_rows(
      fmt::format("SELECT to_account_id, {} AS period, SUM(amount) AS tr_in FROM dds_transactions "
                  "WHERE date >= ?1 AND date <= ?2 AND payment_status = 'paid' AND to_account_id IS NOT NULL "
                  "AND direction = 'transfer' GROUP BY to_account_id, period",
                  period_expr),
      {from, to}, sqlite::read_record<TransferIn>);
  if (!in) return std::unexpected(std::move(in.error()));
  Flows flows;
  for (auto& row : *out) flows.out[row.account_id].push_back(std::move(row));
  for (auto& row : *in) flows.in[row.to_account_id].push_back(std::move(row));
  return flows;
}

// The period entries of one account, with zeros where it had no flow; rows of unknown periods are
// skipped.
std::vector<DdsAccountPeriodRow> breakdown_of(std::int64_t account_id, const std::vector<std::string>& periods,
                                              const std::map<std::string, std::size_t>& position, const Flows& flows) {
  std::vector<DdsAccountPeriodRow> entries;
  // Sets `bucket`, the first member, and leaves the amounts at 0. The entries stand in the order
  // of `periods`, which lets a position found by label index them.
  for (const auto& period : periods) entries.push_back({period});
  if (auto found = flows.out.find(account_id); found != flows.out.end()) {
    for (const auto& row : found->second) {
      auto at = position.find(row.period);
      if (at == position.end()) continue;
      entries[at->second].income += row.inc;
      entries[at->second].expense += row.exp;
      entries[at->second].transfer_out += row.tr_out;
    }
  }
  if (auto found = flows.in.find(account_id); found != flows.in.end()) {
    for (const auto& row : found->second) {
      auto at = position.find(row.period);
      if (at != position.end()) entries[at->second].transfer_in += row.tr_in;
    }
  }
  return entries;
}

// Carries the balance through the entries, which must therefore run from the oldest period to the
// newest. From an opening 1000, nets of 200 and -50 give ending balances of 1200 and 1150, a card
// balance of 1150 and the sparkline 200, -50.
DdsAccountCard card_of(AccountRow account, std::vector<DdsAccountPeriodRow> entries, double opening) {
  // The values are matched to the members of DdsAccountCard by position. Swapping two neighbours
  // of the same type, such as the name and the type, would still compile.
  DdsAccountCard card{account.id, std::move(account.name), std::move(account.acc_type), std::move(account.account_num),
                      std::move(account.bank_bic), account.is_active};
  double balance = opening;
  for (auto& entry : entries) {
    const double net = entry.income - entry.expense + entry.transfer_in - entry.transfer_out;
    balance += net;
    entry.ending_balance = balance;
    card.income_period += entry.income;
    card.expense_period += entry.expense;
    card.transfer_in_period += entry.transfer_in;
    card.transfer_out_period += entry.transfer_out;
    card.sparkline.push_back(net);
  }
  // Without any period the loop does not run, and this is the opening balance.
  card.balance = balance;
  card.monthly_breakdown = std::move(entries);
  return card;
}

// Without accounts the result still lists the periods, with no cards and totals of 0.
std::expected<DdsAccountsOverview, Error> build_overview(Connection& connection, std::string_view from,
                                                         std::string_view to, std::string_view period_expr) {
  auto accounts = connection.query_rows(accounts_sql, {}, sqlite::read_record<AccountRow>);
  if (!accounts) return std::unexpected(std::move(accounts.error()));
  auto periods = paid_periods(connection, period_expr, from, to);
  if (!periods) return std::unexpected(std::move(periods.error()));
  auto flows = read_flows(connection, period_expr, from, to);
  if (!flows) return std::unexpected(std::move(flows.error()));
  auto balance_before = BalancesBefore::read(connection, from);
  if (!balance_before) return std::unexpected(std::move(balance_before.error()));

  const auto position = period_positions(*periods);
  DdsAccountsOverview overview;
  for (AccountRow& account : *accounts) {
    const double opening = balance_before->of(account.id);
    auto entries = breakdown_of(account.id, *periods, position, *flows);
    // The account's strings are moved into the card here, so from this point its type has to be
    // read from the card.
    DdsAccountCard card = card_of(std::move(account), std::move(entries), opening);
    (card.acc_type == "fund" ? overview.total_balance_funds : overview.total_balance_operating) += card.balance;
    // Moves the card away, so its balance must have been added to a total before.
    overview.accounts.push_back(std::move(card));
  }
  overview.total_balance = overview.total_balance_operating + overview.total_balance_funds;
  // Moved only after the loop, because breakdown_of reads the labels for every account.
  overview.periods = std::move(*periods);
  return overview;
}

}  // namespace

std::expected<DdsAccountsOverview, sqlite::Error> get_dds_accounts_overview(db::Database& database,
                                                                            std::string_view from,
                                                                            std::string_view to,
                                                                            std::string_view group_by) {
  // The grouping is turned into an SQL expression once, and that one expression reaches both the
  // period list and the flow queries.
  return database.with_connection([&](Connection& connection) {
    return build_overview(connection, from, to, dds_period_expr(group_by));
  });
}

}  // namespace quillon::ledger
