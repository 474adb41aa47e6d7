// The native side as the interface's component tests see it: the client runs over a fake
// transport whose answers each test sets per command (a value, a failure, or an answer held
// back until the test releases it), and events are pushed on the page's one stream.
import { vi } from "vitest";
import { createClient, useClient } from "../../src/api/client";
import { FakeTransport, failed, ok } from "../api/fake_transport";
import type { PostAnswer } from "../../src/api/client";
import { FRESH_STATUS } from "./fresh_status";

export { FRESH_STATUS };

// What a freshly started application answers to the calls every page makes.
const DEFAULTS: Record<string, unknown> = {
  get_status: FRESH_STATUS,
  recovery_get_state: null,
  first_time_is_needed: false,
  get_chart_events: [],
  get_constants: [],
  notifications_unread_count: 0,
  notifications_list: [],
  vault_list_snapshots: [],
  get_reputation_polling_flag: { has_new_feedbacks: false, has_new_questions: false },
  first_time_get_current_vault_path: "/home/user/Documents/Quillon",
  first_time_get_default_path: "/home/user/Documents/Quillon",
  "plugin:notification|is_permission_granted": true,
};

export class FakeShell {
  readonly transport = new FakeTransport();

  constructor() {
    useClient(createClient(this.transport, "page"));
    // The layout writes every balance answer to the console.
    vi.spyOn(console, "log").mockImplementation(() => {});
    for (const [command, value] of Object.entries(DEFAULTS)) this.answer(command, value);
  }

  answer(command: string, value: unknown): void {
    this.transport.answer(command, () => ok(value));
  }

  fail(command: string, text: string): void {
    this.transport.answer(command, () => failed(text));
  }

  /** Answers each call with the next of `answers` (a value, or `{ error }`), the last one repeated. */
  sequence(command: string, answers: unknown[]): void {
    let next = 0;
    this.transport.answer(command, () => {
      const answer = answers[Math.min(next++, answers.length - 1)];
      return isFailure(answer) ? failed(answer.error) : ok(answer);
    });
  }

  /** Calls of `command` wait; each release answers the oldest waiting one. */
  hold(command: string): { release(value: unknown): void; fail(text: string): void; waiting(): number } {
    const waiting: ((answer: PostAnswer) => void)[] = [];
    this.transport.answer(command, () => new Promise<PostAnswer>((resolve) => waiting.push(resolve)));
    return {
      release: (value) => waiting.shift()?.(ok(value)),
      fail: (text) => waiting.shift()?.(failed(text)),
      waiting: () => waiting.length,
    };
  }

  /** The commands called so far, in order. */
  names(): string[] {
    return this.transport.calls.map((call) => call.command);
  }

  callsOf(command: string): unknown[] {
    return this.transport.calls.filter((call) => call.command === command).map((call) => call.body);
  }

  count(command: string): number {
    return this.callsOf(command).length;
  }

  emit(event: string, payload: unknown): void {
    this.transport.stream.emit(event, JSON.stringify(payload));
  }

  listeners(event: string): number {
    return this.transport.streams.reduce((sum, stream) => sum + stream.count(event), 0);
  }
}

function isFailure(answer: unknown): answer is { error: string } {
  return typeof answer === "object" && answer !== null && "error" in answer && Object.keys(answer).length === 1;
}

/** Lets every pending promise and answer run. */
export async function settle(rounds = 10): Promise<void> {
  for (let round = 0; round < rounds; round++) await Promise.resolve();
}
