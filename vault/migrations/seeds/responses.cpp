/*
 * Holds the starting set of review answers as three constant tables and hands them out as spans.
 * Templates and rules point to a group by its name, so the three tables have to agree on the
 * spelling; the compiler does not check it. The arrays have static storage, so the spans and the
 * texts in them stay valid for the whole run of the program.
 */
#include "vault/migrations/seeds/responses.h"

#include <array>

namespace quillon::vault::seeds {

namespace {

// Renaming a group means changing its name in the templates and the rules too. The array size must
// equal the number of rows: one row too many fails to compile, while one too few leaves an empty
// row at the end without an error.
constexpr std::array<TemplateGroupSeed, 8> template_groups{{
    {"thanks_5_short", "Короткая благодарность за 5★ без текста и фото"},
    {"thanks_with_photo", "Благодарность за 5★ с фото от покупателя"},
    {"thanks_4_5_text", "Благодарность за 4-5★ с развёрнутым текстом"},
    {"size_smaller", "Извинение + рекомендация при 1-3★ если matching_size=smaller"},
    {"size_bigger", "Извинение + рекомендация при 1-3★ если matching_size=bigger"},
    {"returned_apology", "Извинение если order_status=returned"},
    {"neutral_3", "Нейтральный ответ на 3★"},
    {"manual_low", "Заглушка-группа для 1-2★ — рекомендация manual без шаблона"},
}};

// Rows of one group are alternatives for the same situation: `thanks_5_short` has three,
// `manual_low` a single one. Every group above has at least one text here, and a new group needs
// one as well.
constexpr std::array<TemplateSeed, 17> templates{{
    {"thanks_5_short", "Спасибо, {userName}! Рады, что вам понравилось 💚"},
    {"thanks_5_short", "{userName}, благодарим за высокую оценку!"},
    {"thanks_5_short", "Приятно слышать! Спасибо за покупку 💜"},
    {"thanks_with_photo",
     "{userName}, спасибо за подробный отзыв с фото! Очень приятно видеть наши товары в реальной жизни."},
    {"thanks_with_photo", "Огромное спасибо за фото, {userName}! Рады, что {productName} вам подходит."},
    {"thanks_4_5_text", "{userName}, спасибо за подробный отзыв! Учтём ваши замечания."},
    {"thanks_4_5_text", "Благодарим за оценку, {userName}! Рады, что выбрали бренд {brandName}."},
    {"thanks_4_5_text", "Спасибо, {userName}! Ваш отзыв очень ценен для нас."},
    {"size_smaller",
     "{userName}, спасибо за обратную связь! Рекомендуем выбирать размер на 1 больше — {productName} действительно "
     "маломерит."},
    {"size_smaller", "Извините за неудобство, {userName}! Уточнили в карточке, что размер {productName} маломерит."},
    {"size_bigger", "{userName}, благодарим за отзыв! Размер действительно большемерит — рекомендуем брать на 1 меньше."},
    {"size_bigger", "Извините, {userName}! Уточним размерную сетку для {productName}."},
    {"returned_apology",
     "{userName}, очень жаль, что {productName} не подошёл. Если расскажете подробнее — постараемся улучшить."},
    {"returned_apology", "Извините за неудовлетворительный опыт, {userName}. Спасибо, что попробовали {brandName}."},
    {"neutral_3", "Спасибо за честный отзыв, {userName}! Учтём ваши замечания."},
    {"neutral_3", "{userName}, благодарим за обратную связь. Постараемся быть лучше."},
    {"manual_low", "{userName}, благодарим за отзыв. Наш менеджер свяжется с вами."},
}};

// Links to the seller's own marketplace page, "buy from us", messenger links and the names of
// competing marketplaces: reviews that advertise get a complaint instead of an answer.
constexpr std::string_view competitor_link_pattern =
    R"((?i)(wildberries\.ru/seller=|купи у нас|t\.me/|telegram\.me/|ozon\.ru|яндекс\.маркет))";

// Converts to an empty optional of either kind, so number and text conditions can share one word.
constexpr auto none = std::nullopt;

// The columns are positional: lowest and highest rating, text, photo, size, order status, pattern,
// action, group. Both rating bounds count, so 3, 3 means exactly three stars; for text and photo 0
// means without and 1 means with. Conditions overlap: a 3★ review with size `smaller` fits the
// fifth rule and the eighth, so moving a row changes its priority against the others. Each
// `suggest` rule names a group, while `complain` and `manual` name none.
constexpr std::array<RuleSeed, 9> rules{{
    {"Спам-ссылка/реклама конкурента", none, none, 1, none, none, none, competitor_link_pattern, "complain", none},
    {"5★ без текста и фото — короткая благодарность", 5, 5, 0, 0, none, none, none, "suggest", "thanks_5_short"},
    {"5★ с фото — благодарность с упоминанием фото", 5, 5, none, 1, none, none, none, "suggest",
     "thanks_with_photo"},
    {"4-5★ с текстом — развёрнутая благодарность", 4, 5, 1, none, none, none, none, "suggest", "thanks_4_5_text"},
    {"1-3★ + matching_size=smaller — извинение + рекомендация", 1, 3, none, none, "smaller", none, none, "suggest",
     "size_smaller"},
    {"1-3★ + matching_size=bigger — извинение + рекомендация", 1, 3, none, none, "bigger", none, none, "suggest",
     "size_bigger"},
    {"order_status=returned — извинение", none, none, none, none, none, "returned", none, "suggest",
     "returned_apology"},
    {"Ровно 3★ — нейтральный ответ", 3, 3, none, none, none, none, none, "suggest", "neutral_3"},
    {"1-2★ — отвечать вручную", 1, 2, none, none, none, none, none, "manual", none},
}};

}  // namespace

std::span<const TemplateGroupSeed> template_group_seeds() { return template_groups; }
std::span<const TemplateSeed> template_seeds() { return templates; }
std::span<const RuleSeed> rule_seeds() { return rules; }

}  // namespace quillon::vault::seeds
