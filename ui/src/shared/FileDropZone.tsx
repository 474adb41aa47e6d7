// The spreadsheet drop zone of the settings imports: a file dropped or chosen is read into
// header-keyed rows and handed to the caller, who checks them, with the file line of the first
// row (blank lines stay among the rows, so that the caller can name a row by its line).
import { createSignal, Show } from "solid-js";
import DropArea from "./DropArea";
import { errorText } from "./errorPrefix";
import { formatFileSize } from "./format";
import { readSheet, sheetExtension, type SheetRow } from "./sheet";
import styles from "./FileDropZone.module.css";

export interface FileDropZoneProps {
  accept: string;
  label?: string;
  formatHint?: string;
  onParsed: (rows: SheetRow[], fileName: string, firstLine: number) => void;
  onClear: () => void;
}

/** The text after the last dot, lower-cased; a name without a dot is its own extension. */
export function fileExtension(name: string): string {
  return name.slice(name.lastIndexOf(".") + 1).toLowerCase();
}

export default function FileDropZone(props: FileDropZoneProps) {
  const [file, setFile] = createSignal<File | null>(null);
  const [error, setError] = createSignal("");
  const [reading, setReading] = createSignal(false);

  // A file that cannot be read leaves nothing of an earlier file's rows behind.
  const refuse = (text: string) => {
    setError(text);
    props.onClear();
  };

  const take = async (chosen: File) => {
    setFile(chosen);
    setError("");
    const ext = sheetExtension(fileExtension(chosen.name));
    if (ext === null) {
      refuse(`Неподдерживаемый формат: .${fileExtension(chosen.name)}`);
      return;
    }
    setReading(true);
    try {
      const { rows, firstLine } = await readSheet(new Uint8Array(await chosen.arrayBuffer()), ext);
      if (rows.length === 0) refuse("Файл не содержит данных");
      else props.onParsed(rows, chosen.name, firstLine);
    } catch (failure) {
      refuse(`Ошибка чтения файла: ${errorText(failure)}`);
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
      <DropArea
        accept={props.accept}
        label={props.label ?? "Перетащите файл или нажмите для выбора"}
        hint={props.formatHint}
        onFile={(chosen) => void take(chosen)}
      />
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
