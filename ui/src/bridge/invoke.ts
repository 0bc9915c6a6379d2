import { currentWindowLabel } from "./window-label";

export type InvokeArgs = Record<string, unknown>;

// Text of a failed call that never reached the command layer.
function transportError(status: number, body: string): string {
  const text = body.trim();
  return text ? `Request failed (${status}): ${text}` : `Request failed (${status})`;
}

function errorText(e: unknown): string {
  if (typeof e === "string") return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

/** Resolves after the next frame has been drawn (at once where nothing draws frames). */
function afterNextFrame(): Promise<void> {
  if (typeof requestAnimationFrame !== "function") return Promise.resolve();
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
}

/**
 * The answer's text. With `watch`, it is read as it arrives and `watch` is
 * shown the text so far after each piece of a successful answer, until it
 * returns true; what it did with that text is drawn before the rest is read.
 */
async function bodyText(response: Response, watch?: (soFar: string) => boolean): Promise<string> {
  if (!watch || response.status !== 200 || !response.body) return response.text();
  const reader = response.body.getReader();
  const decoder = new TextDecoder();
  let text = "";
  let watching = true;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return text + decoder.decode();
    text += decoder.decode(value, { stream: true });
    if (watching && watch(text)) {
      watching = false;
      await afterNextFrame();
    }
  }
}

/**
 * Calls a named command of the program (or of the shell, "plugin:...") with a
 * JSON argument object. Resolves with the command's JSON result; rejects with
 * the command's error text, unchanged. `watch` (see bodyText) lets a caller use
 * the start of a long answer before all of it has arrived.
 */
export async function invoke<T = unknown>(command: string, args: InvokeArgs = {}, watch?: (soFar: string) => boolean): Promise<T> {
  let response: Response;
  try {
    response = await fetch(`/invoke/${encodeURIComponent(command)}`, {
      method: "POST",
      credentials: "same-origin",
      headers: {
        "Content-Type": "application/json",
        "X-Orvanta-Window": currentWindowLabel(),
      },
      body: JSON.stringify(args ?? {}),
    });
  } catch (e) {
    throw errorText(e);
  }
  let body: string;
  try {
    body = await bodyText(response, watch);
  } catch (e) {
    throw errorText(e);
  }
  if (response.status === 200) {
    try {
      return (body ? JSON.parse(body) : null) as T;
    } catch {
      throw `Unreadable answer to ${command}`;
    }
  }
  if (response.status === 400) {
    let rejection: unknown;
    try {
      rejection = JSON.parse(body);
    } catch {
      rejection = body;
    }
    throw rejection;
  }
  throw transportError(response.status, body);
}
