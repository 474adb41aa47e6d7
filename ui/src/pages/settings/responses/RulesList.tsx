// The classification rules by priority: moving one up or down renumbers them all, switching one
// saves it with only its flag changed, and each opens in the rule editor or is deleted.
import { For, Show } from "solid-js";
import { delete_response_rule, reorder_response_rules, save_response_rule } from "../../../api/commands";
import { confirmed } from "../conventions";
import { conditionsSummary, groupBadge } from "./conditionsSummary";
import { byPriority, movedIds, ruleAction, ruleActionLabel, type Rule, type TemplateGroup } from "./records";
import { runThenReload } from "./listActions";
import styles from "./ResponseTemplatesTab.module.css";

export default function RulesList(props: {
  rules: Rule[];
  groups: TemplateGroup[];
  onEdit: (rule: Rule) => void;
  onNew: () => void;
  onReload: () => void;
}) {
  const sorted = () => byPriority(props.rules);

  const change = (run: () => Promise<unknown>) => runThenReload(run, props.onReload);

  const move = (index: number, step: -1 | 1) => void change(() => reorder_response_rules(movedIds(sorted(), index, step)));
  const toggle = (rule: Rule) => void change(() => save_response_rule({ ...rule, enabled: !rule.enabled }));
  const remove = (rule: Rule) => {
    if (confirmed("Удалить правило? Действие необратимо.")) void change(() => delete_response_rule(rule.id));
  };

  return (
    <section class={styles.section}>
      <div class={styles.sectionHeader}>
        <h3 class={styles.sectionTitle}>📋 Правила классификации</h3>
        <button type="button" class={styles.primaryBtn} onClick={() => props.onNew()}>
          + Новое правило
        </button>
      </div>
      <Show
        when={sorted().length > 0}
        fallback={
          <div class={styles.emptyState}>
            Правил пока нет. По умолчанию все отзывы будут попадать в категорию «manual» (предложение seller'у отвечать вручную).
          </div>
        }
      >
        <div class={styles.rulesList}>
          <For each={sorted()}>
            {(rule, index) => (
              <div class={rule.enabled ? styles.ruleRow : `${styles.ruleRow} ${styles.ruleRowDisabled}`} data-testid="rule-row">
                <div class={styles.rulePriority}>
                  <button type="button" class={styles.iconBtn} title="Переместить вверх" disabled={index() === 0} onClick={() => move(index(), -1)}>
                    ▲
                  </button>
                  <span class={styles.priorityNumber}>{rule.priority}</span>
                  <button
                    type="button"
                    class={styles.iconBtn}
                    title="Переместить вниз"
                    disabled={index() === sorted().length - 1}
                    onClick={() => move(index(), 1)}
                  >
                    ▼
                  </button>
                </div>
                <div class={styles.ruleBody}>
                  <div class={styles.ruleName}>
                    <Show when={!rule.enabled}>
                      <span class={styles.ruleDisabledBadge}>выключено</span>{" "}
                    </Show>
                    {rule.name || "(без названия)"}
                  </div>
                  <div class={styles.ruleConditions}>{conditionsSummary(rule)}</div>
                  <div class={styles.ruleAction}>
                    <span class={`${styles.actionBadge} ${styles[ruleAction(rule.action)?.kind ?? ""] ?? ""}`}>{ruleActionLabel(rule.action)}</span>
                    <Show when={rule.template_group_id}>
                      {(groupId) => <span class={styles.templateGroupBadge}>{groupBadge(groupId(), props.groups)}</span>}
                    </Show>
                  </div>
                </div>
                <div class={styles.ruleActions}>
                  <label class={styles.miniToggle}>
                    <input type="checkbox" checked={rule.enabled} onChange={() => toggle(rule)} />
                    {rule.enabled ? "Вкл." : "Выкл."}
                  </label>
                  <button type="button" class={styles.secondaryBtn} onClick={() => props.onEdit(rule)}>
                    ✏️ Изменить
                  </button>
                  <button type="button" class={styles.dangerBtn} onClick={() => remove(rule)}>
                    🗑 Удалить
                  </button>
                </div>
              </div>
            )}
          </For>
        </div>
      </Show>
    </section>
  );
}
