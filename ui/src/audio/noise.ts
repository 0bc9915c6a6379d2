// Generated buffers: the space effect's impulse and the speaker test's pink noise.

export interface BufferMaker {
  sampleRate: number;
  createBuffer(channels: number, length: number, rate: number): AudioBuffer;
}

/** A decaying noise tail of `seconds` with a 4 ms attack, per channel. */
export function makeImpulse(ctx: BufferMaker, seconds: number, random = Math.random): AudioBuffer {
  const rate = ctx.sampleRate;
  const n = Math.max(1, Math.floor(rate * seconds));
  const a = Math.floor(rate * 0.004);
  const buffer = ctx.createBuffer(2, n, rate);
  for (let c = 0; c < 2; c++) {
    const data = buffer.getChannelData(c);
    for (let i = 0; i < n; i++) {
      data[i] = (random() * 2 - 1) * Math.pow(1 - i / n, 3.2) * Math.min(1, i / Math.max(1, a));
    }
  }
  return buffer;
}

/** Pink noise (Paul Kellet's filter) with 20 ms fades at both ends. */
export function pinkNoise(ctx: BufferMaker, seconds = 1, random = Math.random): AudioBuffer {
  const rate = ctx.sampleRate;
  const n = Math.floor(rate * seconds);
  const f = Math.floor(rate * 0.02);
  const buffer = ctx.createBuffer(1, Math.max(1, n), rate);
  const data = buffer.getChannelData(0);
  let b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
  for (let i = 0; i < n; i++) {
    const w = random() * 2 - 1;
    b0 = 0.99886 * b0 + 0.0555179 * w;
    b1 = 0.99332 * b1 + 0.0750759 * w;
    b2 = 0.969 * b2 + 0.153852 * w;
    b3 = 0.8665 * b3 + 0.3104856 * w;
    b4 = 0.55 * b4 + 0.5329522 * w;
    b5 = -0.7616 * b5 - 0.016898 * w;
    const edge = f > 0 ? Math.min(1, i / f, (n - i) / f) : 1;
    data[i] = (b0 + b1 + b2 + b3 + b4 + b5 + b6 + 0.5362 * w) * 0.11 * edge;
    b6 = 0.115926 * w;
  }
  return buffer;
}
