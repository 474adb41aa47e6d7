import type { Plugin, Rule } from "postcss";

/**
 * The dark tokens are written once, under :root[data-color-scheme="dark"]. The same values must apply
 * while no scheme is chosen and the system prefers dark (the pre-load script leaves the attribute
 * unset then), so this copies that rule into a prefers-color-scheme media block for
 * :root:not([data-color-scheme]). Only there does the inset shadow take its dark value: a chosen dark
 * scheme keeps the light one.
 */
const CHOSEN_DARK = ':root[data-color-scheme="dark"]';
const SYSTEM_DARK = ":root:not([data-color-scheme])";
const SYSTEM_ONLY_DECLARATIONS = { "--shadow-inset-sm": "inset 0 1px 0 #ffffff0f, inset 0 -1px 0 #0003" };

export function systemDarkScheme(): Plugin {
  return {
    postcssPlugin: "quillon-system-dark-scheme",
    Once(root, { AtRule }) {
      root.walkRules((rule: Rule) => {
        if (rule.selector !== CHOSEN_DARK || rule.parent?.type !== "root") return;
        const systemRule = rule.clone({ selector: SYSTEM_DARK });
        for (const [prop, value] of Object.entries(SYSTEM_ONLY_DECLARATIONS)) {
          systemRule.append({ prop, value, source: rule.source });
        }
        const media = new AtRule({ name: "media", params: "(prefers-color-scheme: dark)", source: rule.source });
        media.append(systemRule);
        rule.after(media);
      });
    },
  };
}
