// The FBW supplies stored from the marketplace: downloading them for a depth in days, and the
// details of one supply on demand.
import { createSignal, For, onMount, Show } from "solid-js";
import { get_supplies, sync_supplies, sync_supply_details } from "../../api/commands";
import { errorText } from "../../shared/errorPrefix";
import { countRu } from "../../shared/plural";
import { createStatus, StatusLine } from "./conventions";
import type { Supply } from "./costPrices";
import { boxTypeLabel, DEFAULT_DEPTH_DAYS, depthDays, searchSupplies, statusColours, statusLabel, warehouseOf } from "./supplies";
import styles from "./SettingsPage.module.css";

const moneyFormat = new Intl.NumberFormat("ru-RU");
const day = (text: string | null) => (text ? text.slice(0, 10) : "—");

export default function SuppliesTab() {
  const [supplies, setSupplies] = createSignal<Supply[]>([]);
  const [loading, setLoading] = createSignal(false);
  const [syncing, setSyncing] = createSignal(false);
  const [depth, setDepth] = createSignal(String(DEFAULT_DEPTH_DAYS));
  const [search, setSearch] = createSignal("");
  const [detailsLoading, setDetailsLoading] = createSignal<ReadonlySet<number>>(new Set());
  const status = createStatus(5000);

  const load = async () => {
    setLoading(true);
    try {
      setSupplies(await get_supplies<Supply[]>());
    } catch (failure) {
      status.error(`Ошибка загрузки: ${errorText(failure)}`);
    } finally {
      setLoading(false);
    }
  };
  onMount(() => void load());

  const sync = async () => {
    setSyncing(true);
    try {
      const count = await sync_supplies(depthDays(depth()));
      status.success(`✅ Синхронизировано ${countRu(count, "поставка", "поставки", "поставок")} из WB API`);
      void load();
    } catch (failure) {
      status.error(`Ошибка синхронизации: ${errorText(failure)}`);
    } finally {
      setSyncing(false);
    }
  };

  const markDetails = (id: number, on: boolean) =>
    setDetailsLoading((current) => {
      const next = new Set(current);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });

  const loadDetails = async (id: number) => {
    markDetails(id, true);
    try {
      await sync_supply_details(id);
      await load();
    } catch (failure) {
      status.error(`Ошибка загрузки деталей: ${errorText(failure)}`);
    } finally {
      markDetails(id, false);
    }
  };

  return (
    <>
      <section class={styles.section}>
        <h2 class={styles.sectionTitle}>Поставки FBW</h2>
        <p class={styles.sectionDesc}>
          Список синхронизируется с WB API поставок (<code>/api/v1/supplies</code>) и нужен для привязки себестоимости к партии.
          Синхронизируются поставки со статусами «Принято» и «Отгружено на воротах» (5, 6).
        </p>
        <div class={styles.warningBox}>
          ⚠️ <b>Требуется токен WB с категорией «Поставки»!</b> Если синхронизация сообщает <code>token scope not allowed</code>,
          создайте или измените API-токен в личном кабинете продавца (Настройки → Доступ к API), отметьте категорию «Поставки» и
          обновите токен на странице «Синхронизация». Это делается один раз, остальные API продолжают работать.
        </div>
        <div class={styles.infoBox}>
          💡 После синхронизации в <b>Атрибутах товаров</b> появится выпадающий список «Партия поставки» для привязки себестоимости к
          конкретной партии. Rate-limit WB: 30 запросов в минуту.
        </div>
        <div class={styles.formRow}>
          <label class={styles.formGroup}>
            <span class={styles.formLabel}>Глубина (дней)</span>
            <input type="number" min="1" max="365" class={styles.inputSmall} value={depth()} onInput={(event) => setDepth(event.currentTarget.value)} />
          </label>
          <button type="button" class={styles.btnPrimary} disabled={syncing()} onClick={() => void sync()}>
            {syncing() ? "Синхронизация..." : "🔄 Синхронизировать"}
          </button>
          <button type="button" class={styles.btnSecondary} disabled={loading()} onClick={() => void load()}>
            {loading() ? "..." : "Обновить"}
          </button>
        </div>
        <StatusLine status={status} />
      </section>
      <section class={styles.section}>
        <div class={styles.sectionHeader}>
          <h2 class={styles.sectionTitle}>Список поставок ({supplies().length})</h2>
          <input placeholder="Поиск по ID или складу..." class={styles.input} value={search()} onInput={(event) => setSearch(event.currentTarget.value)} />
        </div>
        <Show when={supplies().length === 0 && !loading()}>
          <p class={styles.muted}>
            Поставок нет. Нажмите <b>«Синхронизировать»</b>, чтобы загрузить данные из WB API.
          </p>
        </Show>
        <Show when={supplies().length > 0}>
          <table class={styles.table}>
            <thead>
              <tr>
                <th>ID поставки</th>
                <th>Создана</th>
                <th>Плановая отгрузка</th>
                <th>Фактическая отгрузка</th>
                <th>Склад</th>
                <th>Приёмка ₽</th>
                <th>Статус</th>
                <th>Тип</th>
                <th>Детали</th>
              </tr>
            </thead>
            <tbody>
              <For each={searchSupplies(supplies(), search())}>
                {(supply) => (
                  <tr>
                    <td>
                      <code>#{supply.wb_supply_id}</code>
                    </td>
                    <td>{day(supply.create_date)}</td>
                    <td>{day(supply.supply_date)}</td>
                    <td>
                      <b>{day(supply.fact_date)}</b>
                    </td>
                    <td class={warehouseOf(supply) ? undefined : styles.muted}>{warehouseOf(supply) || "—"}</td>
                    <td>{supply.acceptance_cost === null ? "—" : `${moneyFormat.format(supply.acceptance_cost)} ₽`}</td>
                    <td>
                      <span style={{ ...statusColours(supply.status_id), padding: "2px 8px", "border-radius": "9999px" }}>
                        {statusLabel(supply.status_id)}
                      </span>
                    </td>
                    <td>{boxTypeLabel(supply.box_type_id)}</td>
                    <td>
                      <Show
                        when={!warehouseOf(supply)}
                        fallback={<span class={styles.muted}>✓ загружено</span>}
                      >
                        <button
                          type="button"
                          class={styles.btnEdit}
                          disabled={detailsLoading().has(supply.wb_supply_id)}
                          onClick={() => void loadDetails(supply.wb_supply_id)}
                        >
                          {detailsLoading().has(supply.wb_supply_id) ? "..." : "Загрузить"}
                        </button>
                      </Show>
                    </td>
                  </tr>
                )}
              </For>
            </tbody>
          </table>
        </Show>
      </section>
    </>
  );
}
