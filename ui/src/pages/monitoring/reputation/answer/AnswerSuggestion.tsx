// The answer block of an unanswered review: the rule that applies to it, its template group's
// variants rendered against the review, editing, and sending the answer at once.
import { createEffect, createResource, createSignal, on, Show } from "solid-js";
import {
  get_response_rules,
  get_response_template_groups,
  list_response_templates_for_group,
  preview_template,
  send_review_answer,
} from "../../../../api/commands";
import { chooseRule, type MatchableReview, type ResponseRule } from "../../../../shared/responses/ruleMatch";
import { errorText, withErrorPrefix } from "../../../../shared/errorPrefix";
import styles from "../ReputationTab.module.css";

interface TemplateGroup {
  id: number;
  name: string;
}
interface Template {
  id: number;
  text: string;
}
interface RenderResult {
  rendered?: string | null;
  error?: string | null;
}
interface SendResult {
  sent: boolean;
  error?: string | null;
}

export const MIN_ANSWER = 2;
export const MAX_ANSWER = 5000;
const ANSWERED_NOTICE_MS = 800;

const ACTION_LABELS: Record<string, string> = {
  auto_send: "Авто-отправка через очередь (master switch ON)",
  suggest: "Предложение для ручного подтверждения",
  manual: "Только вручную — без шаблона",
  complain: "Жалоба в WB (спам/реклама конкурента)",
  ignore: "Игнорировать",
};

const codePoints = (text: string) => [...text].length;

/** A list that loads once and is empty after a failure. */
function loadList<T>(name: string, fetch: () => Promise<T[]>) {
  return createResource(async () => {
    try {
      return (await fetch()) ?? [];
    } catch (error) {
      console.error(`${name}:`, error);
      return [];
    }
  })[0];
}

export default function AnswerSuggestion(props: { review: MatchableReview; onAnswered: () => void }) {
  const rules = loadList<ResponseRule>("get_response_rules", () => get_response_rules<ResponseRule[]>());
  const groups = loadList<TemplateGroup>("get_response_template_groups", () => get_response_template_groups<TemplateGroup[]>());
  const [variants, setVariants] = createSignal<Template[]>([]);
  const [variantIndex, setVariantIndex] = createSignal(0);
  const [answerText, setAnswerText] = createSignal("");
  const [renderResult, setRenderResult] = createSignal<RenderResult | null>(null);
  const [edited, setEdited] = createSignal(false);
  const [sending, setSending] = createSignal(false);
  const [sendResult, setSendResult] = createSignal<{ ok: boolean; text: string } | null>(null);

  const rule = () => chooseRule(rules() ?? [], props.review);
  const group = () => {
    const groupId = rule()?.template_group_id;
    return groupId == null ? null : ((groups() ?? []).find((candidate) => candidate.id === groupId) ?? null);
  };
  const current = () => variants()[variantIndex()] ?? null;
  const length = () => codePoints(answerText());
  const lengthOk = () => length() >= MIN_ANSWER && length() <= MAX_ANSWER;

  createEffect(
    on(group, async (chosen) => {
      if (!chosen) return setVariants([]);
      try {
        setVariants((await list_response_templates_for_group<Template[]>(chosen.id)) ?? []);
        setVariantIndex(0);
      } catch (error) {
        console.error("list_response_templates_for_group:", error);
      }
    }),
  );

  createEffect(
    on([current, edited], async ([variant, isEdited]) => {
      if (!variant) {
        setRenderResult(null);
        setAnswerText("");
        return;
      }
      if (isEdited) return;
      try {
        const result = await preview_template<RenderResult>(variant.text, props.review.id);
        setRenderResult(result);
        if (result?.rendered) setAnswerText(result.rendered);
      } catch (error) {
        console.error("preview_template:", error);
      }
    }),
  );

  const nextVariant = () => {
    setEdited(false);
    setVariantIndex((index) => (index + 1) % variants().length);
  };

  const send = async () => {
    if (sending()) return;
    setSending(true);
    setSendResult(null);
    try {
      const result = await send_review_answer<SendResult>(props.review.id, answerText());
      if (result.sent) {
        setSendResult({ ok: true, text: "Ответ успешно отправлен покупателю." });
        setTimeout(() => props.onAnswered(), ANSWERED_NOTICE_MS);
      } else {
        setSendResult({ ok: false, text: `Не удалось отправить: ${result.error || "неизвестная ошибка"}` });
      }
    } catch (error) {
      setSendResult({ ok: false, text: withErrorPrefix("Ошибка: ", errorText(error)) });
    } finally {
      setSending(false);
    }
  };

  const templated = () => rule()?.action === "auto_send" || rule()?.action === "suggest";

  return (
    <section class={styles.suggestSection}>
      <div class={styles.suggestHeader}>
        <span class={styles.suggestIcon}>💡</span>
        <span class={styles.suggestTitle}>Предложение ответа</span>
        <Show when={rule()}>
          {(chosen) => (
            <span class={styles.suggestRuleBadge}>
              Правило: <b>{chosen().name || `#${chosen().id}`}</b> <span class={styles.suggestRulePriority}>(priority {chosen().priority})</span>
            </span>
          )}
        </Show>
      </div>
      <Show
        when={!rules.loading && !groups.loading}
        fallback={<div class={styles.suggestLoading}>Загрузка правил…</div>}
      >
        <Show
          when={rule()}
          fallback={
            <div class={styles.suggestEmpty}>
              ⚠️ Ни одно правило не подходит к этому отзыву. Зайдите в «Настройки → Шаблоны ответов» чтобы добавить правило, либо
              введите ответ вручную через WB Лич.
            </div>
          }
        >
          {(chosen) => (
            <>
              <Show when={!templated()}>
                <div class={styles.suggestActionHint}>
                  <b>{ACTION_LABELS[chosen().action] ?? chosen().action}</b> — для этого отзыва автоматический ответ не применяется. Можно
                  написать вручную в textarea ниже.
                </div>
              </Show>
              <Show when={templated() && group()}>
                {(chosenGroup) => (
                  <div class={styles.suggestVariantInfo}>
                    Группа: <code>{chosenGroup().name}</code>
                    {variants().length > 0 ? ` · вариант ${variantIndex() + 1} из ${variants().length}` : ""}
                  </div>
                )}
              </Show>
              <Show when={renderResult()?.error}>
                {(error) => <div class={styles.suggestRenderError}>Не удалось отрисовать шаблон: {error()}</div>}
              </Show>
              <textarea
                class={styles.suggestTextarea}
                rows={5}
                aria-label="Текст ответа"
                placeholder="Здесь появится черновик ответа на основе шаблона. Можно отредактировать перед отправкой."
                value={answerText()}
                onInput={(event) => {
                  setEdited(true);
                  setAnswerText(event.currentTarget.value);
                }}
              />
              <div class={styles.suggestCharCount}>
                <span class={lengthOk() ? undefined : styles.suggestCharCountWarn}>{length()}</span> / 5000 символов
                <Show when={edited()}>
                  <span class={styles.suggestEditedFlag}>✏️ изменено</span>
                </Show>
              </div>
              <div class={styles.suggestActions}>
                <button type="button" class={styles.btnPrimary} disabled={sending() || !lengthOk()} onClick={() => void send()}>
                  {sending() ? "Отправляю…" : "✓ Отправить"}
                </button>
                <Show when={!edited() && variants().length >= 2}>
                  <button type="button" class={styles.btnSecondary} onClick={nextVariant}>
                    📋 Другой вариант
                  </button>
                </Show>
                <Show when={!edited() && answerText() !== ""}>
                  <button type="button" class={styles.btnSecondary} onClick={() => setEdited(true)}>
                    ✏️ Редактировать
                  </button>
                </Show>
              </div>
              <Show when={sendResult()}>
                {(result) => (
                  <div class={result().ok ? styles.suggestResultOk : styles.suggestResultErr} role="status">
                    {result().text}
                  </div>
                )}
              </Show>
            </>
          )}
        </Show>
      </Show>
    </section>
  );
}
