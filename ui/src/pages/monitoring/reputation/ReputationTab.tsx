// The reputation tab «Вестовик». Its reviews, questions and rating views come later; until then
// it takes its props and shows that the section is on its way.
import { REPUTATION_TAB_LABEL } from "../../../shared/labels";
import type { InitialSubTab } from "../params";
import styles from "./ReputationTab.module.css";

export interface ReputationTabProps {
  initialSubTab?: InitialSubTab;
  initialReviewId?: string;
  /** Called whenever the review details modal closes. */
  onCloseDrillDown: () => void;
}

export default function ReputationTab(_props: ReputationTabProps) {
  return (
    <section class={styles.placeholder}>
      <p class={styles.note}>Раздел «{REPUTATION_TAB_LABEL}» появится в одной из следующих версий.</p>
    </section>
  );
}
