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

/**
 * Calls a named command of the program (or of the shell, "plugin:...") with a
 * JSON argument object. Resolves with the command's JSON result; rejects with
 * the command's error text, unchanged.
 */
export async function invoke<T = unknown>(command: string, args: InvokeArgs = {}): Promise<T> {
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
    body = await response.text();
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
