// Turning the camera on needs a live camera track: without one, the camera class's stream first.
import type { CallEngine } from "@/media/engine";
import { cameraClient } from "@/native/camera";

export async function toggleCamera(engine: CallEngine): Promise<void> {
  if (!engine.getSnapshot().localVideoEnabled && !engine.hasLiveVideoTrack()) await engine.toggleVideo(await cameraClient.ensureStream());
  else await engine.toggleVideo();
}
