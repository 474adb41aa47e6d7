// The area a file is dropped on or chosen through: it hands over the first file, highlights while a
// file is dragged over it, and empties the chooser after each choice so that choosing the same file
// again is a change too.
import { createSignal, Show, type JSX } from "solid-js";
import styles from "./FileDropZone.module.css";

export interface DropAreaProps {
  accept: string;
  label: string;
  hint?: JSX.Element;
  onFile: (file: File) => void;
}

export default function DropArea(props: DropAreaProps) {
  const [dragOver, setDragOver] = createSignal(false);
  let input!: HTMLInputElement;
  return (
    <div
      class={dragOver() ? styles.dropzoneDragOver : styles.dropzone}
      role="button"
      tabIndex={0}
      onClick={() => input.click()}
      onDragOver={(event) => {
        event.preventDefault();
        setDragOver(true);
      }}
      onDragLeave={() => setDragOver(false)}
      onDrop={(event) => {
        event.preventDefault();
        setDragOver(false);
        const dropped = event.dataTransfer?.files[0];
        if (dropped) props.onFile(dropped);
      }}
    >
      <div class={styles.dropzoneIcon}>📤</div>
      <div class={styles.dropzoneText}>{props.label}</div>
      <Show when={props.hint}>
        <div class={styles.dropzoneHint}>{props.hint}</div>
      </Show>
      <input
        ref={input}
        type="file"
        accept={props.accept}
        hidden
        data-testid="file-input"
        onClick={(event) => event.stopPropagation()}
        onChange={(event) => {
          const chosen = event.currentTarget.files?.[0];
          event.currentTarget.value = "";
          if (chosen) props.onFile(chosen);
        }}
      />
    </div>
  );
}
