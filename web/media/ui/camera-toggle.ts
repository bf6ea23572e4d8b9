// Turning the camera on needs a live camera track: without one, the camera class's stream first.
// Switching on at a host's request goes the same way.
import type { CallEngine } from "@/media/engine";
import { cameraClient } from "@/desktop/camera";
import { toast } from "@/store/toasts";
import { moderationToast, type Media } from "./moderation";

export async function toggleCamera(engine: CallEngine): Promise<void> {
  if (!engine.getSnapshot().localVideoEnabled && !engine.hasLiveVideoTrack()) await engine.toggleVideo(await cameraClient.ensureStream());
  else await engine.toggleVideo();
}

/** The user accepted a host's request to switch a source on: switch it on and say so. */
export async function switchOnAsAsked(engine: CallEngine, media: Media): Promise<void> {
  if (media === "video") {
    if (!engine.getSnapshot().localVideoEnabled) await toggleCamera(engine);
  } else await engine.setAudioPublished(true);
  toast.info(moderationToast({ media, enabled: true }));
}
