// Buyers' questions, for watching only: the marketplace's API cannot answer them, so each row
// links to the seller portal.
import { For, Match, Switch } from "solid-js";
import { formatReviewAge, MISSING } from "../../../shared/format";
import type { AnyRow } from "./loads";
import { cutText, SELLER_PORTAL_URL } from "./reviewDetails";
import list from "./ReputationTab.module.css";
import styles from "./RatingViews.module.css";

const QUESTIONS_PAGE = `${SELLER_PORTAL_URL}/feedbacks-questions/questions`;

export default function QuestionsView(props: { questions: AnyRow[]; loading: boolean }) {
  return (
    <div class={styles.questionsBlock}>
      <div class={list.warningBanner}>
        ⚠️ <b>Ответы на вопросы через API недоступны.</b> WB Лич — единственный способ ответить покупателю. Эта вкладка показывает вопросы
        только для мониторинга — кнопка «Ответить» откроет WB Лич в новой вкладке.
      </div>
      <Switch
        fallback={
          <table class={list.dataTable}>
            <thead>
              <tr>
                <For each={["Дата", "Товар", "Вопрос", "Статус", ""]}>{(title) => <th>{title}</th>}</For>
              </tr>
            </thead>
            <tbody>
              <For each={props.questions}>
                {(question) => (
                  <tr class={styles.dataRowStatic}>
                    <td>{formatReviewAge(question.created_date)}</td>
                    <td class={list.productCell}>
                      <div class={list.productName}>{question.product_name || MISSING}</div>
                      <div class={list.productMeta}>
                        nm_id <span class={list.mono}>{question.nm_id}</span>
                      </div>
                    </td>
                    <td class={list.previewCell}>
                      <span class={list.previewText}>{question.text ? cutText(question.text, 100) : MISSING}</span>
                    </td>
                    <td>
                      {question.answer_text ? (
                        <span class={list.statusBadgeOk}>✓ отвечен</span>
                      ) : (
                        <span class={list.statusBadgeWarn}>⏳ не отвечен</span>
                      )}
                    </td>
                    <td>
                      <a class={list.linkBtn} href={QUESTIONS_PAGE} target="_blank" rel="noopener noreferrer">
                        Открыть в WB Лич ↗
                      </a>
                    </td>
                  </tr>
                )}
              </For>
            </tbody>
          </table>
        }
      >
        <Match when={props.loading}>
          <div class={list.emptyTable}>Загрузка…</div>
        </Match>
        <Match when={props.questions.length === 0}>
          <div class={list.emptyTable}>Нет вопросов в БД. Запустите синхронизацию.</div>
        </Match>
      </Switch>
    </div>
  );
}
