/*
 * Holds the fixed wording of the synchronisations as compile-time constants, with no logic of its
 * own. A caller picks a template, turns a count into words with text::count_ru and one of the noun
 * triples, and hands the results to fmt in the order of the placeholders. The placeholders are
 * positional and unnamed, so swapping two arguments of the same type still formats and gives a
 * wrong sentence. Being inline, each constant is one object shared by the whole program, and the
 * views point at string literals, so they stay valid for as long as it runs.
 */
#pragma once
// The texts of the synchronisations, byte for byte as the interface and the merchant know
// them: log lines (the log-line function adds its own prefix in front, so a warning that starts with
// its own "⚠️" shows two; the newer warnings leave it to the function), status lines, replies and
// sync-log messages. "{}" are fmt placeholders. The texts that the token's reading and the features'
// passes share with the runs stand below them, in app/token/token_texts.h and
// app/sync_contract/loss_texts.h; this header brings them in, so that `app::sync_texts::` names them all.

#include <string_view>

#include "app/sync_contract/loss_texts.h"
#include "app/token/token_texts.h"
#include "core/text/plural_ru.h"

namespace quillon::app::sync_texts {

// The nouns that meet a count in the texts below; a "{}" that stands for a count with its noun is
// filled by text::count_ru.
inline constexpr text::RuNoun products{"товар", "товара", "товаров"};
// Used where the sentence puts the counted noun in the genitive. The second and third forms
// coincide, because after «для» it is «для 1 товара» but «для 2 товаров» and «для 5 товаров».
inline constexpr text::RuNoun products_genitive{"товара", "товаров", "товаров"};  // «для 1 товара»
// The forms stand in the order for 1, for 2 to 4 and for 5 and up: 1 артикул, 2 артикула, 5
// артикулов. Russian goes by the last digits, so 21 takes the first form and 11 the third.
inline constexpr text::RuNoun articles{"артикул", "артикула", "артикулов"};
inline constexpr text::RuNoun rows{"строка", "строки", "строк"};
// Taking `rows` in place of this one is easy to miss in a trial run: at 5 both give «строк», but
// at 1 the text would read «Запись 1 строка», and at 2 «Запись 2 строки» in place of «Запись 2
// строк».
inline constexpr text::RuNoun rows_genitive{"строки", "строк", "строк"};  // «Запись 1 строки»
inline constexpr text::RuNoun records{"запись", "записи", "записей"};
inline constexpr text::RuNoun orders{"заказ", "заказа", "заказов"};
inline constexpr text::RuNoun orders_genitive{"заказа", "заказов", "заказов"};
inline constexpr text::RuNoun days{"день", "дня", "дней"};
// The case changes inside the triple: after «по» the first form is dative and the other two are
// the usual counted forms, hence «по 1 дню», «по 2 дня», «по 5 дней». For that reason `days`
// cannot stand in for it, since 31 would give «по 31 день».
inline constexpr text::RuNoun days_dative{"дню", "дня", "дней"};  // «по 31 дню»
inline constexpr text::RuNoun chunks{"чанк", "чанка", "чанков"};
// An adjective used as a noun, to follow a count of chunks already named in the same line: «1
// пустой», «2 пустых». It makes sense only where the word for chunk has come before it.
inline constexpr text::RuNoun empty_chunks{"пустой", "пустых", "пустых"};
inline constexpr text::RuNoun errors{"ошибка", "ошибки", "ошибок"};
inline constexpr text::RuNoun metrics{"метрика", "метрики", "метрик"};
// Each form carries its adjective, because the adjective has to agree with the number too: «1
// нормализованной метрики», «5 нормализованных метрик». A text filled with it must not add the
// adjective again.
inline constexpr text::RuNoun metrics_genitive{"нормализованной метрики", "нормализованных метрик",
                                               "нормализованных метрик"};
inline constexpr text::RuNoun pages{"страница", "страницы", "страниц"};
inline constexpr text::RuNoun supplies{"поставка", "поставки", "поставок"};
inline constexpr text::RuNoun ad_campaigns{"рекламная кампания", "рекламные кампании", "рекламных кампаний"};
inline constexpr text::RuNoun campaigns_genitive{"кампании", "кампаний", "кампаний"};  // «для 1 кампании»
// As with the other genitive triples, the adjective is part of the form, so «для 1 активной
// кампании» and «для 3 активных кампаний» both come out right with «для» left in the template.
inline constexpr text::RuNoun active_campaigns_genitive{"активной кампании", "активных кампаний", "активных кампаний"};

// A warning for rows left out for want of their key: the text, whose last "{}" takes the count
// with `noun`.
struct LeftOutText {
  // Earlier placeholders, if there are some, take what the rows belong to. The analytics text has
  // two, the day and then the count, while the finance text has the count alone, so code that
  // handles both must know how many arguments come first.
  std::string_view text;
  // Kept beside the text because the noun differs from one text to the next: analytics counts
  // rows, stocks count products and geography counts orders.
  text::RuNoun noun;
};


// Checks and start.
inline constexpr std::string_view bad_date_from = "❌ Неверный формат даты начала: {}";
// Takes the rejected value or the reason for it as its one argument, and is kept apart from the
// start date's text so that the user learns which of the two fields to mend.
inline constexpr std::string_view bad_date_to = "❌ Неверный формат даты окончания: {}";
inline constexpr std::string_view from_after_to = "❌ Дата начала не может быть позже даты окончания";
// Stricter than a ban on future dates: by this wording an end date equal to today is refused as
// well, so the latest end date it allows is yesterday.
inline constexpr std::string_view to_not_before_today = "❌ Дата окончания должна быть раньше сегодняшнего дня";
inline constexpr std::string_view running_status = "Синхронизация {} — {}...";
inline constexpr std::string_view sync_log_failed = "Ошибка записи в БД: {}";
inline constexpr std::string_view run_started = "📅 Интервальная синхронизация: {} — {}";
inline constexpr std::string_view reading_context = "Чтение констант, атрибутов и планов из БД...";
// The counts are bare numbers here. With the noun before the colon in the genitive plural, the
// line reads correctly for 0, 1 or 5 and needs no noun triple.
inline constexpr std::string_view context_counts = "Констант: {}, Планов: {}";
// Four dates in a row: the asked range, then the widened one. Nothing but their order tells them
// apart, so a call that swaps the pairs would report the range as narrowed.
inline constexpr std::string_view finance_widened =
    "📅 Финотчёт авто-расширен: {} → {} ⇒ {} → {} (захват прошлой закрытой недели для weekly-корректировок WB)";
inline constexpr std::string_view finance_in_background =
    "💰 Финотчёт {} → {} грузится в ФОНЕ параллельно с рекламой/аналитикой/складом (weekly-блок одним запросом, "
    "1/мин)...";
inline constexpr std::string_view advert_loading = "📢 Загрузка рекламной статистики за весь период {} → {} (batch chunked)...";

// Advertising and the day loop.
inline constexpr std::string_view campaigns_serialize_failed = "⚠️  raw_store: serialize fail wb_campaigns chunk {}-{}: {}";
inline constexpr std::string_view campaigns_put_failed = "⚠️  raw_store::put fail wb_campaigns chunk {}-{}: {}";
// The last placeholder has no word of its own, so its argument must bring the noun along, for
// example «2 чанка сохранено, 0 чанков пропущено, 1 пустой». A plain number there would leave the
// line ending in a figure without meaning.
inline constexpr std::string_view campaigns_raw_summary =
    "📦 raw_store wb_campaigns: {} сохранено, {} пропущено, {}";
inline constexpr std::string_view campaigns_written = "💾 Реклама: {} записано в БД";
inline constexpr std::string_view campaigns_write_failed = "⚠️  Ошибка записи рекламы: {}";
inline constexpr std::string_view day_loop_start = "📊 Per-day цикл: аналитика + остатки × {}";
inline constexpr std::string_view day_loop_cancelled = "⚠️ Отмена пользователем — прерываем per-day цикл";
inline constexpr std::string_view day_start = "📅 Загрузка дня {} / {}: {}";
inline constexpr std::string_view analytics_put_failed = "⚠️  raw_store::put fail wb_analytics {}: {}";
inline constexpr std::string_view stocks_put_failed = "⚠️  raw_store::put fail wb_stocks {}: {}";
inline constexpr std::string_view day_metrics = "   ✅ {} — метрик: {}";
// Filled in the order day, then count, giving for instance «Аналитика за 2024-05-01: 3 строки без
// nm_id пропущено».
inline constexpr LeftOutText analytics_without_key{"Аналитика за {}: {} без nm_id пропущено", rows};
inline constexpr LeftOutText stocks_without_key{"Остатки за {}: {} без nmID пропущено", products};
inline constexpr std::string_view stocks_write_failed = "⚠️  Ошибка записи остатков за {}: {}";
inline constexpr std::string_view analytics_write_failed = "⚠️  Ошибка записи аналитики за {}: {}";
// «Запись» governs the genitive, so the count goes in with metrics_genitive: «Запись 5
// нормализованных метрик (stocks-report) в SQLite...».
inline constexpr std::string_view writing_metrics = "Запись {} (stocks-report) в SQLite...";
inline constexpr std::string_view metrics_write_failed = "Ошибка записи NormalizedMetrics: {}";
// Console lines of the day fetch.
inline constexpr std::string_view console_funnel_loading = "   📈 Загрузка аналитики за {}...";
inline constexpr std::string_view console_stocks_loading = "   📦 Загрузка остатков за {}...";
inline constexpr std::string_view console_funnel_rows = "      ✅ Аналитика: {}";
inline constexpr std::string_view console_funnel_failed = "      ⚠️  Ошибка загрузки аналитики: {}";
inline constexpr std::string_view console_stocks_rows = "      ✅ Остатки: {}";
inline constexpr std::string_view console_stocks_failed = "      ⚠️  Ошибка загрузки остатков: {}";

// The report chunks: paid storage, paid acceptance, advertising spend.
inline constexpr std::string_view storage_opening = "📦 Загрузка платного хранения ({}, {} по {})...";
inline constexpr std::string_view storage_cancelled = "⚠️ Отмена пользователем — прерываем загрузку хранения";
inline constexpr std::string_view storage_failed = "   ⚠️  Хранение {}-{}: {}";
// Separate from the failure text above so that the log shows whether a chunk was lost while
// loading or while being written. Both take the two chunk dates first and the reason last.
inline constexpr std::string_view storage_write_failed = "   ⚠️  Хранение {}-{}: ошибка записи: {}";
inline constexpr std::string_view storage_chunk = "   📦 Хранение {}-{}: {} → {}";
inline constexpr std::string_view storage_closing = "📦 Хранение: итого {}";
inline constexpr std::string_view acceptance_opening = "📥 Загрузка платной приёмки ({}, {} по {})...";
inline constexpr std::string_view acceptance_cancelled = "⚠️ Отмена пользователем — прерываем загрузку приёмки";
inline constexpr std::string_view acceptance_failed = "   ⚠️  Приёмка {}-{}: {}";
inline constexpr std::string_view acceptance_write_failed = "   ⚠️  Приёмка {}-{}: ошибка записи: {}";
inline constexpr std::string_view acceptance_chunk = "   📥 Приёмка {}-{}: {} → {}";
inline constexpr std::string_view acceptance_closing = "📥 Приёмка: итого {}";
inline constexpr std::string_view spend_opening = "💸 Загрузка фактических рекламных расходов ({}, {})...";
inline constexpr std::string_view spend_cancelled = "⚠️ Отмена пользователем — прерываем загрузку рекламных расходов";
inline constexpr std::string_view spend_failed = "   ⚠️  Расходы {} — {}: {}";
inline constexpr std::string_view spend_write_failed = "   ⚠️  Расходы {} — {}: ошибка записи: {}";
// The {:.0f} slot needs a floating-point argument, since fmt refuses a precision for an integer.
// It shows whole roubles after rounding, so 1234.56 prints as 1235₽, and the sum of the printed
// chunk lines may differ slightly from the printed total.
inline constexpr std::string_view spend_chunk = "   💸 {} — {}: {}, {:.0f}₽";
// The sum comes first here and last in the chunk line, so the arguments of one cannot be reused
// for the other.
inline constexpr std::string_view spend_closing = "💸 Рекламные расходы (факт): итого {:.0f}₽ за {}";

// Finance, orders and profit and loss.
inline constexpr std::string_view finance_waiting = "⏳ Дожидаемся фоновой загрузки финансового отчёта...";
inline constexpr std::string_view finance_download_failed = "⚠️ Финансы (фоновая загрузка): {}";
inline constexpr std::string_view finance_join_failed = "⚠️ Финансы (join): {}";
inline constexpr std::string_view finance_task_cancelled = "task cancelled";
inline constexpr std::string_view finance_received = "💰 Получено {} финансового отчёта ({})";
inline constexpr std::string_view finance_serialize_failed = "⚠️  raw_store: serialize fail for chunk {}-{}: {}";
inline constexpr std::string_view finance_put_failed = "⚠️  raw_store::put fail for chunk {}-{}: {}";
// Shaped like the advertising summary, with the third slot again filled by a count that brings its
// own word, such as «1 пустой».
inline constexpr std::string_view finance_raw_summary =
    "📦 raw_store wb_financial: {} сохранено, {} пропущено, {}";
inline constexpr std::string_view finance_write_failed = "⚠️  Ошибка записи финансового отчёта: {}";
inline constexpr std::string_view finance_written = "💾 Финансовый отчёт: {} записано в БД";
inline constexpr LeftOutText finance_without_key{"Финансовый отчёт: {} без rrd_id пропущено", rows};
inline constexpr std::string_view orders_day_write_failed = "⚠️  Ошибка записи заказов за {}: {}";
inline constexpr std::string_view orders_written = "📦 Заказы: {} за {} записано в БД";
inline constexpr std::string_view geo_loading =
    "🌍 Загрузка географии /api/v1/supplier/orders?dateFrom={}&flag=1 (rate-limit 1/мин)...";
inline constexpr std::string_view geo_unavailable = "⚠️ /orders недоступен: {}. Drill-down по регионам будет пуст.";
// Differs from the line for the first kind of request in the flag value alone. The flag is written
// into the text and not passed in, so the caller has to choose the constant that matches the
// request it sends.
inline constexpr std::string_view geo_loading_changed =
    "🌍 Загрузка географии /api/v1/supplier/orders?dateFrom={}&flag=0 (rate-limit 1/мин)...";
inline constexpr std::string_view geo_raw_saved = "📦 raw_store wb_orders: 1 fetch ({} items)";
// The first slot takes a count with its noun, but the second is followed by the English word in
// the template, so it needs a plain number: a counted noun there would name the items twice.
inline constexpr std::string_view geo_raw_saved_days = "📦 raw_store wb_orders: {} ({} items)";
inline constexpr std::string_view geo_put_failed = "⚠️  raw_store::put fail wb_orders: {}";
inline constexpr std::string_view geo_written = "🌍 orders_geo: записано {} с географией";
inline constexpr std::string_view geo_write_failed = "⚠️ Ошибка записи orders_geo: {}";
inline constexpr LeftOutText geo_without_key{"География заказов: {} без srid пропущено", orders};
inline constexpr std::string_view geo_skipped = "География заказов пропущена: финансовый отчёт не получен";
// A fragment, not a sentence: it starts in lower case and its feminine ending agrees with
// «география», so it reads properly only after that name. The text above is the one that stands
// alone.
inline constexpr std::string_view geo_without_finance = "не запрошена — финансовый отчёт не получен";
inline constexpr std::string_view pnl_running = "📊 Агрегация финансовых отчётов → normalized_metrics ({} → {})...";
inline constexpr std::string_view pnl_done = "📊 Агрегировано {} из финансовых отчётов";
inline constexpr std::string_view pnl_failed = "⚠️  Ошибка агрегации финансовых отчётов: {}";

// The optional passes.
inline constexpr std::string_view compliance_multi_day =
    "⚖️ Compliance sync пропущен — multi-day range. Compliance запускается только при «Синхронизация за вчера» "
    "(single-day) когда toggle «Дозорник» включён.";
// One of three reasons for skipping the pass, each with its own text: a range of several days, the
// toggle switched off, and a cancelled run. Keeping them apart tells the user whether changing the
// settings would help.
inline constexpr std::string_view compliance_off = "⚖️ Compliance sync пропущен (toggle «Дозорник» выключен)";
inline constexpr std::string_view compliance_cancelled = "⚖️ Compliance sync пропущен — синхронизация отменена";
// The duration is fixed in the wording, not measured. If the pass changes its pace or its number
// of requests, this estimate must be changed by hand.
inline constexpr std::string_view compliance_running =
    "⚖️ Загрузка штрафов и удержаний... (это займёт ~5-6 минут из-за rate-limit WB)";
inline constexpr std::string_view reputation_multi_day =
    "📬 Reputation sync пропущен — multi-day range. Reputation запускается только при «Синхронизация за вчера» "
    "(single-day) когда toggle «Вестовик» включён.";
inline constexpr std::string_view reputation_off = "📬 Reputation sync пропущен (toggle «Вестовик» выключен)";
inline constexpr std::string_view reputation_cancelled = "📬 Reputation sync пропущен — синхронизация отменена";
inline constexpr std::string_view reputation_running = "📬 Загрузка отзывов / вопросов / рейтинга...";

// What a run lost (the sets' names and the texts that name a lost set are in the two headers this
// one brings in): the ends of a run that lost something.
inline constexpr std::string_view lost_set_line = "Не загружено: {}";
inline constexpr std::string_view lost_summary = "Загружено не всё: {}";
// Unlike the other two replies, this one continues with variable text, so code that tells the
// outcomes apart must match its beginning, while OK and CANCELLED can be compared whole.
inline constexpr std::string_view reply_partial = "PARTIAL: {}";
// The token's categories that a run found missing: none is a loss, each is named once with its mend
// (app/token/token_categories.h), and the run's message names them all.
inline constexpr std::string_view categories_missing = "Токен без доступа к категориям: {}";
// Applied to each category name before the names are joined, so that the quotes surround single
// names and not the list as a whole.
inline constexpr std::string_view category_quoted = "«{}»";
// Joins the run's message and the sentence on categories, as in «Загружено не всё: … . Токен без
// доступа к категориям: «Поставки»». The full stop comes from here, so a first part that ends with
// its own would show two.
inline constexpr std::string_view message_with_categories = "{}. {}";
// The whole period goes into a single slot, unlike the status lines below with their two dates, so
// the caller has to build the range as one string first.
inline constexpr std::string_view finance_skipped = "Финансовый отчёт за {} не загружен: {}";
inline constexpr std::string_view campaigns_failed = "Рекламная статистика за {} не загружена: {}";
inline constexpr std::string_view funnel_failed = "Ошибка загрузки аналитики за {}: {}";
inline constexpr std::string_view stocks_failed = "Ошибка загрузки остатков за {}: {}";
inline constexpr std::string_view day_metrics_lost = "   {} — метрик: {}, не загружено: {}";
// Carries its sign in the text because it is a status line. The next text says the same without a
// sign, which suits a log line, where the log-line function puts its own prefix in front.
inline constexpr std::string_view partial_status = "⚠️ Интервальная синхронизация завершена частично ({} — {})";
inline constexpr std::string_view partial_finished = "Интервальная синхронизация завершена частично ({} — {})";

// Completion.
inline constexpr std::string_view nothing_fetched = "Нет данных: все запросы к Wildberries завершились ошибкой";
inline constexpr std::string_view cancelled_log_message = "Отменено пользователем";
// A run that the application's own stop ended (its window closed, a shutdown, SIGTERM).
inline constexpr std::string_view stopped_log_message = "Остановлено при закрытии приложения";
// Distinct from the text above: there a stop ended the run, here the application ended while the
// run was still unfinished.
inline constexpr std::string_view cut_short_log_message =
    "Прервано: приложение завершилось, не закончив синхронизацию";
inline constexpr std::string_view cancelled_status = "⚠️ Синхронизация отменена ({} — {})";
inline constexpr std::string_view cancelled_warning = "Синхронизация отменена пользователем ({} — {})";
// Promises that a cancelled run keeps what it had already loaded. Making cancellation discard or
// roll back data would turn this notice false.
inline constexpr std::string_view cancelled_notice = "Частично загруженные данные сохранены ({} — {})";
inline constexpr std::string_view finished_status = "✅ Интервальная синхронизация завершена ({} — {})";
inline constexpr std::string_view finished_success = "Интервальная синхронизация полностью завершена!";
inline constexpr std::string_view finished_notice = "Данные обновлены за период {} — {}";
inline constexpr std::string_view reply_ok = "OK";
inline constexpr std::string_view reply_cancelled = "CANCELLED";

// The full synchronisation: its console lines while it collects (standard output unless named
// "_err"), its log lines, status lines and replies.
inline constexpr std::string_view full_finance_loading = "   💰 Загрузка финансовых отчетов (period={})...";
inline constexpr std::string_view full_finance_rows = "      ✅ Загружено {} финансового отчёта";
// An empty weekly report is not treated as a failure here: the line announces a second attempt
// with the daily one, whose outcome is told by one of the next two texts. The general failure text
// further down is for a load that returned an error.
inline constexpr std::string_view full_weekly_empty = "      ⚠️  weekly пустой, пробуем daily...";
inline constexpr std::string_view full_daily_fallback_rows = "      ✅ Загружено {} (daily fallback)";
inline constexpr std::string_view full_daily_fallback_failed = "      ⚠️  Ошибка daily fallback: {}";
inline constexpr std::string_view full_finance_failed = "      ⚠️  Ошибка загрузки финансовых отчетов: {}";
inline constexpr std::string_view full_funnel_loading = "   📈 Загрузка аналитики...";
inline constexpr std::string_view full_funnel_rows = "      ✅ Загружено данных аналитики: {}";
inline constexpr std::string_view full_stocks_rows = "      ✅ Загружено товаров с остатками: {}";
// «шт» is an abbreviation that does not change with the number, so the slot takes a plain figure
// and no noun triple.
inline constexpr std::string_view full_stock_total = "         • Всего на складе: {} шт";
inline constexpr std::string_view full_stock_deficient = "         • Товаров в дефиците: {}";
inline constexpr std::string_view full_stocks_retry_hint = "          Попробуйте позже или проверьте токен";
inline constexpr std::string_view full_sizes_skipped = "   ⏭️  Пропуск загрузки размеров/складов (режим интервала)";
inline constexpr std::string_view full_sizes_start = "📦 Загрузка остатков по размерам для {}...";
// The 20 seconds are part of the literal, while the retry line below takes its wait as an
// argument. Changing the pause in the code therefore means changing this text too.
inline constexpr std::string_view full_sizes_pause = "   ⏳ Пауза перед запросом данных о товаре {}/{} (20 сек по требованиям WB)...";
inline constexpr std::string_view full_sizes_product = "📦 Загрузка данных со склада для товара {} ({}/{})";
inline constexpr std::string_view full_sizes_loaded = "   ✅ Успешно загружено";
inline constexpr std::string_view full_sizes_429_err = "   ⚠️ 429 для товара {} (попытка {}/{})";
inline constexpr std::string_view full_sizes_wait_err = "   🛑 Ждём {} сек перед повторной попыткой...";
// Closes the series of retry lines for one product. It says that the product is passed over, not
// that the whole load ends, which agrees with the closing line's «{} из {}», where the first
// number may be lower than the second.
inline constexpr std::string_view full_sizes_gave_up_err = "   ❌ Достигнут лимит повторов для товара {} - пропускаем";
inline constexpr std::string_view full_sizes_failed_err = "   ❌ Ошибка для товара {}: {}";
inline constexpr std::string_view full_sizes_done = "✅ Загрузка размеров завершена: {} из {}";
inline constexpr std::string_view full_sizes_products = "✅ Загружены данные по размерам и складам для {}";
inline constexpr std::string_view full_campaigns_loading = "📢 Загрузка рекламных кампаний...";
inline constexpr std::string_view full_campaigns_failed_err = " ⚠️ Ошибка загрузки списка рекламных кампаний: {}";
inline constexpr std::string_view full_campaigns_count = "   ✅ Загружено {} (всего)";
inline constexpr std::string_view full_no_active_campaigns = " ℹ️ Нет активных кампаний для загрузки статистики.";
inline constexpr std::string_view full_stats_loading = "📊 Загрузка статистики для {}...";
inline constexpr std::string_view full_stats_loaded = " ✅ Загружена статистика для {}";
inline constexpr std::string_view full_stats_failed_err = " ⚠️ Ошибка загрузки статистики кампаний: {}";

inline constexpr std::string_view full_started = "🚀 Начало синхронизации...";
inline constexpr std::string_view full_running_status = "Синхронизация выполняется...";
inline constexpr std::string_view full_adapter = "Инициализация адаптера Wildberries...";
inline constexpr std::string_view full_loading_with_sizes = "Загрузка данных из Wildberries (с размерами)...";
inline constexpr std::string_view full_loading_without_sizes =
    "Загрузка данных из Wildberries (без размеров — ускоренный режим)...";
inline constexpr std::string_view full_be_patient = "Это может занять несколько минут, подождите...";
inline constexpr std::string_view full_loaded = "Данные из Wildberries загружены успешно";
inline constexpr std::string_view full_reading_context = "Чтение констант и атрибутов из БД...";
inline constexpr std::string_view full_constants_failed = "Ошибка чтения констант: {}";
inline constexpr std::string_view full_attributes_failed = "Ошибка чтения атрибутов: {}";
inline constexpr std::string_view full_plans_failed = "Ошибка чтения планов: {}";
inline constexpr std::string_view full_computing_metrics = "Расчёт нормализованных метрик...";
inline constexpr std::string_view full_metrics_computed = "Рассчитано {}";
inline constexpr std::string_view full_writing = "Запись данных в SQLite...";
// Holds no words at all, so both the table's label and the count with its noun must come from the
// caller.
inline constexpr std::string_view full_table_written = "{}: {}";
inline constexpr std::string_view full_table_write_failed = "Ошибка записи {}: {}";
// Has the wording of the text above plus a warning sign in front, so the two take the same
// arguments, the table and then the reason, but look different in the log.
inline constexpr std::string_view full_write_dropped = "⚠️  Ошибка записи {}: {}";
// Needs the genitive form of the row count, «Запись 1 строки финансового отчёта», whereas the
// loading line above, with «Загружено», takes the plain `rows`.
inline constexpr std::string_view full_finance_writing = "💰 Запись {} финансового отчёта";
// The two counts need different cases: the orders follow «Запись» in the genitive, while the days
// after «за» have the same forms as in `days`, so 1 and 2 give «Запись 1 заказа за 2 дня».
inline constexpr std::string_view full_orders_written = "📦 Запись {} за {}";
inline constexpr std::string_view full_storage_loading = "📦 Загрузка платного хранения...";
// Has one slot, for the reason, where the interval run's text has three. fmt ignores surplus
// arguments, so passing the two dates and the reason here would print the first date and silently
// lose the reason.
inline constexpr std::string_view full_storage_failed = "⚠️  Хранение: {}";
inline constexpr std::string_view full_storage_rows = "📦 Хранение: {}";
inline constexpr std::string_view full_acceptance_loading = "📥 Загрузка платной приёмки...";
inline constexpr std::string_view full_acceptance_failed = "⚠️  Приёмка: {}";
inline constexpr std::string_view full_acceptance_rows = "📥 Приёмка: {}";
inline constexpr std::string_view full_spend_loading = "💸 Загрузка фактических рекламных расходов...";
inline constexpr std::string_view full_spend_failed = "⚠️  Рекламные расходы: {}";
// The count of rows comes first and the sum second, and the sum must be a floating-point value, as
// in the interval run's lines.
inline constexpr std::string_view full_spend_rows = "💸 Рекламные расходы (факт): {}, {:.0f}₽";
inline constexpr std::string_view full_pnl_running = "📊 Агрегация финансовых отчётов...";
inline constexpr std::string_view full_pnl_done = "📊 Агрегировано {}";
inline constexpr std::string_view full_pnl_failed = "⚠️  Ошибка агрегации: {}";
inline constexpr std::string_view full_all_written = "Все данные записаны в SQLite!";
inline constexpr std::string_view full_finished_notice = "Синхронизация полностью завершена";
inline constexpr std::string_view full_cancelled_status = "⚠️ Синхронизация отменена";
inline constexpr std::string_view full_finished_status = "✅ Синхронизация завершена";
// The full run has no chosen dates, so its closing texts take no arguments, and formatting dates
// into them would simply drop the dates.
inline constexpr std::string_view full_partial_status = "⚠️ Синхронизация завершена частично";
inline constexpr std::string_view full_partial_finished = "Синхронизация завершена частично";

}  // namespace quillon::app::sync_texts
