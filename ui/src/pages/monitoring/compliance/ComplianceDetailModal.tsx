// One compliance record in full: its lines, the marketplace's photos and the product's page on
// the storefront. Closes on ×, on "Закрыть" and on a click beside the dialog.
import { createUniqueId, For, Show } from "solid-js";
import { DetailRows } from "../../../shared/DetailRows";
import { Modal } from "../../../shared/Modal";
import { productPageUrl } from "../../../shared/storefront";
import { KIND_HEADINGS, type DetailRecord } from "./detail";
import styles from "./ComplianceDetailModal.module.css";

export interface ComplianceDetailModalProps {
  detail: DetailRecord;
  onClose: () => void;
}

export default function ComplianceDetailModal(props: ComplianceDetailModalProps) {
  const heading = () => KIND_HEADINGS[props.detail.kind];
  const titleId = createUniqueId();
  return (
    <Modal class={styles.modal} labelledBy={titleId} onClose={props.onClose}>
      <header class={styles.header}>
        <div class={styles.headerLeft}>
          <span class={styles.kindIcon} aria-hidden="true">
            {heading().icon}
          </span>
          <span class={styles.kindLabel}>{heading().label}</span>
        </div>
        <h2 id={titleId} class={styles.title}>
          {props.detail.title}
        </h2>
        <button type="button" class={styles.closeBtn} aria-label="Закрыть" onClick={() => props.onClose()}>
          ×
        </button>
      </header>
      <div class={styles.body}>
        <DetailRows rows={props.detail.rows} styles={styles} />
        <Show when={props.detail.photo_urls.length > 0}>
          <section class={styles.photosSection}>
            <div class={styles.photosLabel}>Фото с WB ({props.detail.photo_urls.length})</div>
            <div class={styles.photosGrid}>
              <For each={props.detail.photo_urls}>
                {(url) => (
                  <a class={styles.photoLink} href={url} target="_blank" rel="noopener noreferrer" title="Открыть в новой вкладке">
                    <img class={styles.photoThumb} src={url} alt="WB photo" loading="lazy" />
                  </a>
                )}
              </For>
            </div>
          </section>
        </Show>
      </div>
      <footer class={styles.footer}>
        <Show when={props.detail.nm_id > 0}>
          <a class={styles.linkBtn} href={productPageUrl(props.detail.nm_id)} target="_blank" rel="noopener noreferrer">
            Открыть товар на WB ↗
          </a>
        </Show>
        <button type="button" class={styles.btnPrimary} onClick={() => props.onClose()}>
          Закрыть
        </button>
      </footer>
    </Modal>
  );
}
