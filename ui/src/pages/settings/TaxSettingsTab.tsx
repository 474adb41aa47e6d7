// The tax regime that the dashboards' tax line and net profit are computed with.
import { createStore } from "solid-js/store";
import { createSignal, For, onMount, Show } from "solid-js";
import { get_constants, save_constant } from "../../api/commands";
import type { Constant } from "./ConstantsTab";
import { createStatus, StatusLine } from "./conventions";
import { NumberGroup } from "./NumberField";
import { INITIAL_TAX_FIELDS, TAX_MODES, taxFieldsFrom, taxWrites, type TaxFields, type TaxMode, type TaxNumberField, type TaxRefusals } from "./tax";
import { errorText, withErrorPrefix } from "../../shared/errorPrefix";
import styles from "./SettingsPage.module.css";

const REFERENCE = [
  ["УСН Доходы", "Налог = Выручка × Ставка%", "100 000 × 6% = 6 000 руб"],
  ["УСН Доходы − Расходы", "Налог = (Выручка − Расходы) × Ставка%", "(100 000 − 70 000) × 15% = 4 500 руб"],
  ["Смешанный", "До порога — ставка 1, после — ставка 2", "Порог 60 млн: до — 6%, после — 15%"],
];

export default function TaxSettingsTab() {
  const [fields, setFields] = createStore<TaxFields>({ ...INITIAL_TAX_FIELDS });
  const [refusals, setRefusals] = createSignal<TaxRefusals>({});
  const status = createStatus(4000);

  onMount(async () => {
    try {
      setFields(taxFieldsFrom(await get_constants<Constant[]>()));
    } catch {
      // The fields keep their initial values.
    }
  });

  const save = async () => {
    const planned = taxWrites({ ...fields });
    if ("refusals" in planned) {
      setRefusals(planned.refusals);
      status.clear();
      return;
    }
    setRefusals({});
    const results = await Promise.allSettled(planned.writes.map((row) => save_constant(row)));
    const failure = results.find((result): result is PromiseRejectedResult => result.status === "rejected");
    if (failure) status.error(withErrorPrefix("Ошибка: ", errorText(failure.reason)));
    else status.success("Настройки налогообложения сохранены");
  };

  const numberField = (label: string, field: TaxNumberField, placeholder?: string) => {
    const typed = {
      text: () => fields[field],
      setText: (text: string) => {
        setFields(field, text);
        setRefusals((old) => ({ ...old, [field]: undefined }));
      },
      refusal: () => refusals()[field] ?? "",
    };
    return <NumberGroup label={label} field={typed} class={styles.input} placeholder={placeholder} />;
  };

  return (
    <>
      <section class={styles.section}>
        <h2 class={styles.sectionTitle}>Налогообложение</h2>
        <p class={styles.sectionDesc}>
          Настройте режим налогообложения для корректного расчёта чистой прибыли. Налог рассчитывается автоматически от выручки и
          вычитается в дашборде.
        </p>
        <div class={styles.infoBox}>
          📖 <b>Что это такое?</b> Большинство продавцов на WB работают на УСН «Доходы» по ставке 6% или «Доходы минус расходы» по
          ставке 15%. Выбранный режим определяет формулу налога и чистой прибыли в дашборде. В режиме «Доходы − Расходы» в базу
          расходов входят себестоимость, комиссия WB, логистика, хранение, реклама и штрафы. Смена режима влияет только на заново
          рассчитанные показатели.
        </div>
        <div class={styles.formRow}>
          <label class={styles.formGroup}>
            <span class={styles.formLabel}>Режим</span>
            <select class={styles.input} value={fields.mode} onChange={(event) => setFields("mode", event.currentTarget.value as TaxMode)}>
              <For each={TAX_MODES}>{(mode) => <option value={mode.mode}>{mode.label}</option>}</For>
            </select>
          </label>
          {numberField("Ставка, %", "rate")}
        </div>
        <Show when={fields.mode === "mixed"}>
          <div class={styles.infoBox}>
            Смешанный режим: до порога выручки применяется одна ставка, после — другая. При включении точного расчёта, выручка в день
            пересечения порога разбивается на две части.
          </div>
          <div class={styles.formRow}>
            {numberField("Порог выручки, руб", "threshold", "60000000")}
            {numberField("Ставка до порога, %", "rateBefore")}
            {numberField("Ставка после порога, %", "rateAfter")}
          </div>
          <label class={styles.checkboxLabel}>
            <input
              type="checkbox"
              checked={fields.accurateTransition}
              onChange={(event) => setFields("accurateTransition", event.currentTarget.checked)}
            />
            Точный расчёт перехода порога (разбивка выручки на части в день пересечения)
          </label>
        </Show>
        <div class={styles.formRow}>
          {numberField("Накопленная выручка с начала года, руб", "initialRevenue", "0")}
        </div>
        <p class={styles.sectionDesc}>
          Если вы начали использовать приложение в середине года, укажите сумму выручки с 1 января до начала работы в приложении. Это
          нужно для правильного расчёта в смешанном режиме.
        </p>
        <button type="button" class={styles.btnPrimary} onClick={() => void save()}>
          Сохранить настройки
        </button>
        <StatusLine status={status} />
      </section>
      <section class={styles.section}>
        <h2 class={styles.sectionTitle}>Справка по режимам</h2>
        <table class={styles.table}>
          <thead>
            <tr>
              <th>Режим</th>
              <th>Формула</th>
              <th>Пример</th>
            </tr>
          </thead>
          <tbody>
            <For each={REFERENCE}>
              {(line) => (
                <tr>
                  <For each={line}>{(cell) => <td>{cell}</td>}</For>
                </tr>
              )}
            </For>
          </tbody>
        </table>
      </section>
    </>
  );
}
