// The route "/alerts": the one feed of every feature's notifications.
import { useNavigate } from "@solidjs/router";
import { sourceRoute } from "./alerts";
import AlertsTab from "./AlertsTab";
import styles from "../../shared/page.module.css";

export default function AlertsPage() {
  const navigate = useNavigate();
  const openSource = (sourceTable: string, sourceId: string, actionUrl: string | null) => {
    const route = sourceRoute(sourceTable, sourceId, actionUrl);
    if (route) navigate(route);
  };
  return (
    <div class={styles.page}>
      <header class={styles.header}>
        <h1 class={styles.title}>Алерты</h1>
        <p class={styles.subtitle}>
          Единая лента уведомлений из всех разделов: штрафы и удержания WB, 1-2★ отзывы и падение рейтинга, события
          автоответчика, рост индекса локализации. Click по строке открывает источник.
        </p>
      </header>
      <div class={styles.scroll}>
        <AlertsTab onOpenSource={openSource} />
      </div>
    </div>
  );
}
