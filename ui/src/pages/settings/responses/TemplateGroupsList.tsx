// The template groups with their variants: each group folds open on a click and keeps that while
// the tab is shown; groups and variants are edited in their dialogs or deleted after a question.
import { createSignal, For, Show } from "solid-js";
import { delete_response_template, delete_response_template_group, save_response_template } from "../../../api/commands";
import { formatRelativeTime, pluralRu } from "../../../shared/format";
import { confirmed } from "../conventions";
import { TOKENS, type TemplateGroup, type TemplateVariant } from "./records";
import { runThenReload } from "./listActions";
import styles from "./ResponseTemplatesTab.module.css";

export const variantCount = (count: number): string => `${count} ${pluralRu(count, "вариант", "варианта", "вариантов")}`;

export default function TemplateGroupsList(props: {
  groups: TemplateGroup[];
  variants: TemplateVariant[];
  onNewGroup: () => void;
  onEditGroup: (group: TemplateGroup) => void;
  onNewVariant: (group: TemplateGroup) => void;
  onEditVariant: (variant: TemplateVariant) => void;
  onReloadGroups: () => void;
  onReloadVariants: () => void;
}) {
  const [open, setOpen] = createSignal<ReadonlySet<number>>(new Set());
  const toggleOpen = (id: number) =>
    setOpen((current) => {
      const next = new Set(current);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });
  const variantsOf = (group: TemplateGroup) => props.variants.filter((variant) => variant.group_id === group.id);


  const removeGroup = (group: TemplateGroup) => {
    const question =
      "Удалить группу шаблонов? Все варианты внутри тоже удалятся. Правила, ссылающиеся на эту группу, получат пустой template_group_id.";
    if (!confirmed(question)) return;
    void runThenReload(
      () => delete_response_template_group(group.id),
      () => {
        props.onReloadGroups();
        props.onReloadVariants();
      },
    );
  };
  const removeVariant = (variant: TemplateVariant) => {
    if (confirmed("Удалить вариант шаблона?")) void runThenReload(() => delete_response_template(variant.id), props.onReloadVariants);
  };
  const toggleVariant = (variant: TemplateVariant) =>
    void runThenReload(() => save_response_template({ ...variant, enabled: !variant.enabled }), props.onReloadVariants);

  return (
    <section class={styles.section}>
      <div class={styles.sectionHeader}>
        <h3 class={styles.sectionTitle}>📝 Группы шаблонов и варианты</h3>
        <button type="button" class={styles.primaryBtn} onClick={() => props.onNewGroup()}>
          + Новая группа
        </button>
      </div>
      <div class={styles.tokensHelpRow}>
        <span>Доступные токены в шаблонах:</span>
        <For each={TOKENS}>
          {(token) => (
            <span class={styles.tokenChip} title={token.description}>
              {token.token}
            </span>
          )}
        </For>
      </div>
      <Show
        when={props.groups.length > 0}
        fallback={
          <div class={styles.emptyState}>
            Групп шаблонов нет. По миграции v9 должны были засеяться 8 default групп — если их нет, проверьте что schema_version=9 в
            _meta.
          </div>
        }
      >
        <div class={styles.groupsList}>
          <For each={props.groups}>
            {(group) => (
              <div class={styles.groupCard} data-testid="group-card">
                <div class={styles.groupHeader} onClick={() => toggleOpen(group.id)}>
                  <div class={styles.groupHeaderMain}>
                    <span class={styles.groupChevron}>{open().has(group.id) ? "▼" : "▶"}</span>
                    <span class={styles.groupName}>{group.name}</span>
                    <span class={styles.groupCount}>{variantCount(variantsOf(group).length)}</span>
                  </div>
                  <div class={styles.groupHeaderActions} onClick={(event) => event.stopPropagation()}>
                    <button type="button" class={styles.iconBtn} title="Изменить группу" onClick={() => props.onEditGroup(group)}>
                      ✏️
                    </button>
                    <button type="button" class={styles.iconBtn} title="Удалить группу" onClick={() => removeGroup(group)}>
                      🗑
                    </button>
                  </div>
                </div>
                <Show when={group.description}>
                  <div class={styles.groupDescription}>{group.description}</div>
                </Show>
                <Show when={open().has(group.id)}>
                  <div class={styles.variantsList}>
                    <For each={variantsOf(group)}>
                      {(variant) => (
                        <div class={variant.enabled ? styles.variantRow : `${styles.variantRow} ${styles.variantDisabled}`} data-testid="variant-row">
                          <div class={styles.ruleBody}>
                            <div class={styles.variantText}>{variant.text}</div>
                            <div class={styles.variantMeta}>
                              <span class={styles.variantUseCount} title="Сколько раз использован">
                                ↻ {variant.use_count}
                              </span>
                              <Show when={variant.last_used_at}>
                                {(usedAt) => <span class={styles.variantLastUsed}> посл.: {formatRelativeTime(usedAt())}</span>}
                              </Show>
                            </div>
                          </div>
                          <div class={styles.variantActions}>
                            <label class={styles.miniToggle}>
                              <input type="checkbox" checked={variant.enabled} onChange={() => toggleVariant(variant)} />
                              {variant.enabled ? "Вкл." : "Выкл."}
                            </label>
                            <button type="button" class={styles.iconBtn} title="Изменить вариант" onClick={() => props.onEditVariant(variant)}>
                              ✏️
                            </button>
                            <button type="button" class={styles.iconBtn} title="Удалить вариант" onClick={() => removeVariant(variant)}>
                              🗑
                            </button>
                          </div>
                        </div>
                      )}
                    </For>
                    <button type="button" class={styles.addVariantBtn} onClick={() => props.onNewVariant(group)}>
                      + Добавить вариант
                    </button>
                  </div>
                </Show>
              </div>
            )}
          </For>
        </div>
      </Show>
    </section>
  );
}
