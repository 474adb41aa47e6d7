/*
 * Sorts reviews into four fixed complaint themes by keyword search and ranks the themes by number
 * of reviews. A review first has to qualify by rating, order status or drawbacks; its lower-cased
 * drawbacks and text are then searched for each theme, and one shortened quote serves all the
 * themes it matches. The running clusters stand in the same order as the theme table until the
 * result is taken, which drops the empty ones and sorts the rest.
 */
#include "app/reputation/complaint_themes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "core/json/record.h"
#include "core/text/lower_case.h"
#include "core/text/truncate.h"
#include "core/text/white_space.h"

namespace quillon::reputation {
namespace {

// Holds views only, so the keyword arrays behind it need static storage, as the constants below
// have.
struct ReviewThemeDef {
  std::string_view key;
  std::string_view icon;
  std::string_view label;
  std::span<const std::string_view> keywords;
};

// Keywords are matched as they stand, the trailing blank of "мал " included.
constexpr std::array<std::string_view, 11> size_keywords = {
    "размер", "маломер", "большемер", "не подош", "великоват", "маловат",
    "оверсайз", "в талии", "мал ", "велик", "огромн"};
// Mostly word stems, so that one entry covers many endings: "катышк" finds both "катышки" and
// "катышков".
constexpr std::array<std::string_view, 19> quality_keywords = {
    "брак", "шов", "шв", "криво", "разош", "распоро", "пошив", "выкройк", "горловин", "сломал",
    "разва", "некачеств", "плохое качеств", "дешёв", "дешев", "линяет", "катышк", "не работает", "сломан"};
constexpr std::array<std::string_view, 11> mismatch_keywords = {
    "не как на фото", "не соответств", "не такой", "обман", "состав", "хлопок",
    "хлопка", "синтетик", "по описанию", "цвет", "грязн"};
constexpr std::array<std::string_view, 10> delivery_keywords = {
    "пятн", "помят", "упаковк", "повреж", "запах", "целлофан", "вскрыт", "битый", "разбит", "мятый"};

// The position here is also the index into the clusters and decides ties in the ranking, so
// reordering the rows changes the output.
constexpr std::array<ReviewThemeDef, 4> REVIEW_THEMES = {{
    {"size", "📏", "Размер / посадка", size_keywords},
    {"quality", "🧵", "Качество / пошив / брак", quality_keywords},
    {"mismatch", "🎨", "Не как в описании / фото", mismatch_keywords},
    {"delivery", "📦", "Доставка / состояние", delivery_keywords},
}};

// In normalised form.
constexpr std::array<std::string_view, 15> no_drawbacks_phrases = {
    "—",          "...",         "n/a",          "нет",           "нету",
    "пока нет",   "все хорошо",  "всё хорошо",   "не выявлено",   "минусов нет",
    "отсутствуют", "отсутствует", "не выявленно", "не обнаружено", "минусов не выявлено"};

constexpr std::size_t quote_characters = 120;
constexpr std::size_t quotes_per_theme = 3;

// Absent text is treated like empty text.
std::string normalised(const std::optional<std::string>& text) { return text::trimmed_lower_case(text.value_or("")); }

// The drawbacks when they say something, else the text; on one line and cut to length.
std::string quote_of(const InsightReviewRow& row) {
  const std::optional<std::string>& source = is_empty_cons(row.cons) ? row.text : row.cons;
  if (!source) return {};
  // White space is collapsed before the cut, so line breaks and runs of blanks do not use up the
  // 120 characters.
  return text::truncate_with_ellipsis(text::collapse_white_space(text::trim_white_space(*source)), quote_characters);
}

// Through memmem: the keywords are Cyrillic, so a search that looks for their first byte (the lead
// byte of half the alphabet) and compares from there stops at almost every letter.
bool contains(std::string_view text, std::string_view keyword) {
  return ::memmem(text.data(), text.size(), keyword.data(), keyword.size()) != nullptr;
}

bool matches(const ReviewThemeDef& theme, std::string_view search_text) {
  return std::ranges::any_of(theme.keywords, [&](std::string_view keyword) { return contains(search_text, keyword); });
}

void add_quote(ReviewTheme& cluster, std::string quote) {
  // A full list or an empty quote changes nothing; the review has already been counted by then.
  if (cluster.sample_quotes.size() >= quotes_per_theme || quote.empty()) return;
  // Compares the shortened quotes, so two long reviews with the same beginning give one sample.
  if (std::ranges::find(cluster.sample_quotes, quote) == cluster.sample_quotes.end()) {
    cluster.sample_quotes.push_back(std::move(quote));
  }
}

}  // namespace

const json::RecordTable& ReviewTheme::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"ReviewTheme", {
      field<&ReviewTheme::key>("key"),
      field<&ReviewTheme::label>("label"),
      field<&ReviewTheme::icon>("icon"),
      field<&ReviewTheme::count>("count"),
      field<&ReviewTheme::sample_quotes>("sample_quotes"),
      field<&ReviewTheme::linked_to_returns>("linked_to_returns"),
  }};
  return table;
}

bool is_empty_cons(const std::optional<std::string>& cons) {
  const std::string text = normalised(cons);
  // The size is in bytes: "ок" takes 4 and is on no list, so it counts as a real drawback. Phrases
  // must match whole, so "нет" is empty but "нет, маломерит" is not.
  return text.size() < 3 || std::ranges::find(no_drawbacks_phrases, text) != no_drawbacks_phrases.end();
}

bool is_rejected_or_returned(const std::optional<std::string>& order_status) {
  const std::string status = normalised(order_status);
  return status == "rejected" || status == "returned";
}

// Creates one empty cluster per theme in table order, which add() relies on for its index.
ThemeClusters::ThemeClusters() {
  for (const ReviewThemeDef& theme : REVIEW_THEMES) {
    clusters_.push_back({.key = std::string{theme.key}, .label = std::string{theme.label}, .icon = std::string{theme.icon}});
  }
}

// Five stars with drawbacks "нет" and no return is skipped; five stars with "маломерит" takes part
// and counts under size.
void ThemeClusters::add(const InsightReviewRow& row) {
  const bool returned = is_rejected_or_returned(row.order_status);
  // A review without a rating is not a low one.
  if ((row.rating >= 4 || !is_rated(row.rating)) && !returned && is_empty_cons(row.cons)) return;
  // Drawbacks, blank, text: "мал " also matches drawbacks that end in "мал".
  const std::string search_text = normalised(row.cons) + " " + normalised(row.text);
  // Built at the first matching theme and reused for the others, so a review that matches nothing
  // costs no quote.
  std::optional<std::string> quote;
  for (std::size_t i = 0; i < REVIEW_THEMES.size(); ++i) {
    if (!matches(REVIEW_THEMES[i], search_text)) continue;
    ReviewTheme& cluster = clusters_[i];
    ++cluster.count;
    cluster.linked_to_returns = cluster.linked_to_returns || returned;
    if (!quote) quote = quote_of(row);
    add_quote(cluster, *quote);
  }
}

// Callable only on an rvalue because it empties the object: with clusters erased or moved away,
// the index used by add() would no longer hold.
std::vector<ReviewTheme> ThemeClusters::result() && {
  std::erase_if(clusters_, [](const ReviewTheme& cluster) { return cluster.count == 0; });
  // The stable sort keeps table order among equals: counts of 2, 5, 2 and 0 come out as quality,
  // size, mismatch, without delivery.
  std::ranges::stable_sort(clusters_, std::ranges::greater{}, &ReviewTheme::count);
  return std::move(clusters_);
}

std::vector<ReviewTheme> cluster_review_themes(std::span<const InsightReviewRow> rows) {
  ThemeClusters clusters;
  for (const InsightReviewRow& row : rows) clusters.add(row);
  return std::move(clusters).result();
}

}  // namespace quillon::reputation
