// One review in full over the tab: texts, tags, photos with a full-size viewer, video, the
// seller's answer, metadata, portal links, and the answer block while it is unanswered.
import { createSignal, For, Show } from "solid-js";
import { DetailRows } from "../../../shared/DetailRows";
import { Modal } from "../../../shared/Modal";
import { productPageUrl } from "../../../shared/storefront";
import { safeUrl } from "../safeUrl";
import AnswerSuggestion from "./answer/AnswerSuggestion";
import type { MatchableReview } from "../../../shared/responses/ruleMatch";
import type { AnyRow } from "./loads";
import { ratingClass } from "./ReviewsListView";
import { answerStateLabel, isUnanswered, metadataRows, portalUrl, reviewPhotos, reviewTagList, stars } from "./reviewDetails";
import styles from "./ReputationTab.module.css";

export interface ReviewDetailsModalProps {
  review: AnyRow;
  onClose: () => void;
  onAnswered: () => void;
}

function TextBlock(props: { label: string; value: unknown; cons?: boolean }) {
  return (
    <Show when={props.value}>
      <div class={props.cons ? `${styles.textBlock} ${styles.textBlockCons}` : styles.textBlock}>
        <div class={styles.textLabel}>{props.label}</div>
        <div class={styles.textValue}>{String(props.value)}</div>
      </div>
    </Show>
  );
}

export default function ReviewDetailsModal(props: ReviewDetailsModalProps) {
  const [lightbox, setLightbox] = createSignal<string | null>(null);
  const review = () => props.review;
  const photos = () => reviewPhotos(review());
  const tags = () => reviewTagList(review());
  const videoLink = () => safeUrl(review().video_link);
  const videoPreview = () => safeUrl(review().video_preview);
  const noText = () => !review().text && !review().pros && !review().cons;

  return (
    <>
      <Modal class={styles.modal} labelledBy="review-details-title" onClose={props.onClose}>
        <div class={styles.header}>
          <span class={`${styles.starRating} ${ratingClass(review().rating)}`} data-testid="review-stars">
            {stars(review().rating)}
          </span>
          <span class={styles.kindLabel}>Отзыв на товар</span>
          <h2 id="review-details-title" class={styles.title}>
            {review().product_name || `nm_id ${review().nm_id}`}
          </h2>
          <button type="button" class={styles.closeBtn} aria-label="Закрыть" onClick={() => props.onClose()}>
            ×
          </button>
        </div>
        <div class={styles.body}>
          <TextBlock label="Отзыв" value={review().text} />
          <TextBlock label="👍 Достоинства" value={review().pros} />
          <TextBlock label="👎 Недостатки" value={review().cons} cons />
          <Show when={noText()}>
            <div class={styles.noTextHint}>Покупатель оставил только оценку без текста.</div>
          </Show>
          <Show when={tags().length > 0}>
            <section class={styles.bablesSection}>
              <div class={styles.sectionLabel}>Метки покупателя</div>
              <div class={styles.bablesRow}>
                <For each={tags()}>{(tag) => <span class={styles.bable}>{tag}</span>}</For>
              </div>
            </section>
          </Show>
          <Show when={photos().length > 0}>
            <section class={styles.photosSection}>
              <div class={styles.sectionLabel}>{`Фото (${photos().length})`}</div>
              <div class={styles.photosGrid}>
                <For each={photos()}>
                  {(photo) => (
                    <button type="button" class={styles.photoLink} title="Открыть фото" onClick={() => setLightbox(photo.full)}>
                      <img class={styles.photoThumb} src={photo.mini} alt="Фото отзыва" loading="lazy" />
                    </button>
                  )}
                </For>
              </div>
            </section>
          </Show>
          <Show when={videoLink() || videoPreview()}>
            <section>
              <div class={styles.sectionLabel}>Видеоотзыв</div>
              <Show when={videoPreview()}>{(src) => <img class={styles.videoPreview} src={src()} alt="Видеоотзыв превью" />}</Show>
              <Show when={videoLink()}>
                {(href) => (
                  <a class={styles.videoLink} href={href()} target="_blank" rel="noopener noreferrer">
                    ▶ Открыть видео в новой вкладке
                  </a>
                )}
              </Show>
            </section>
          </Show>
          <Show when={review().answer_text}>
            <div class={styles.answerBlock}>
              <div class={styles.textLabel}>
                Ваш ответ
                <Show when={answerStateLabel(review().answer_state)}>
                  {(label) => <span class={styles.answerStateBadge}>{label()}</span>}
                </Show>
              </div>
              <div class={styles.answerText}>{review().answer_text}</div>
            </div>
          </Show>
          <Show when={isUnanswered(review())}>
            <AnswerSuggestion review={review() as MatchableReview} onAnswered={props.onAnswered} />
          </Show>
          <section class={styles.metadataSection}>
            <div class={styles.sectionLabel}>Метаданные</div>
            <DetailRows rows={metadataRows(review())} styles={styles} />
          </section>
        </div>
        <div class={styles.footer}>
          <Show when={Number(review().nm_id) > 0}>
            <a class={styles.linkBtn} href={productPageUrl(review().nm_id)} target="_blank" rel="noopener noreferrer">
              Открыть товар на WB ↗
            </a>
          </Show>
          <a class={styles.linkBtn} href={portalUrl(review())} target="_blank" rel="noopener noreferrer">
            Открыть в WB Лич ↗
          </a>
          <button type="button" class={styles.btnPrimary} onClick={() => props.onClose()}>
            Закрыть
          </button>
        </div>
      </Modal>
      <Show when={lightbox()}>
        {(src) => (
          <div class={styles.lightboxOverlay} onClick={(event) => (event.stopPropagation(), setLightbox(null))}>
            <img class={styles.lightboxImg} src={src()} alt="Фото в полном размере" />
            <button type="button" class={styles.lightboxClose} aria-label="Закрыть фото">
              ×
            </button>
          </div>
        )}
      </Show>
    </>
  );
}
