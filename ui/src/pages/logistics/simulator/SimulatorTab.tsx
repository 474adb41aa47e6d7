// The tab "🧮 Симулятор": what it does and the button that opens it.
import controls from "../../../shared/controls.module.css";
import styles from "../logistics.module.css";

export default function SimulatorTab(props: { canOpen: boolean; onOpen: () => void }) {
  return (
    <div class={styles.help}>
      <div style={{ "font-size": "2em" }}>🧮</div>
      <h3>Симулятор «What if»</h3>
      <p>
        Оцени эффект «отгрузить N шт SKU X на склад Y» на индекс локализации (ИЛ) и месячную экономию на логистике. До 5 одновременных правок —
        можно сравнить альтернативные сценарии распределения следующей поставки.
      </p>
      <p class={styles.muted}>
        Расчёт детерминированный: реальные заказы из истории клонируются с заменой склада отгрузки, так что распределение покупателей
        сохраняется; затем считаются новые ИЛ/ИРП, а экономия оценивается как ΔИЛ × logistics_per_order × monthly_orders.
      </p>
      <button
        type="button"
        class={controls.primaryButton}
        disabled={!props.canOpen}
        title={props.canOpen ? "Открыть симулятор" : "Нужен отчёт с хотя бы одним SKU — сначала «Пересчитать»"}
        onClick={() => props.onOpen()}
      >
        🚀 Открыть симулятор
      </button>
    </div>
  );
}
