// What a route shows until its page is built.
import styles from "./PagePlaceholder.module.css";

export default function PagePlaceholder(props: { title: string }) {
  return (
    <section class={styles.placeholder}>
      <h1>{props.title}</h1>
      <p class={styles.note}>Раздел появится в одной из следующих версий.</p>
    </section>
  );
}
