// The preview's cross-fade between two controller tracks.
#include "figures/CrossFadeAnimationTracks.h"

#include "engine/QV7_FrameManager.h"

#include <algorithm>

namespace
{
// Milliseconds into the current fade; zero means the next call starts a new fade.
float s_elapsedMs = 0.0f;
// The outgoing track's speed, frozen at the start of the fade and given back at its end.
float s_outgoingSpeed = 0.0f;
} // namespace

bool CrossFadeAnimationTracks(ID3DXAnimationController* controller, UINT incomingTrack, UINT outgoingTrack,
                              float durationMs, float rate)
{
    // With no controller there is nothing to fade, and the fade is reported as done.
    if (!controller)
        return true;
    const float frameMs = g_frameManager ? g_frameManager->m_LastFrameMs : 0.0f;
    // On the first frame the incoming track rewinds and the outgoing one holds still; the weights
    // are left as they are until the next frame.
    if (s_elapsedMs == 0.0f)
    {
        controller->SetTrackPosition(incomingTrack, 0.0);
        D3DXTRACK_DESC outgoing{};
        controller->GetTrackDesc(outgoingTrack, &outgoing);
        s_outgoingSpeed = outgoing.Speed;
        controller->SetTrackSpeed(outgoingTrack, 0.0f);
        s_elapsedMs += frameMs;
    }
    else
    {
        s_elapsedMs += frameMs;
        // The last frame may pass the duration: the weights never pass 1.
        const float w = std::clamp(rate * 0.000001f * s_elapsedMs, 0.0f, 1.0f);
        controller->SetTrackWeight(incomingTrack, w);
        controller->SetTrackWeight(outgoingTrack, 1.0f - w);
    }
    // With durationMs 500 and rate 2000, 250 ms into the fade gives weights of 0.5 and 0.5.
    if (s_elapsedMs <= durationMs)
        return false;
    s_elapsedMs = 0.0f;
    controller->SetTrackSpeed(outgoingTrack, s_outgoingSpeed);
    return true;
}

void CancelAnimationCrossFade()
{
    s_elapsedMs = 0.0f;
}
