// Moving audio parameters: at once, or smoothly towards a target.

export function setParam(param: AudioParam, value: number, ctx: BaseAudioContext, immediate: boolean, constant: number): void {
  if (immediate) {
    param.cancelScheduledValues(0);
    param.value = value;
  } else {
    param.setTargetAtTime(value, ctx.currentTime, constant);
  }
}
