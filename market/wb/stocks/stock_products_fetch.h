#pragma once
// The stocks report by product (POST <analytics host>/api/v2/stocks-report/products/products): one
// page, and every page of a period 150 products at a time with a 1-second pause after each full page.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/record_list.h"
#include "market/errors/marketplace_error.h"
#include "market/records/stocks/stocks_products.h"
#include "market/wb/marketplace_operation.h"
#include "market/wb/wildberries_adapter.h"

namespace quillon::market {

inline constexpr std::int32_t stock_products_page_size = 150;

// The page's products in answer order, a product that does not read left out and noted. Only
// status 200 is decoded; another 2xx status is ApiContract "Ошибка HTTP <status>: <body>".
std::expected<json::RecordList<StockProductData>, MarketplaceError> fetch_stock_products_page(
    const WildberriesAdapter& adapter, std::string_view token, std::string_view start, std::string_view end,
    std::string_view stock_type, std::int32_t limit, std::int32_t offset);

// The control line that a page prints on its first product's figures as the marketplace sent them,
// to spot keys gone missing from the answer ("?" for nmID, "MISSING" for a figure); none when the
// answer has no first product with "metrics".
std::optional<std::string> first_product_sample_line(std::string_view answer_text);

// Every page until a short one (its products read and left out counted together). A failed first
// page is the result; a failed later page ends the paging with a warning line and the products
// gathered so far, as a success.
std::expected<json::RecordList<StockProductData>, MarketplaceError> fetch_stock_products_all(
    const WildberriesAdapter& adapter, std::string_view token, std::string_view start, std::string_view end,
    std::string_view stock_type);

// fetch_stock_products_all, unstarted.
MarketplaceOperation<json::RecordList<StockProductData>> fetch_stock_products_all_entry(const WildberriesAdapter& adapter,
                                                                                   std::string token, std::string start,
                                                                                   std::string end,
                                                                                   std::string stock_type);

}  // namespace quillon::market
