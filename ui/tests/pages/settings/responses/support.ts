// A vault's automatic-answer records as the native side answers them, for the tab's tests.
import { newRule, type Rule } from "../../../../src/pages/settings/responses/records";
import { ok } from "../../../api/fake_transport";
import type { FakeShell } from "../../../support/fake_shell";

export const SETTINGS = {
  seller_id: 1,
  auto_send_enabled: false,
  auto_send_delay_minutes: 10,
  daily_auto_send_cap: 50,
  daily_count_today: 7,
  daily_count_date: "2026-12-15",
  catch_up_mode: false,
  catch_up_started_at: null,
  template_variability_random: true,
  updated_at: "2026-12-01T00:00:00Z",
};

/** A stored rule: the editor's fresh one with an id, a name, a priority and stored times. */
export function rule(id: number, priority: number, fields: Partial<Rule> = {}): Rule {
  const stamp = "2026-12-01T00:00:00Z";
  return { ...newRule(0), id, name: `Правило ${id}`, priority, created_at: stamp, updated_at: stamp, ...fields };
}

export const group = (id: number, name: string) => ({ id, name, description: null, seller_id: 1, created_at: "2026-12-01T00:00:00Z" });

export const variant = (id: number, groupId: number, text: string) => ({
  id,
  group_id: groupId,
  text,
  enabled: true,
  use_count: 0,
  last_used_at: null,
  seller_id: 1,
  created_at: "2026-12-01T00:00:00Z",
});

/** Answers the six loads: settings, rules 3, 1, 2 by priority, two groups, and what `extra` adds. */
export function answerLoads(shell: FakeShell, extra: Record<string, unknown> = {}) {
  const answers: Record<string, unknown> = {
    get_response_settings: SETTINGS,
    get_response_rules: [rule(10, 3), rule(11, 1, { template_group_id: 1 }), rule(12, 2, { template_group_id: 7 })],
    get_response_template_groups: [group(1, "thanks_5"), group(2, "sorry_low")],
    get_response_templates: [variant(100, 1, "Спасибо, {userName}!"), variant(101, 1, "Благодарим!"), variant(102, 2, "Простите")],
    count_response_queue: [],
    list_response_audit: [],
    ...extra,
  };
  for (const [command, value] of Object.entries(answers)) shell.answer(command, value);
}

/** Answers the queue's counts and pages as the native side keeps `entries`: by status, newest first. */
export function answerQueue(shell: FakeShell, entries: { status: string; created_at: string }[]) {
  const statuses = [...new Set(entries.map((entry) => entry.status))].sort();
  shell.answer("count_response_queue", statuses.map((status) => ({ status, count: entries.filter((entry) => entry.status === status).length })));
  shell.transport.answer("list_response_queue_page", (body) => {
    const { status, offset, limit } = body as { status: string; offset: number; limit: number };
    const ofStatus = entries.filter((entry) => entry.status === status).sort((a, b) => (a.created_at < b.created_at ? 1 : -1));
    return ok(ofStatus.slice(offset, offset + limit));
  });
}
