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
 * Takes a successful answer piece by piece as it arrives, instead of as one
 * text parsed at its end.
 */
export interface AnswerReader<T> {
  /** The next piece of the answer's text; the next piece is read once what this returns has settled. */
  take(piece: string): void | Promise<void>;
  /** The result, once the whole answer has been taken; throws when it cannot be read. */
  finish(): T;
}

async function readInPieces<T>(command: string, body: ReadableStream<Uint8Array>, reader: AnswerReader<T>): Promise<T> {
  const stream = body.getReader();
  const decoder = new TextDecoder();
  for (;;) {
    let chunk: ReadableStreamReadResult<Uint8Array>;
    try {
      chunk = await stream.read();
    } catch (e) {
      throw errorText(e);
    }
    try {
      const piece = chunk.done ? decoder.decode() : decoder.decode(chunk.value, { stream: true });
      if (piece) await reader.take(piece);
      if (chunk.done) return reader.finish();
    } catch {
      stream.cancel().catch(() => {});
      throw `Unreadable answer to ${command}`;
    }
  }
}

/**
 * Calls a named command of the program (or of the shell, "plugin:...") with a
 * JSON argument object. Resolves with the command's JSON result; rejects with
 * the command's error text, unchanged. `reader` takes a successful answer as it
 * arrives (see AnswerReader), for answers too long to parse in one go.
 */
export async function invoke<T = unknown>(command: string, args: InvokeArgs = {}, reader?: AnswerReader<T>): Promise<T> {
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
  if (reader && response.status === 200 && response.body) return readInPieces(command, response.body, reader);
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
