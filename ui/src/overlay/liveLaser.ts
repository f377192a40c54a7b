// The laser on the host's live-shapes layer: this view computes the trails'
// pictures and the host paints them the moment they change, and steps their
// fade on its own timer. With each sample of a laser stroke the host gets the
// picture now and the next ~100 ms, with the head it joins to its pointer;
// once the pointer rests, and when the trails are left to fade, the whole fade
// to its end, so that the tail fades without this view's frames.
import type { LiveShapesPicture } from '../shared/protocol';
import type { TimerHost } from './engine/laser';
import { LASER_TICK_MS, laserHead } from './engine/laser';
import { laserActiveEnd, laserFadeSchedule, laserFrames, laserShapes, numbersIn, type LaserTrails } from './engine/laser-pictures';
import { INK_REST_MS } from './engine/stroke-kinds';

/** Pictures sent ahead of a moving laser, AHEAD_MS apart: about 100 ms of its fade, should the next move come late. */
const AHEAD_FRAMES = 3;
const AHEAD_MS = 2 * LASER_TICK_MS;
/** Most coordinates in one call, below the host's limit of 200,000. */
const MAX_NUMBERS = 150_000;

export interface LiveLaserHost {
  trails(): LaserTrails;
  now(): number;
  timers: TimerHost;
  /** Whether this view's own preview layer draws the laser. */
  drawLaser(on: boolean): void;
  /** The link to the host's live-shapes layer. */
  link: { readonly available: boolean; show(picture: LiveShapesPicture): void };
}

export class LiveLaser {
  /** Fires when a held laser's pointer has rested. */
  private restTimer: number | null = null;
  /** Fires when a resting stroke's picture has faded: its head goes then. */
  private headTimer: number | null = null;
  /** The host was last sent a picture with something in it or to come. */
  private showing = false;

  constructor(private readonly host: LiveLaserHost) {}

  /** The trails changed other than by fading (see the engine's `onLaserChange`). */
  changed(moving: boolean): void {
    this.stopTimers();
    // While the host paints the laser, this view does not: its slower frames would leave a ghost behind.
    this.host.drawLaser(!this.host.link.available);
    if (!moving) {
      this.sendFade(false);
      return;
    }
    this.sendMoving();
    this.restTimer = this.host.timers.setTimeout(() => {
      this.restTimer = null;
      this.sendFade(true);
    }, INK_REST_MS);
  }

  /** Another picture takes the host's layer (a shape being drawn): this view draws the trails again until the next laser change. */
  handBack(): void {
    this.stopTimers();
    this.showing = false;
    this.host.drawLaser(true);
  }

  dispose(): void {
    this.stopTimers();
  }

  /** The picture now and the next few, with the head of the stroke being drawn. */
  private sendMoving(): void {
    const trails = this.host.trails();
    const now = this.host.now();
    this.showing = true;
    this.host.link.show({
      shapes: laserShapes(trails, now),
      frames: laserFrames(trails, now, AHEAD_MS, AHEAD_FRAMES),
      frame_ms: AHEAD_MS,
      ...this.headOf(trails),
    });
  }

  /**
   * The whole fade, ending with nothing. A resting stroke keeps its head
   * (`withHead`), joined to the pointer, until its picture has faded; then
   * the rest of the fade goes again without it.
   */
  private sendFade(withHead: boolean): void {
    const trails = this.host.trails();
    const now = this.host.now();
    const shapes = laserShapes(trails, now);
    const { frames, frameMs } = laserFadeSchedule(trails, now, MAX_NUMBERS - numbersIn(shapes));
    if (shapes.length === 0 && frames.length === 0) {
      if (this.showing) this.host.link.show({ shapes: [] });
      this.showing = false;
      return;
    }
    const head = withHead ? this.headOf(trails) : {};
    this.showing = true;
    this.host.link.show({ shapes, frames, frame_ms: frameMs, ...head });
    if (head.head && trails.active) {
      this.headTimer = this.host.timers.setTimeout(
        () => {
          this.headTimer = null;
          this.sendFade(false);
        },
        laserActiveEnd(trails.active, now) - now,
      );
    }
  }

  private headOf({ active }: LaserTrails): Pick<LiveShapesPicture, 'head'> {
    const head = active && laserHead(active);
    return head && active ? { head: { ...head, color: active.color } } : {};
  }

  private stopTimers(): void {
    if (this.restTimer !== null) this.host.timers.clearTimeout(this.restTimer);
    if (this.headTimer !== null) this.host.timers.clearTimeout(this.headTimer);
    this.restTimer = null;
    this.headTimer = null;
  }
}
