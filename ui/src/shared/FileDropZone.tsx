// The spreadsheet drop zone of the settings imports: a file dropped or chosen is read into
// header-keyed rows and handed to the caller, who checks them.
import { createSignal, Show } from "solid-js";
import { formatFileSize } from "./format";
import { readSheet, type SheetExtension, type SheetRow } from "./sheet";
import styles from "./FileDropZone.module.css";

export interface FileDropZoneProps {
  accept: string;
  label?: string;
  formatHint?: string;
  onParsed: (rows: SheetRow[], fileName: string) => void;
  onClear: () => void;
}

const READABLE: readonly string[] = ["xlsx", "xls", "csv"];

/** The text after the last dot, lower-cased; a name without a dot is its own extension. */
export function fileExtension(name: string): string {
  return name.slice(name.lastIndexOf(".") + 1).toLowerCase();
}

export default function FileDropZone(props: FileDropZoneProps) {
  const [file, setFile] = createSignal<File | null>(null);
  const [error, setError] = createSignal("");
  const [reading, setReading] = createSignal(false);
  const [dragOver, setDragOver] = createSignal(false);
  let input!: HTMLInputElement;

  // A file that cannot be read leaves nothing of an earlier file's rows behind.
  const refuse = (text: string) => {
    setError(text);
    props.onClear();
  };

  const take = async (chosen: File) => {
    setFile(chosen);
    setError("");
    const ext = fileExtension(chosen.name);
    if (!READABLE.includes(ext)) {
      refuse(`Неподдерживаемый формат: .${ext}`);
      return;
    }
    setReading(true);
    try {
      const { rows } = await readSheet(new Uint8Array(await chosen.arrayBuffer()), ext as SheetExtension);
      if (rows.length === 0) refuse("Файл не содержит данных");
      else props.onParsed(rows, chosen.name);
    } catch (failure) {
      refuse(`Ошибка чтения файла: ${failure instanceof Error ? failure.message : String(failure)}`);
    } finally {
      setReading(false);
    }
  };

  const clear = () => {
    setFile(null);
    setError("");
    props.onClear();
  };

  return (
    <div class={styles.container}>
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
          if (dropped) void take(dropped);
        }}
      >
        <div class={styles.dropzoneIcon}>📤</div>
        <div class={styles.dropzoneText}>{props.label ?? "Перетащите файл или нажмите для выбора"}</div>
        <Show when={props.formatHint}>
          <div class={styles.dropzoneHint}>{props.formatHint}</div>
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
            // Emptied so that choosing the same file again is a change too.
            event.currentTarget.value = "";
            if (chosen) void take(chosen);
          }}
        />
      </div>
      <Show when={file()}>
        {(selected) => (
          <div class={styles.selectedFile}>
            <span class={styles.fileName}>{selected().name}</span>
            <span class={styles.fileSize}>{formatFileSize(selected().size, "MB")}</span>
            <button type="button" class={styles.removeBtn} title="Убрать файл" onClick={clear}>
              ✕
            </button>
          </div>
        )}
      </Show>
      <Show when={reading()}>
        <div class={styles.statusMsg}>Чтение файла...</div>
      </Show>
      <Show when={error()}>
        <div class={styles.statusError}>{error()}</div>
      </Show>
    </div>
  );
}
