// The category picker's tree: roots in list order, each either an option of its own or a group of
// its children, filtered by flow type when the picker has one.
import type { DdsCategoryRow, FlowType } from "./types";

export type CategoryChoice =
  | { kind: "option"; id: number; name: string }
  | { kind: "group"; name: string; options: { id: number; name: string }[] };

export function categoryChoices(categories: DdsCategoryRow[], flow?: FlowType | null): CategoryChoice[] {
  const roots = categories.filter((category) => category.parent_id === null && (!flow || category.flow_type === flow));
  return roots.map((root) => {
    const children = categories.filter(
      (child) => child.parent_id === root.id && (!flow || (child.flow_type ?? root.flow_type) === flow),
    );
    if (children.length === 0) return { kind: "option", id: root.id!, name: root.name };
    return { kind: "group", name: root.name, options: children.map((child) => ({ id: child.id!, name: child.name })) };
  });
}

/** The text the picker shows for `id`: its option's name, else (none, or not among the flow's options) the placeholder. */
export function categoryLabel(categories: DdsCategoryRow[], flow: FlowType | null | undefined, id: number | null | undefined, placeholder: string): string {
  if (id == null) return placeholder;
  for (const choice of categoryChoices(categories, flow)) {
    const options = choice.kind === "option" ? [choice] : choice.options;
    const found = options.find((option) => option.id === id);
    if (found) return found.name;
  }
  return placeholder;
}
