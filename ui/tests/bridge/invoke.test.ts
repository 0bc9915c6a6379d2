import { afterEach, describe, expect, it, vi } from "vitest";
import { invoke } from "../../src/bridge/invoke";
import { convertFileSrc } from "../../src/bridge/file-src";

interface Sent {
  url: string;
  init: RequestInit;
}

function fakeFetch(status: number, body: string) {
  const sent: Sent[] = [];
  vi.stubGlobal(
    "fetch",
    vi.fn(async (url: string, init: RequestInit) => {
      sent.push({ url, init });
      return new Response(body, { status });
    }),
  );
  return sent;
}

afterEach(() => vi.unstubAllGlobals());

describe("invoke", () => {
  it("posts the JSON arguments to /invoke/<percent-encoded name> with the window label", async () => {
    const sent = fakeFetch(200, '{"ok":true}');
    await expect(invoke("plugin:event|emit_to", { event: "x", payload: [1] })).resolves.toEqual({ ok: true });
    expect(sent[0].url).toBe("/invoke/plugin%3Aevent%7Cemit_to");
    expect(sent[0].init.method).toBe("POST");
    expect(JSON.parse(sent[0].init.body as string)).toEqual({ event: "x", payload: [1] });
    expect((sent[0].init.headers as Record<string, string>)["X-Orvanta-Window"]).toBe("main");
  });

  it.each([
    ["#mini", "mini"],
    ["", "main"],
    ["#", "main"],
    ["#minis", "main"],
    ["#MINI", "main"],
  ])("labels a page with hash %j as %s", async (hash, label) => {
    vi.resetModules();
    vi.stubGlobal("location", { hash });
    const fresh = await import("../../src/bridge/invoke");
    const sent = fakeFetch(200, "null");
    await fresh.invoke("get_settings");
    expect((sent[0].init.headers as Record<string, string>)["X-Orvanta-Window"]).toBe(label);
  });

  it("keeps the label of the hash it booted with", async () => {
    vi.resetModules();
    const place = { hash: "#mini" };
    vi.stubGlobal("location", place);
    const fresh = await import("../../src/bridge/invoke");
    const sent = fakeFetch(200, "null");
    await fresh.invoke("a");
    place.hash = "#elsewhere";
    await fresh.invoke("b");
    expect(sent.map((s) => (s.init.headers as Record<string, string>)["X-Orvanta-Window"])).toEqual(["mini", "mini"]);
  });

  it("sends an empty object when no arguments are given", async () => {
    const sent = fakeFetch(200, "null");
    await expect(invoke("songs_count")).resolves.toBeNull();
    expect(sent[0].init.body).toBe("{}");
  });

  it.each([
    [200, "42", { resolves: 42 }],
    [200, '"text"', { resolves: "text" }],
    [200, "[1,2]", { resolves: [1, 2] }],
    [400, '"Command foo not found"', { rejects: "Command foo not found" }],
    [400, '"Command plugin:window|close not allowed by ACL"', { rejects: "Command plugin:window|close not allowed by ACL" }],
    [401, "unauthorized", { rejects: "Request failed (401): unauthorized" }],
    [403, "", { rejects: "Request failed (403)" }],
    [200, "{not json", { rejects: "Unreadable answer to x" }],
  ])("answer %d %s", async (status, body, outcome) => {
    fakeFetch(status, body);
    const call = invoke("x");
    if ("resolves" in outcome) await expect(call).resolves.toEqual(outcome.resolves);
    else await expect(call).rejects.toBe(outcome.rejects);
  });

  it("rejects with the error text when the request cannot be made", async () => {
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => {
        throw new TypeError("Failed to fetch");
      }),
    );
    await expect(invoke("x")).rejects.toBe("Failed to fetch");
  });
});

describe("convertFileSrc", () => {
  it.each([
    ["/home/me/Music/song.mp3", "/asset/%2Fhome%2Fme%2FMusic%2Fsong.mp3"],
    ["/m/a b#c?d%e&f.flac", "/asset/%2Fm%2Fa%20b%23c%3Fd%25e%26f.flac"],
    ["/m/Ünïcødé/தமிழ்.m4a", `/asset/${encodeURIComponent("/m/Ünïcødé/தமிழ்.m4a")}`],
  ])("%s -> %s", (path, url) => {
    expect(convertFileSrc(path)).toBe(url);
  });
});

describe("invoke reading a long answer as it arrives", () => {
  // An answer sent in pieces, as a long one arrives over the bridge.
  function piecewise(status: number, pieces: (string | Uint8Array)[]) {
    const bytes = new TextEncoder();
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => {
        const body = new ReadableStream<Uint8Array>({
          start(controller) {
            for (const p of pieces) controller.enqueue(typeof p === "string" ? bytes.encode(p) : p);
            controller.close();
          },
        });
        return new Response(body, { status });
      }),
    );
  }
  // A reader that keeps the pieces and answers with their parsed whole.
  function keeper() {
    const pieces: string[] = [];
    return { pieces, reader: { take: (p: string) => void pieces.push(p), finish: () => JSON.parse(pieces.join("")) } };
  }

  it("hands the reader each piece, a character split between pieces whole, and answers what it finishes with", async () => {
    const text = '{"songs":[{"t":"Sigur Rós"},{"t":"b"}],"n":2}';
    const all = new TextEncoder().encode(text);
    const cut = new TextEncoder().encode(text.slice(0, text.indexOf("ó"))).length + 1;
    piecewise(200, [all.slice(0, 12), all.slice(12, cut), all.slice(cut, 34), all.slice(34)]);
    const { pieces, reader } = keeper();
    await expect(invoke("playlist", { id: 1 }, reader)).resolves.toEqual(JSON.parse(text));
    expect(pieces.length).toBeGreaterThan(1);
    expect(pieces.join("")).toBe(text);
    expect(pieces.some((p) => p.includes("\ufffd"))).toBe(false);
  });

  it("does not hand a refusal to the reader", async () => {
    piecewise(400, ['"no such', ' playlist"']);
    const { pieces, reader } = keeper();
    await expect(invoke("playlist", { id: 9 }, reader)).rejects.toBe("no such playlist");
    expect(pieces).toEqual([]);
  });

  it("an answer the reader cannot read is refused as unreadable", async () => {
    piecewise(200, ['{"songs":[', "oops"]);
    const { reader } = keeper();
    await expect(invoke("playlist", { id: 2 }, reader)).rejects.toBe("Unreadable answer to playlist");
  });
});
