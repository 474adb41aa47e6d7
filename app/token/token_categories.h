#pragma once
// The marketplace's token categories that the runs' data sets need, named as its /ping table names
// them. A route's category is the `x-category` of its published description, and every route of a
// set has the same one: the funnel, stocks, paid storage, acceptance, sizes and compliance reports
// «Аналитика», the advertising statistics and spend «Продвижение», the realization report
// «Финансы», the orders geography «Статистика», the reviews, questions and rating «Вопросы и
// отзывы».

#include <string_view>

namespace quillon::app {

struct TokenCategory {
  std::string_view name;
  std::string_view missing_line;  // "Токен не даёт доступа к категории «…»: … не загружается. …"
};

// The category of a set as the runs name it (token_texts.h), or null for one that asks no route of its
// own (the orders rewritten from the finance report, the profit and loss).
const TokenCategory* category_of_set(std::string_view set);

}  // namespace quillon::app
