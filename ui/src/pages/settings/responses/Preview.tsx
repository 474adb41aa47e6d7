// The variant editor's live preview: a template rendered against one of the latest reviews, and
// which rule that review falls under.
import { createSignal, For, onMount, Show } from "solid-js";
import { list_reviews, preview_template } from "../../../api/commands";
import { chooseRule, type MatchableReview } from "../../../shared/responses/ruleMatch";
import { errorText } from "../../../shared/errorPrefix";
import { capitalizeFirst, truncateText } from "./clamp";
import { ruleActionLabel, type Rule } from "./records";
import styles from "./ResponseTemplatesTab.module.css";

export interface SampleReview extends MatchableReview {
  user_name?: string | null;
}

interface PreviewAnswer {
  rendered: string | null;
  error: string | null;
  char_count: number | null;
}

type Result = { rendered: string; charCount: number | null; rule: Rule | null } | { error: string };

/** "{rating}★ {Name} · {text}", the text being the review's text, else its cons, cut to 40. */
export function sampleLabel(review: SampleReview): string {
  const name = review.user_name ? capitalizeFirst(review.user_name) : "—";
  return `${review.rating}★ ${name} · ${truncateText(review.text || review.cons || "(без текста)", 40)}`;
}

export default function Preview(props: { text: string; rules: Rule[] }) {
  const [samples, setSamples] = createSignal<SampleReview[]>([]);
  const [chosenId, setChosenId] = createSignal<string | null>(null);
  const [checking, setChecking] = createSignal(false);
  const [result, setResult] = createSignal<Result | null>(null);

  onMount(async () => {
    try {
      const reviews = await list_reviews<SampleReview[]>({ limit: 50, offset: 0 });
      setSamples(reviews);
      setChosenId(reviews[0]?.id ?? null);
    } catch (failure) {
      console.error("Не удалось загрузить отзывы для предпросмотра:", errorText(failure));
    }
  });

  const check = async () => {
    const review = samples().find((candidate) => candidate.id === chosenId());
    if (!review) return;
    setChecking(true);
    try {
      const answer = await preview_template<PreviewAnswer>(props.text, review.id);
      // The rule is matched here, by the one matcher the review pages use, so inline flags such
      // as "(?i)" mean what they mean there.
      setResult(
        answer.rendered == null
          ? { error: answer.error ?? "" }
          : { rendered: answer.rendered, charCount: answer.char_count, rule: chooseRule(props.rules, review) as Rule | null },
      );
    } catch (failure) {
      setResult({ error: errorText(failure) });
    } finally {
      setChecking(false);
    }
  };

  return (
    <div class={styles.previewBlock}>
      <div class={styles.previewHeader}>
        <b>👁 Живой предпросмотр</b>
        <select class={styles.fieldInput} aria-label="Отзыв для предпросмотра" value={chosenId() ?? ""} onChange={(event) => setChosenId(event.currentTarget.value)}>
          <Show when={samples().length > 0} fallback={<option value="">— нет загруженных отзывов —</option>}>
            <For each={samples()}>{(review) => <option value={review.id}>{sampleLabel(review)}</option>}</For>
          </Show>
        </select>
        <button
          type="button"
          class={styles.secondaryBtn}
          disabled={checking() || chosenId() === null || props.text.trim() === ""}
          onClick={() => void check()}
        >
          {checking() ? "…" : "🔎 Проверить"}
        </button>
      </div>
      <Show when={result()}>{(shown) => <PreviewResult result={shown()} />}</Show>
    </div>
  );
}

function PreviewResult(props: { result: Result }) {
  return (
    <div class={styles.previewBody}>
      {"error" in props.result ? (
        <div class={styles.errorBanner}>Ошибка рендеринга: {props.result.error}</div>
      ) : (
        <RenderedResult rendered={props.result.rendered} charCount={props.result.charCount} rule={props.result.rule} />
      )}
    </div>
  );
}

function RenderedResult(props: { rendered: string; charCount: number | null; rule: Rule | null }) {
  return (
    <>
      <div class={styles.previewLabel}>Будет отправлено покупателю:</div>
      <div class={styles.previewRendered}>{props.rendered}</div>
      <Show when={props.charCount != null}>
        <div class={styles.previewMeta}>Символов: {props.charCount}</div>
      </Show>
      <div class={styles.previewMeta}>
        <Show when={props.rule} fallback="⚠️ Ни одно правило не подходит — отзыв пойдёт в manual">
          {(rule) => `Подходит правило: ${rule().name || "?"} (${ruleActionLabel(rule().action)})`}
        </Show>
      </div>
    </>
  );
}
