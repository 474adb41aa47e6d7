-- A year of a seller with 1,000 products in `normalized_metrics`, as the synchronisations and the
-- profit-and-loss materialisation write it: the 365 days that end yesterday (local time), every
-- product-day the stock report's three keys, six products of ten their two plan keys, a quarter of
-- the product-days the profit and loss's 30 keys, and the account's five rows a day; some products
-- start later in the year and a product-day is missing here and there. About 4.2 million rows,
-- written in the order a vault fills (day by day) and the same on every run but for the dates.
-- Run on a vault's database (the native benchmarks, or sqlite3 on a stopped vault for the
-- interface's), inside a transaction of the caller's.
WITH RECURSIVE
  days(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM days WHERE i < 364),
  products(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM products WHERE id < 1000),
  keys(n, metric, unit, source, kind) AS (VALUES
    (1, 'заказы_шт', 'шт', 'api', 'count'),
    (2, 'заказы_руб', 'руб', 'api', 'money'),
    (3, 'оборачиваемость_дн', 'дн', 'api', 'days'),
    (4, 'План заказов', 'шт', 'manual', 'plan'),
    (5, 'отклонение_план_факт_pct', '%', 'calc', 'plan_pct'),
    (6, 'выкупы_руб', 'руб', 'fin_report', 'revenue'),
    (7, 'выкупы_шт', 'шт', 'fin_report', 'count'),
    (8, 'к_оплате_руб', 'руб', 'fin_report', 'money'),
    (9, 'возвраты_руб', 'руб', 'fin_report', 'money'),
    (10, 'возвраты_шт', 'шт', 'fin_report', 'count'),
    (11, 'логистика_прямая_руб', 'руб', 'fin_report', 'money'),
    (12, 'логистика_обратная_руб', 'руб', 'fin_report', 'money'),
    (13, 'логистика_общая_руб', 'руб', 'fin_report', 'money'),
    (14, 'возмещение_логистики_руб', 'руб', 'fin_report', 'money'),
    (15, 'комиссия_факт_руб', 'руб', 'fin_report', 'money'),
    (16, 'спп_руб', 'руб', 'fin_report', 'money'),
    (17, 'вознаграждение_вв_руб', 'руб', 'fin_report', 'money'),
    (18, 'ндс_вв_руб', 'руб', 'fin_report', 'money'),
    (19, 'эквайринг_руб', 'руб', 'fin_report', 'money'),
    (20, 'возмещение_пвз_руб', 'руб', 'fin_report', 'money'),
    (21, 'прочие_удержания_руб', 'руб', 'fin_report', 'signed'),
    (22, 'хранение_руб', 'руб', 'fin_report', 'money'),
    (23, 'приёмка_руб', 'руб', 'fin_report', 'money'),
    (24, 'штрафы_руб', 'руб', 'fin_report', 'money'),
    (25, 'компенсации_руб', 'руб', 'fin_report', 'money'),
    (26, 'удержания_руб', 'руб', 'fin_report', 'money'),
    (27, 'себестоимость_товара_руб', 'руб', 'fin_report', 'money'),
    (28, 'налог_руб', 'руб', 'fin_report', 'money'),
    (29, 'затраты_рекламу_руб', 'руб', 'fin_report', 'money'),
    (30, 'валовая_прибыль_руб', 'руб', 'fin_report', 'signed'),
    (31, 'чистая_прибыль_руб', 'руб', 'fin_report', 'signed'),
    (32, 'прибыль_на_единицу_руб', 'руб', 'fin_report', 'signed'),
    (33, 'маржинальность_валовая_(без рекламы)_pct', '%', 'fin_report', 'pct'),
    (34, 'рентабельность_чистая_(чистая, с учетом рекламы)_pct', '%', 'fin_report', 'pct'),
    (35, 'drr_к_заказам_pct', '%', 'fin_report', 'pct')
  ),
  account_keys(n, metric, source) AS (VALUES
    (1, 'затраты_рекламу_факт_руб', 'api_ad_spend'),
    (2, 'хранение_детализация_руб', 'api_storage'),
    (3, 'приёмка_детализация_руб', 'api_acceptance'),
    (4, 'затраты_рекламу_руб', 'fin_report'),
    (5, 'хранение_руб', 'fin_report')
  ),
  -- The product-days that have rows: a tenth of the products starts up to 90 days late, and one
  -- product-day in 97 is missing.
  product_days(i, id, day, has_finance, has_plan) AS (
    SELECT days.i, products.id, date('now', 'localtime', '-1 day', '-' || (364 - days.i) || ' days'),
           (products.id * 7 + days.i * 3) % 4 = 0, products.id % 10 < 6
    FROM days CROSS JOIN products
    WHERE NOT (products.id % 10 = 9 AND days.i < (products.id * 37) % 90) AND (products.id + days.i) % 97 <> 0
  ),
  -- A value per row from a small hash of its day, product and key.
  hashed(day, id, n, metric, unit, source, kind, h) AS (
    SELECT product_days.day, product_days.id, keys.n, keys.metric, keys.unit, keys.source, keys.kind,
           (product_days.id * 7919 + product_days.i * 104729 + keys.n * 1299709) % 100003
    FROM product_days CROSS JOIN keys
    WHERE (keys.n <= 3) OR (keys.n <= 5 AND product_days.has_plan) OR (keys.n >= 6 AND product_days.has_finance)
  )
INSERT INTO normalized_metrics (date, product_id, product_name, metric, value, unit, source)
SELECT day, id, 'Товар ' || id, metric,
       CASE kind
         WHEN 'count' THEN h % 21
         WHEN 'days' THEN 5 + h % 116
         WHEN 'plan' THEN 1 + h % 15
         WHEN 'plan_pct' THEN (h % 4001 - 2000) / 10.0
         WHEN 'revenue' THEN CASE WHEN h % 13 = 0 THEN 0 WHEN h % 29 = 0 THEN -(h % 90000) / 100.0
                                  ELSE (h % 500000) / 100.0 + 0.37 END
         WHEN 'pct' THEN CASE WHEN h % 11 = 0 THEN 0 ELSE (h % 9001 - 3000) / 100.0 END
         WHEN 'signed' THEN (h % 300001 - 100000) / 100.0
         ELSE (h % 200001) / 100.0
       END,
       unit, source
FROM hashed
UNION ALL
SELECT date('now', 'localtime', '-1 day', '-' || (364 - days.i) || ' days'), 0, '', account_keys.metric,
       ((days.i * 104729 + account_keys.n * 1299709) % 5000001) / 100.0, 'руб', account_keys.source
FROM days CROSS JOIN account_keys;
