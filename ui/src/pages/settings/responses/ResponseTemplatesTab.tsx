// The settings tab "Шаблоны ответов": the control panel of the automatic answers to reviews. It
// loads its six lists on mount and reloads each one alone after a change that touches it; at most
// one editor dialog is open on top.
import { createSignal, Match, onMount, Show, Switch } from "solid-js";
import {
  get_response_rules,
  get_response_settings,
  get_response_template_groups,
  get_response_templates,
  list_response_audit,
} from "../../../api/commands";
import AuditLog from "./AuditLog";
import GroupEditor from "./GroupEditor";
import QueueList from "./QueueList";
import { createQueuePages } from "./queuePages";
import { newGroup, newRule, newVariant, type AuditEntry, type ResponseSettings, type Rule, type TemplateGroup, type TemplateVariant } from "./records";
import RuleEditor from "./RuleEditor";
import RulesList from "./RulesList";
import SettingsBlock from "./SettingsBlock";
import TemplateGroupsList from "./TemplateGroupsList";
import VariantEditor from "./VariantEditor";
import { errorText } from "../../../shared/errorPrefix";
import styles from "./ResponseTemplatesTab.module.css";

const AUDIT_LIMIT = 200;

type Editor = { kind: "rule"; rule: Rule } | { kind: "group"; group: TemplateGroup } | { kind: "variant"; variant: TemplateVariant } | null;

/** One of the tab's lists and its loader; the tab has no status line, so a failed load is logged. */
function createList<T>(what: string, fetch: () => Promise<T>, initial: T) {
  const [value, setValue] = createSignal<T>(initial);
  const load = async () => {
    try {
      const next = await fetch();
      setValue(() => next);
    } catch (failure) {
      console.error(`Не удалось загрузить ${what}:`, errorText(failure));
    }
  };
  return { value, setValue, load };
}

export default function ResponseTemplatesTab() {
  const settings = createList<ResponseSettings | null>("настройки", () => get_response_settings<ResponseSettings>(), null);
  const rules = createList<Rule[]>("правила", () => get_response_rules<Rule[]>(), []);
  const groups = createList<TemplateGroup[]>("группы шаблонов", () => get_response_template_groups<TemplateGroup[]>(), []);
  const variants = createList<TemplateVariant[]>("варианты шаблонов", () => get_response_templates<TemplateVariant[]>(), []);
  const queue = createQueuePages((failure) => console.error("Не удалось загрузить очередь:", errorText(failure)));
  const audit = createList<AuditEntry[]>("журнал", () => list_response_audit<AuditEntry[]>(AUDIT_LIMIT, 0), []);
  const [editor, setEditor] = createSignal<Editor>(null);
  const close = () => setEditor(null);

  onMount(() => {
    for (const list of [settings, rules, groups, variants, queue, audit]) void list.load();
  });

  const saved = (reload: () => Promise<void>) => () => {
    close();
    void reload();
  };

  return (
    <div class={styles.tab}>
      <div class={styles.infoBox}>
        <div class={styles.infoTitle}>📖 Что это за раздел?</div>
        <div class={styles.infoBody}>
          Здесь настраиваются правила, которые автоматически классифицируют отзывы, и шаблоны ответов. Правила проверяются по
          приоритету — от меньшего числа к большему, — и срабатывает первое подходящее. Ответ выбирается случайно из группы шаблонов
          правила, а токены вроде <code>{"{userName}"}</code> и <code>{"{productName}"}</code> подставляются из отзыва. Главный
          переключатель полностью выключает автоматическую отправку: тогда движок только пишет предложения в журнал, и каждый ответ вы
          подтверждаете вручную. По умолчанию он выключен — включайте его только после того, как отредактируете шаблоны.
        </div>
      </div>
      <Show when={settings.value()}>
        {(current) => (
          <SettingsBlock
            saved={current()}
            onSaved={(record) => {
              settings.setValue(record);
              void settings.load();
            }}
          />
        )}
      </Show>
      <RulesList
        rules={rules.value()}
        groups={groups.value()}
        onNew={() => setEditor({ kind: "rule", rule: newRule(rules.value().length) })}
        onEdit={(rule) => setEditor({ kind: "rule", rule })}
        onReload={() => void rules.load()}
      />
      <TemplateGroupsList
        groups={groups.value()}
        variants={variants.value()}
        onNewGroup={() => setEditor({ kind: "group", group: newGroup() })}
        onEditGroup={(group) => setEditor({ kind: "group", group })}
        onNewVariant={(group) => setEditor({ kind: "variant", variant: newVariant(group.id) })}
        onEditVariant={(variant) => setEditor({ kind: "variant", variant })}
        onReloadGroups={() => void groups.load()}
        onReloadVariants={() => void variants.load()}
      />
      <QueueList pages={queue} />
      <AuditLog entries={audit.value()} onReload={() => void audit.load()} />
      <Switch>
        <Match when={editorOf(editor(), "rule")}>
          {(open) => <RuleEditor rule={open().rule} groups={groups.value()} onClose={close} onSaved={saved(rules.load)} />}
        </Match>
        <Match when={editorOf(editor(), "group")}>
          {(open) => <GroupEditor group={open().group} onClose={close} onSaved={saved(groups.load)} />}
        </Match>
        <Match when={editorOf(editor(), "variant")}>
          {(open) => (
            <VariantEditor
              variant={open().variant}
              groups={groups.value()}
              rules={rules.value()}
              onClose={close}
              onSaved={saved(variants.load)}
            />
          )}
        </Match>
      </Switch>
    </div>
  );
}

/** The open editor when it is of `kind`. */
function editorOf<Kind extends NonNullable<Editor>["kind"]>(editor: Editor, kind: Kind) {
  return editor?.kind === kind ? (editor as Extract<NonNullable<Editor>, { kind: Kind }>) : null;
}
