/*
 * Turns ledger expenses into proposed recurring outflows, and maps the stored cadence and class
 * texts to their types and back. Both public `add` overloads reduce a row to a borrowed `Payment`;
 * the private one files it in a group under a normalised key text. `candidates` then hands each
 * group to `candidate_of`, which judges the gaps between dates, takes medians of the amounts and
 * scores a confidence. Rows have to be added before `candidates` is called, as it looks just at
 * what the groups hold at that moment.
 */
#include "app/cash_bridge/recurring.h"

#include <algorithm>
#include <cmath>

#include "app/cash_bridge/forecast.h"
#include "app/cash_bridge/money.h"
#include "core/json/record.h"
#include "core/text/lower_case.h"
#include "core/text/white_space.h"

namespace quillon::cash_bridge {

const json::RecordTable& WeeklyCadence::json_table() {
  // The last argument is the same text `read_cadence` compares with, so the two have to change
  // together.
  static const json::RecordTable table{"WeeklyCadence", {}, "weekly"};
  return table;
}

const json::RecordTable& MonthlySpreadCadence::json_table() {
  using namespace json::fields;
  // "monthly_spread" has no branch of its own in `read_cadence`; it arrives there through the
  // final fallback, like an unknown text.
  static const json::RecordTable table{
      "MonthlySpreadCadence", {field<&MonthlySpreadCadence::weeks_per_month>("weeks_per_month")}, "monthly_spread"};
  return table;
}

const json::RecordTable& MonthlyOnDayCadence::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{
      "MonthlyOnDayCadence", {field<&MonthlyOnDayCadence::day_of_month>("day_of_month")}, "monthly_on_day"};
  return table;
}

const json::RecordTable& RecurringCandidate::json_table() {
  using namespace json::fields;
  using Row = RecurringCandidate;
  static const json::RecordTable table{"RecurringCandidate", {
      field<&Row::label>("label"),
      field<&Row::counterparty>("counterparty", optional),
      field<&Row::category>("category", optional),
      field<&Row::amount_kopecks>("amount_kopecks"),
      field<&Row::cadence>("cadence"),
      field<&Row::expense_class>("expense_class"),
      field<&Row::confidence>("confidence"),
      field<&Row::occurrences>("occurrences"),
  }};
  return table;
}

RecurringCadence read_cadence(std::string_view cadence, std::optional<std::int64_t> day_of_month,
                              std::optional<double> weeks_per_month) {
  if (cadence == "weekly") return WeeklyCadence{};
  if (cadence == "monthly_on_day") {
    // Clamped while still 64 bits wide: narrowing first would turn 300 into 44, a plausible but
    // wrong day, where this gives 28. Day 28 exists in every month.
    return MonthlyOnDayCadence{static_cast<std::uint8_t>(std::clamp<std::int64_t>(day_of_month.value_or(1), 1, 28))};
  }
  // The fallback repeats the default of `weeks_per_month` in the struct, about 52 weeks over 12
  // months.
  return MonthlySpreadCadence{weeks_per_month.value_or(4.33)};
}

ExpenseClass read_expense_class(std::string_view text) {
  if (text == "fixed") return ExpenseClass::fixed;
  if (text == "discretionary") return ExpenseClass::discretionary;
  return ExpenseClass::floating_mandatory;
}

// The argument only selects the overload. The array is static, so the returned span stays valid
// after the call.
std::span<const std::string_view> enum_names(ExpenseClass) {
  static constexpr std::string_view names[] = {"fixed", "floating_mandatory", "discretionary"};
  return names;
}

std::string_view expense_class_text(ExpenseClass expense_class) {
  // The enumerator's value is the index, so `names` must keep the order of `ExpenseClass`; a value
  // outside the enumeration would index past the array.
  return enum_names(expense_class)[static_cast<std::size_t>(expense_class)];
}

namespace {

// `name` without the white space at its ends; none when nothing else is left.
std::optional<std::string_view> trimmed_name(std::string_view name) {
  const std::string_view trimmed = text::trim_white_space(name);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

// Serves both the owning `RecurringSourceRow` and the borrowing `Payment`. The result is a view
// into the row's texts, so it must not outlive them.
template <class Row>
std::string_view key_text(const Row& row) {
  if (row.category) return *row.category;
  if (row.counterparty) return *row.counterparty;
  return row.description;
}

// Lower-cased, each run of white space one blank, none at the ends.
std::string grouping_key(std::string_view text) {
  return std::string(text::trim_white_space(text::collapse_white_space(text::lower_case(text))));
}

// The middle value, or the two middle ones added and halved with the remainder dropped.
std::int64_t median(std::vector<std::int64_t> values) {
  std::ranges::sort(values);
  const std::size_t n = values.size();
  if (n % 2 == 1) return values[n / 2];
  // The sum is formed in 128 bits because two large 64-bit amounts could overflow. For {7, 8} the
  // answer is 7.
  return static_cast<std::int64_t>((static_cast<__int128>(values[n / 2 - 1]) + values[n / 2]) / 2);
}

// Looks for keywords anywhere in the key text followed by a blank and the category. The blank is
// there even without a category, so a description that is just "зп" becomes "зп " and matches the
// keyword with the trailing blank. When a category is set, counterparty and description play no
// part.
ExpenseClass guess_expense_class(const RecurringSourceRow& first) {
  const std::string text = text::lower_case(std::string(key_text(first)) + " " + first.category.value_or(""));
  const auto contains_any = [&](std::initializer_list<std::string_view> keywords) {
    return std::ranges::any_of(keywords, [&](std::string_view keyword) { return text.find(keyword) != std::string::npos; });
  };
  // Tested before the discretionary words, so a text holding keywords of both kinds counts as
  // fixed.
  if (contains_any({"зарплат", " зп", "зп ", "налог", "кредит", "взнос", "аренд", "лизинг"})) return ExpenseClass::fixed;
  if (contains_any({"изъят", "вывод", "дивиденд", "себе", "собственник", "подотчёт", "подотчет"})) {
    return ExpenseClass::discretionary;
  }
  return ExpenseClass::floating_mandatory;
}

// One minus the coefficient of variation (standard deviation over mean), held within 0..1; `mean`
// is handed back as well. Gaps 6 and 8 have mean 7 and deviation 1, giving 1 - 1/7, about 0.86;
// equal gaps give 1. `gaps` must not be empty, since its size is a divisor.
double regularity_of(const std::vector<std::int64_t>& gaps, double& mean) {
  double sum = 0;
  for (const auto gap : gaps) sum += static_cast<double>(gap);
  mean = sum / static_cast<double>(gaps.size());
  double squares = 0;
  for (const auto gap : gaps) squares += (static_cast<double>(gap) - mean) * (static_cast<double>(gap) - mean);
  const double cv = std::sqrt(squares / static_cast<double>(gaps.size())) / mean;
  return std::max(1.0 - std::min(cv, 1.0), 0.0);
}

// `dates` come sorted in place.
std::optional<RecurringCandidate> candidate_of(std::vector<time::CalendarDay>& dates,
                                               const std::vector<std::int64_t>& amounts_kopecks,
                                               const RecurringSourceRow& first) {
  const std::size_t n = dates.size();
  if (n < 3) return std::nullopt;
  // From here on dates and amounts no longer pair up by index. That is harmless because the
  // amounts are used only through their median.
  std::ranges::sort(dates);
  std::vector<std::int64_t> gaps;
  for (std::size_t i = 1; i < n; ++i) {
    const auto gap = (dates[i] - dates[i - 1]).count();
    // Several payments on one day give a gap of 0, which would drag the median down. They still
    // count in `n`, and so in the confidence and the occurrences.
    if (gap > 0) gaps.push_back(gap);
  }
  // Three payments on only two different days pass the count above but leave one gap, which shows
  // no rhythm yet.
  if (gaps.size() < 2) return std::nullopt;
  const std::int64_t median_gap = median(gaps);
  RecurringCandidate candidate;
  // The windows are in days and leave room for weekends and uneven months. A median outside both,
  // such as 14 for fortnightly payments, yields no candidate.
  if (median_gap >= 5 && median_gap <= 9) {
    candidate.cadence = WeeklyCadence{};
  } else if (median_gap >= 24 && median_gap <= 38) {
    std::vector<std::int64_t> days;
    for (const auto date : dates) days.push_back(static_cast<unsigned>(std::chrono::year_month_day{date}.day()));
    // The typical day is the median day of the month: payments on the 30th, 31st and 30th give 30,
    // clamped to 28.
    candidate.cadence = MonthlyOnDayCadence{static_cast<std::uint8_t>(std::clamp<std::int64_t>(median(days), 1, 28))};
  } else {
    return std::nullopt;
  }
  std::vector<std::int64_t> amounts;
  // The absolute value of INT64_MIN does not fit in 64 bits, so it is replaced by the largest
  // value that does.
  for (const auto amount : amounts_kopecks) amounts.push_back(amount == INT64_MIN ? INT64_MAX : std::abs(amount));
  candidate.amount_kopecks = median(amounts);
  double mean = 0;
  const double regularity = regularity_of(gaps, mean);
  const double count = static_cast<double>(n);
  // The count adds less than 0.3 and regularity up to 0.7. Three evenly spaced payments score 0.15
  // + 0.7 = 0.85, twelve score 0.24 + 0.7 = 0.94; the cap of 0.99 matters only from about 87
  // payments on.
  double confidence = 0.3 * count / (count + 3);
  if (mean > 0) confidence += 0.7 * regularity;
  candidate.confidence = std::clamp(confidence, 0.0, 0.99);
  // The label keeps the spelling of the earliest row, not the lower-cased grouping key.
  candidate.label = key_text(first);
  candidate.counterparty = first.counterparty;
  candidate.category = first.category;
  candidate.expense_class = std::string(expense_class_text(guess_expense_class(first)));
  candidate.occurrences = n;
  return candidate;
}

}  // namespace

// A row as added, its texts borrowed.
struct RecurringDetector::Payment {
  std::string_view description;
  std::optional<std::string_view> counterparty;
  std::optional<std::string_view> category;
  std::int64_t amount_kopecks = 0;
  time::CalendarDay date;
};

void RecurringDetector::add(const RecurringLedgerRow& row) {
  if (row.direction != "expense") return;  // income never recurs as an outflow
  const auto date = parse_date_prefix(row.date);
  if (!date) return;
  // The direction has already decided that this is an expense, so the amount's own sign is
  // overridden: 1500 and -1500 roubles both become -150000 kopecks. Blank names become none here,
  // which lets `key_text` fall through to the next text.
  add(Payment{row.description, trimmed_name(row.counterparty), trimmed_name(row.category),
              kopecks_from_rub(-std::fabs(row.amount)), *date});
}

void RecurringDetector::add(const RecurringSourceRow& row) {
  add(Payment{row.description, row.counterparty, row.category, row.amount_kopecks, row.date});
}

void RecurringDetector::add(const Payment& payment) {
  if (payment.amount_kopecks >= 0) return;
  const std::string_view text = key_text(payment);
  auto found = group_of_text_.find(text);
  // Only a raw text not seen before pays for the grouping key. "Rent" and "rent " get separate
  // entries that point to one group; the pointers stay valid because inserting into a std::map
  // does not move its elements.
  if (found == group_of_text_.end()) found = group_of_text_.emplace(text, &groups_[grouping_key(text)]).first;
  Group& group = *found->second;
  // The strict comparison keeps the row added first among equal dates. The emptiness test is
  // needed because `first` holds no real date yet.
  if (group.dates.empty() || payment.date < group.first.date) {
    const auto owned = [](std::optional<std::string_view> name) -> std::optional<std::string> {
      if (!name) return std::nullopt;
      return std::string(*name);
    };
    // The payment's texts are views that may end with this call, so the group keeps copies.
    group.first = {std::string(payment.description), owned(payment.counterparty), owned(payment.category),
                   payment.amount_kopecks, payment.date};
  }
  group.dates.push_back(payment.date);
  group.amounts_kopecks.push_back(payment.amount_kopecks);
}

std::vector<RecurringCandidate> RecurringDetector::candidates() {
  std::vector<RecurringCandidate> candidates;
  for (auto& [key, group] : groups_) {
    if (auto candidate = candidate_of(group.dates, group.amounts_kopecks, group.first)) {
      candidates.push_back(std::move(*candidate));
    }
  }
  // A plain sort could reorder candidates of equal confidence and lose the key order that walking
  // `groups_` gave them.
  std::ranges::stable_sort(candidates, std::ranges::greater{}, &RecurringCandidate::confidence);
  return candidates;
}

std::vector<RecurringCandidate> detect_recurring_outflows(std::span<const RecurringSourceRow> rows) {
  RecurringDetector detector;
  for (const auto& row : rows) detector.add(row);
  return detector.candidates();
}

}  // namespace quillon::cash_bridge
