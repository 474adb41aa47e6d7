// The route "/first-time": four steps that explain the vault, let the user keep its folder or
// move it, start empty or from an exported archive, and complete the set-up.
import { createSignal, For, Match, onMount, Show, Switch } from "solid-js";
import { useNavigate } from "@solidjs/router";
import {
  first_time_finalize_setup,
  first_time_get_current_vault_path,
  first_time_get_default_path,
  first_time_pick_directory,
  first_time_validate_path,
  vault_import,
} from "../../api/commands";
import { closeWindow } from "../../api/window";
import { formatCount, formatFileSize } from "../../shared/format";
import { rawFilesLeftOutText, rowTotals, type ImportReport } from "../../shared/vaultImport";
import { vaultFailureText } from "../../shared/vaultFailure";
import { issueText, type PathValidation, type RelocationResult } from "./first_time";
import styles from "./FirstRunWizard.module.css";

type Step = "welcome" | "path" | "import" | "done";
type ImportChoice = "fresh" | "import";

const STEPS: Step[] = ["welcome", "path", "import", "done"];
const NO_BREAK_SPACE = "\u00a0";

export default function FirstRunWizard() {
  const navigate = useNavigate();
  const [step, setStep] = createSignal<Step>("welcome");
  const [currentPath, setCurrentPath] = createSignal("");
  const [defaultPath, setDefaultPath] = createSignal("");
  const [chosenPath, setChosenPath] = createSignal("");
  const [validation, setValidation] = createSignal<PathValidation | null>(null);
  // Validations may overlap; the answer that arrives last is kept.
  const [validations, setValidations] = createSignal(0);
  const [busy, setBusy] = createSignal(false);
  const [error, setError] = createSignal<string | null>(null);
  const [importChoice, setImportChoice] = createSignal<ImportChoice>("fresh");
  const [file, setFile] = createSignal<File | null>(null);
  const [importReport, setImportReport] = createSignal<ImportReport | null>(null);
  const [finalizeResult, setFinalizeResult] = createSignal<RelocationResult | null>(null);

  const validating = () => validations() > 0;
  const relocation = () => chosenPath() !== currentPath();
  const hasErrors = () => (validation()?.errors.length ?? 0) > 0;
  const canReset = () => defaultPath() !== "" && defaultPath() !== chosenPath();

  onMount(async () => {
    try {
      const [current, recommended] = await Promise.all([first_time_get_current_vault_path(), first_time_get_default_path()]);
      setCurrentPath(current);
      setDefaultPath(recommended);
      setChosenPath(current);
    } catch (failure) {
      setError(String(failure));
    }
  });

  const validate = async (path: string) => {
    setValidations((count) => count + 1);
    setError(null);
    try {
      setValidation(await first_time_validate_path<PathValidation>(path));
    } catch (failure) {
      // The earlier validation stays on screen.
      setError(String(failure));
    } finally {
      setValidations((count) => count - 1);
    }
  };

  const choose = (path: string) => {
    setChosenPath(path);
    void validate(path);
  };

  const pickFolder = async () => {
    setError(null);
    try {
      const picked = await first_time_pick_directory();
      if (picked) choose(picked);
    } catch (failure) {
      setError(`Не удалось открыть выбор папки: ${String(failure)}`);
    }
  };

  const finish = async () => {
    if (busy()) return;
    setBusy(true);
    setError(null);
    try {
      if (relocation()) {
        setFinalizeResult(await first_time_finalize_setup<RelocationResult>(chosenPath()));
        setStep("done");
        return;
      }
      if (importChoice() === "import") {
        const archive = file();
        if (!archive) {
          setError("Выберите ZIP-файл для импорта или вернитесь назад и выберите «Начать с чистого листа».");
          return;
        }
        setImportReport(await vault_import<ImportReport>(archive, true, true));
      }
      // The chosen folder is the current one here: the native side only marks the set-up done.
      await first_time_finalize_setup(chosenPath());
      setStep("done");
    } catch (failure) {
      setError(vaultFailureText(String(failure)));
    } finally {
      setBusy(false);
    }
  };

  const leave = async () => {
    if (finalizeResult()?.restart_required) {
      try {
        await closeWindow();
        return;
      } catch {
        // The old vault stays in use until the next start.
      }
    }
    navigate("/", { replace: true });
  };

  const Stepper = () => (
    <ol class={styles.stepper} aria-label="Шаги настройки">
      <For each={STEPS}>
        {(each, index) => {
          const current = () => STEPS.indexOf(step());
          return (
            <li
              class={styles.stepDot}
              classList={{ [styles.stepDone]: index() < current(), [styles.stepCurrent]: index() === current() }}
              aria-current={each === step() ? "step" : undefined}
            >
              {index() + 1}
            </li>
          );
        }}
      </For>
    </ol>
  );

  const Welcome = () => (
    <>
      <h1 class={styles.title}>Добро пожаловать в Quillon</h1>
      <p>
        Это пошаговая настройка, которая запускается один раз. Ваши данные (БД, настройки, токены) теперь хранятся в
        отдельной папке{NO_BREAK_SPACE}— <b>Хранилище данных (Vault)</b>
        {NO_BREAK_SPACE}— независимо от приложения. Обновления Quillon больше не удаляют вашу историю.
      </p>
      <div class={styles.infoBox}>
        <div class={styles.infoTitle}>Что это даёт:</div>
        <ul>
          <li>Данные переживают любые обновления приложения</li>
          <li>Автоматические резервные копии перед миграциями</li>
          <li>Проверки целостности на старте — повреждения видны сразу</li>
          <li>Экспорт/импорт всего Vault'а одним ZIP-файлом (включая перенос между машинами)</li>
        </ul>
      </div>
      <div class={styles.buttons}>
        <button
          type="button"
          class={styles.primary}
          onClick={() => {
            setStep("path");
            void validate(chosenPath());
          }}
        >
          Продолжить →
        </button>
      </div>
    </>
  );

  const IssueList = (props: { title: string; issues: PathValidation["errors"]; tone: string; hint?: string }) => (
    <div class={props.tone}>
      <div class={styles.issueTitle}>{props.title}</div>
      <ul>
        <For each={props.issues}>{(issue) => <li>{issueText(issue)}</li>}</For>
      </ul>
      <Show when={props.hint}>
        <div class={styles.issueHint}>{props.hint}</div>
      </Show>
    </div>
  );

  const PathStep = () => (
    <>
      <h1 class={styles.title}>Расположение Vault</h1>
      <p>
        Ваши данные будут храниться по этому пути. Вы можете оставить путь по умолчанию (папка «Документы») либо выбрать
        свою папку через кнопку ниже. Если ваши «Документы» перенаправлены в OneDrive — обязательно выберите локальную
        папку (например, на Рабочем столе), иначе облачная синхронизация повредит базу данных.
      </p>
      <div class={styles.pathBox}>
        <div class={styles.pathLabel}>Путь Vault:</div>
        <div class={styles.pathValue} data-testid="chosen-path">
          {chosenPath() || "…"}
        </div>
        <Show when={canReset()}>
          <div class={styles.pathNote}>
            Рекомендуемый по умолчанию: <code>{defaultPath()}</code>
          </div>
        </Show>
      </div>
      <div class={styles.buttons}>
        <button type="button" class={styles.secondary} disabled={validating() || busy()} onClick={() => void pickFolder()}>
          📁 Выбрать другую папку…
        </button>
        <Show when={canReset()}>
          <button
            type="button"
            class={styles.secondary}
            disabled={validating() || busy()}
            onClick={() => choose(defaultPath())}
          >
            🏠 Сбросить на дефолт
          </button>
        </Show>
      </div>
      <Show when={validating()}>
        <div class={styles.muted}>Проверка пути…</div>
      </Show>
      <Show when={validation()}>
        {(checked) => (
          <Show
            when={checked().errors.length > 0 || checked().warnings.length > 0}
            fallback={<div class={styles.ok}>✓ Путь в порядке, замечаний нет.</div>}
          >
            <Show when={checked().errors.length > 0}>
              <IssueList
                title="⛔ Ошибки"
                issues={checked().errors}
                tone={styles.errors}
                hint="Нажмите «📁 Выбрать другую папку» выше, чтобы указать локальный путь."
              />
            </Show>
            <Show when={checked().warnings.length > 0}>
              <IssueList title="⚠️ Предупреждения" issues={checked().warnings} tone={styles.warnings} />
            </Show>
          </Show>
        )}
      </Show>
      <Show when={relocation()}>
        <div class={styles.infoBox}>
          <b>Перенос Vault:</b> вы выбрали путь, отличающийся от текущего ({currentPath()}). При нажатии «Готово»
          приложение скопирует вашу базу данных и настройки в новую папку и предложит перезапустить приложение. Импорт
          ZIP-архива в этом сценарии будет недоступен — вы сможете импортировать его потом через{" "}
          <i>Настройки → База данных → Импорт</i>.
        </div>
      </Show>
      <div class={styles.buttons}>
        <button type="button" class={styles.secondary} onClick={() => setStep("welcome")}>
          ← Назад
        </button>
        <button
          type="button"
          class={styles.primary}
          disabled={validating() || hasErrors() || busy()}
          onClick={() => {
            if (relocation()) {
              void finish();
            } else {
              setError(null);
              setStep("import");
            }
          }}
        >
          {relocation() ? "Готово (перенести Vault) →" : "Продолжить →"}
        </button>
      </div>
    </>
  );

  const ImportStep = () => (
    <>
      <h1 class={styles.title}>Начать с чистого листа или импортировать?</h1>
      <p>
        Если у вас есть ZIP-архив предыдущей установки (из <b>Настройки → База данных → Экспорт Vault</b>) — вы можете
        восстановить все данные сразу. Иначе начнём с пустого Vault и вы настроите подключения к WB и Google Sheets на
        следующем шаге.
      </p>
      <label class={styles.choice}>
        <input
          type="radio"
          name="import-choice"
          checked={importChoice() === "fresh"}
          disabled={busy()}
          onChange={() => setImportChoice("fresh")}
        />
        <span>
          <b>Начать с чистого листа</b>
          <span class={styles.choiceNote}>Пустой Vault. Данные появятся после первой синхронизации с WB.</span>
        </span>
      </label>
      <label class={styles.choice}>
        <input
          type="radio"
          name="import-choice"
          checked={importChoice() === "import"}
          disabled={busy()}
          onChange={() => setImportChoice("import")}
        />
        <span>
          <b>Импортировать существующий vault из ZIP</b>
          <span class={styles.choiceNote}>
            Восстановить <code>primary.db</code> из архива (например, со старой машины или из бэкапа поддержки). ZIP
            должен быть создан через «Экспорт Vault» в Quillon.
          </span>
        </span>
      </label>
      <Show when={importChoice() === "import"}>
        <div class={styles.infoBox}>
          <label class={styles.fileLabel}>
            Выберите ZIP-файл:
            <input
              type="file"
              accept=".zip"
              disabled={busy()}
              onChange={(event) => {
                setFile(event.currentTarget.files?.[0] ?? null);
                setError(null);
              }}
            />
          </label>
          <Show when={file()}>
            {(chosen) => (
              <div class={styles.fileName}>
                📄 {chosen().name} ({formatFileSize(chosen().size)})
              </div>
            )}
          </Show>
          <div class={styles.muted}>
            При импорте текущий пустой Vault будет заменён содержимым архива. Если архив создан на другой машине — это
            нормально, vault_id автоматически будет переписан на текущий.
          </div>
        </div>
      </Show>
      <div class={styles.buttons}>
        <button type="button" class={styles.secondary} disabled={busy()} onClick={() => setStep("path")}>
          ← Назад
        </button>
        <button
          type="button"
          class={styles.primary}
          // Without a file the press explains what is missing rather than doing nothing.
          disabled={busy()}
          onClick={() => void finish()}
        >
          {busy() ? (importChoice() === "import" ? "Импортируем…" : "Сохраняем…") : "Готово →"}
        </button>
      </div>
    </>
  );

  const ImportSummary = (props: { report: ImportReport }) => {
    const totals = () => rowTotals(props.report.imported_row_counts);
    return (
      <div class={styles.infoBox}>
        <div class={styles.infoTitle}>Импортировано:</div>
        <div>
          <b>{formatCount(totals().rows)}</b> строк в <b>{totals().tables}</b> таблицах
        </div>
        <div>Архив schema: v{props.report.archive_schema_version}</div>
        <div>Создан приложением версии {props.report.archive_app_version}</div>
        <Show when={props.report.applied_migrations.length > 0}>
          <div>Применены миграции при импорте: v{props.report.applied_migrations.join(", v")}</div>
        </Show>
        <Show when={rawFilesLeftOutText(props.report)}>{(text) => <div>{text()}</div>}</Show>
      </div>
    );
  };

  const Done = () => (
    <Show
      when={finalizeResult()?.restart_required ? finalizeResult() : null}
      fallback={
        <>
          <h1 class={styles.title}>Всё готово ✓</h1>
          <Show
            when={importReport()}
            fallback={
              <p>Vault настроен. Теперь подключите кабинет Wildberries на главной странице и запустите первую синхронизацию.</p>
            }
          >
            {(report) => (
              <>
                <p>
                  Vault настроен, данные из архива импортированы. Можно сразу работать: подключение к WB уже есть в
                  импортированной базе, подключать кабинет заново не нужно.
                </p>
                <ImportSummary report={report()} />
              </>
            )}
          </Show>
          <div class={styles.pathBox}>
            <div class={styles.pathLabel}>Ваши данные будут храниться здесь:</div>
            <div class={styles.pathValue}>{chosenPath()}</div>
          </div>
          <div class={styles.buttons}>
            <button type="button" class={styles.primary} onClick={() => void leave()}>
              Перейти в приложение →
            </button>
          </div>
        </>
      }
    >
      {(moved) => (
        <>
          <h1 class={styles.title}>Vault перенесён ✓</h1>
          <p>
            Ваша база данных и настройки скопированы в новое расположение.
            <b> Перезапустите приложение, чтобы открыть новый Vault.</b>
          </p>
          <div class={styles.pathBox}>
            <div class={styles.pathLabel}>Новый путь Vault:</div>
            <div class={styles.pathValue}>{moved().new_path}</div>
            <div class={styles.pathNote}>
              Старый Vault остался в <code>{currentPath()}</code> как ручной бэкап. После проверки работы приложения в
              новом месте можете удалить его через Проводник.
            </div>
          </div>
          <div class={styles.buttons}>
            <button type="button" class={styles.primary} onClick={() => void leave()}>
              Закрыть приложение
            </button>
          </div>
        </>
      )}
    </Show>
  );

  return (
    <div class={styles.page}>
      <div class={styles.card}>
        <Stepper />
        <Switch>
          <Match when={step() === "welcome"}>
            <Welcome />
          </Match>
          <Match when={step() === "path"}>
            <PathStep />
          </Match>
          <Match when={step() === "import"}>
            <ImportStep />
          </Match>
          <Match when={step() === "done"}>
            <Done />
          </Match>
        </Switch>
        <Show when={error()}>
          <div class={styles.error} role="alert">
            <div class={styles.errorTitle}>Ошибка</div>
            <div>{error()}</div>
          </div>
        </Show>
      </div>
    </div>
  );
}
