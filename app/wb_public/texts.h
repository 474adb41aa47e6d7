/*
 * Supplies the wording for card requests, run progress, warnings, errors and regional advice as
 * compile-time views over string literals, which need no allocation and stay valid for the whole
 * program. Two kinds sit side by side: formats filled by position, and plain prefixes ending in a
 * colon and a space, which leave room for a detail after them. The number and order of
 * placeholders therefore bind every place that fills them. fmt rejects a format with too few
 * arguments but ignores spare ones, so removing a placeholder loses its value without an error.
 */
#pragma once
// Every fixed text of the warehouse-speed feature and its regional reports, in one place. Texts
// with "{}" are fmt formats.

#include <string_view>

namespace quillon::wb_public::texts {

// The card service.
inline constexpr std::string_view card_user_agent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/130.0.0.0";
// The destination fills the first placeholder and the nm the second. fmt inserts both without URL
// escaping, so they must already be fit for a query string. The text starts at the path, so the
// host has to be put before it.
inline constexpr std::string_view card_query_format =
    "/cards/v4/detail?appType=1&curr=rub&dest={}&hide_dtype=13&spp=30&ab_testing=false&lang=ru&nm={}";
inline constexpr std::string_view card_client_error = "HTTP client error: {}";
inline constexpr std::string_view card_status_error = "HTTP status {}: {}";
inline constexpr std::string_view card_parse_error = "JSON parse error: {}";

// The refresh run.
inline constexpr std::string_view progress_loading = "Загружаем список товаров и пунктов назначения…";
// Four arguments: with 3 and 40 as the first two, the line starts "Запрос 3/40: ", and the last
// one lands in the parentheses.
inline constexpr std::string_view progress_request = "Запрос {}/{}: {} ({})";
inline constexpr std::string_view progress_persisting = "Очистка старых снапшотов…";
// The third argument stands directly before the seconds sign, so it is a duration in seconds, not
// milliseconds: 35 gives "за 35с".
inline constexpr std::string_view progress_done = "Готово: {}, {} snapshots сохранено за {}с";
inline constexpr std::string_view progress_cancelled = "Отменено пользователем";
inline constexpr std::string_view warning_snapshots_failed = "Не удалось сохранить snapshots для dest={}: {}";
inline constexpr std::string_view warning_skipped_400 = "dest_id={} вернул HTTP 400 (skipped)";
inline constexpr std::string_view warning_request_failed = "dest_id={}: {}";
inline constexpr std::string_view warning_prune_failed = "Не удалось удалить старые refresh'ы (retention): {}";
inline constexpr std::string_view warning_cancelled = "Refresh отменён пользователем";
// Failures come first, then the number they are counted against: 12 and 20 read "12/20".
inline constexpr std::string_view warning_aborted = "Прервано: {}/{} запросов завершились ошибкой";
inline constexpr std::string_view error_too_many_failures = "Слишком много ошибок запросов";
inline constexpr std::string_view error_no_skus =
    "Не найдены SKU селлера для опроса. Подключите WB кабинет и запустите синхронизацию.";
inline constexpr std::string_view error_db = "Ошибка БД: {}";
inline constexpr std::string_view error_http_client = "Ошибка HTTP-клиента: {}";

// The refresh commands.
inline constexpr std::string_view refresh_running =
    "Refresh уже выполняется. Нажмите «Отменить» или дождитесь завершения.";
// A prefix without a placeholder: the detail must be appended, since passing it through fmt would
// drop it.
inline constexpr std::string_view read_skus_failed = "Ошибка чтения SKU: ";
inline constexpr std::string_view database_not_open = "база данных не открыта";
inline constexpr std::string_view seller_has_no_skus =
    "Не найдены товары селлера. Подключите WB кабинет и синхронизируйте данные.";
inline constexpr std::string_view read_catalog_failed = "Ошибка чтения каталога регионов: ";
inline constexpr std::string_view catalog_empty = "Каталог регионов пуст. Проверьте миграцию v11.";
inline constexpr std::string_view read_refreshes_failed = "Ошибка чтения списка refresh'ов: ";

// The report.
inline constexpr std::string_view read_refresh_row_failed = "Ошибка чтения refresh row: ";
inline constexpr std::string_view read_latest_refresh_failed = "Ошибка чтения latest refresh: ";
inline constexpr std::string_view read_snapshots_failed = "Ошибка чтения snapshots: ";
inline constexpr std::string_view read_stores_failed = "Ошибка чтения wb_stores_data: ";
inline constexpr std::string_view read_dest_catalog_failed = "Ошибка чтения wb_dest_catalog: ";
inline constexpr std::string_view read_warehouse_geo_failed = "Ошибка чтения wb_warehouse_geo: ";

// The regional advice lines.
inline constexpr std::string_view unknown_district = "Unknown";
inline constexpr std::string_view advice_fast_local = "✅ {}: локальный склад «{}» обслуживает за {}ч.";
// The warehouse comes before its district here, while the medium and slow transfer texts take the
// district first. All are text arguments, so a swap would still format and only read wrongly.
inline constexpr std::string_view advice_fast_transfer =
    "✅ {}: «{}» из ФО «{}» обслуживает за {}ч — быстро, хоть и трансфер.";
inline constexpr std::string_view advice_medium_local =
    "⚠️ {}: лучший склад «{}» локальный, {}ч — норма, но можно ускорить выбором ближнего склада.";
// Order of arguments: region, district shipped from, warehouse, hours.
inline constexpr std::string_view advice_medium_transfer =
    "⚠️ {}: WB шипает из ФО «{}» через «{}» ({}ч). Регион работает, но есть потенциал ускорения если "
    "положишь сток в локальный ФО.";
inline constexpr std::string_view advice_slow_local =
    "🔴 {}: лучший склад «{}» в этом же ФО, но доставка {}ч. Возможно склад далеко от ПВЗ или загружен — "
    "посмотри другие склады в ФО.";
inline constexpr std::string_view advice_slow_transfer =
    "🔴 {}: WB шипает из ФО «{}» через склад «{}» ({}ч). В ФО региона нет твоего стока — это главная "
    "причина медленной доставки. Открой Симулятор «What if» и проверь, окупит ли поставка на локальный "
    "склад экономию на логистике.";
inline constexpr std::string_view advice_no_data = "ℹ️ {}: данных пока нет — снапшоты не дошли до региона.";

// The regional demand and stock reports.
inline constexpr std::string_view read_orders_failed = "Ошибка чтения orders_geo: ";
inline constexpr std::string_view read_sku_names_failed = "Ошибка чтения known_skus: ";
inline constexpr std::string_view read_office_totals_failed = "Ошибка чтения остатков по складам: ";
inline constexpr std::string_view read_district_map_failed = "Ошибка загрузки справочника складов: ";
inline constexpr std::string_view read_sku_stock_failed = "Ошибка чтения остатков по SKU: ";
inline constexpr std::string_view unknown_fo = "Неизвестный ФО: ";
// Takes its value through the placeholder, unlike the prefix above it.
inline constexpr std::string_view bad_period = "Некорректный период: {}";

}  // namespace quillon::wb_public::texts
