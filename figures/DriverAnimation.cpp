// Binding a racer's driver to its character and the per-frame animation:
// the steering scrub, the reverse blend, the bump, the seat and the choice
// between the skinned figure and its rigid substitute.
#include "figures/DriverAnimation.h"

#include "engine/QV7_Camera.h"
#include "engine/QV7_FrameManager.h"
#include "figures/AnimatedMesh.h"
#include "figures/QV7_LodObjects.h"
#include "figures/QV7_TriggersSystem.h"
#include "shell/QV7_Logger.h"
#include "shell/QV7_Windows.h"

#include <algorithm>

namespace
{
// Models 0 to 9 have a column each; column 10 serves every other model, including -1 when the
// buggy has no model index.
constexpr int kSeatModels = 10;
// Seat translations (x, y) by character row and model; the last column is
// every model past the tenth.
struct SeatRow
{
    float seat[kSeatModels + 1][2];
};
constexpr SeatRow kPlayers = {{{0, 200},
                               {-15, 170},
                               {15, 210},
                               {-15, 170},
                               {8, 185},
                               {-76, 180},
                               {-76, 180},
                               {-54, 180},
                               {-60, 180},
                               {-12, 130},
                               {0, 200}}};
constexpr SeatRow kCalec = {{{0, 195},
                             {-15, 165},
                             {15, 205},
                             {-15, 165},
                             {8, 180},
                             {-76, 175},
                             {-76, 175},
                             {-54, 175},
                             {-60, 175},
                             {-7, 125},
                             {0, 195}}};
constexpr SeatRow kCassandra = {{{10, 200},
                                 {-5, 170},
                                 {25, 210},
                                 {-5, 170},
                                 {18, 185},
                                 {-66, 180},
                                 {-66, 180},
                                 {-44, 180},
                                 {-50, 180},
                                 {-2, 130},
                                 {10, 200}}};
constexpr SeatRow kBeverly = {{{-10, 200},
                               {-25, 170},
                               {5, 210},
                               {-25, 170},
                               {-2, 185},
                               {-86, 180},
                               {-86, 180},
                               {-64, 180},
                               {-70, 180},
                               {-22, 130},
                               {-10, 200}}};
constexpr SeatRow kGronk = {{{0, 275},
                             {-15, 245},
                             {15, 285},
                             {-15, 245},
                             {8, 260},
                             {-60, 265},
                             {-55, 265},
                             {-54, 255},
                             {-60, 255},
                             {3, 205},
                             {0, 185}}};
// Model 9 is rolled by kTilt radians about z before it is seated.
constexpr int kTiltedModel = 9;
constexpr float kTilt = -0.2f;
constexpr float kFigureScale = 2.5f;

// Any type not listed here uses kPlayers.
const SeatRow& RowOf(int driverType)
{
    switch (driverType)
    {
    case CALEC:
        return kCalec;
    case CASSANDRA:
        return kCassandra;
    case BEVERLY:
        return kBeverly;
    case GRONK:
        return kGronk;
    default:
        return kPlayers;
    }
}

float FrameMs()
{
    return g_frameManager ? g_frameManager->m_LastFrameMs : 0.0f;
}

// Looks up a trigger by the name DriverTriggerName builds from the type and the animation.
const TriggerRecord* Find(const QV7_TriggersSystem& figures, int type, const char* animation)
{
    return figures.FindTrigger(DriverTriggerName(type, animation).c_str());
}

// The trigger's set on the shared controller; null when either is missing.
// The controller keeps its sets for the figure's life, so the reference the
// look-up hands out is given back at once.
ID3DXAnimationSet* SetOf(ID3DXAnimationController* controller, const TriggerRecord* trigger)
{
    ID3DXAnimationSet* set = nullptr;
    if (!controller || !trigger ||
        controller->GetAnimationSetByName(trigger->m_AnimationSetName, &set) != D3D_OK)
        return nullptr;
    if (set)
        set->Release();
    return set;
}

// A missing set gives a period of 0, which Animated refuses.
double PeriodOf(ID3DXAnimationSet* set)
{
    return set ? set->GetPeriod() : 0.0;
}
} // namespace

// Without an IDLE trigger nothing is bound, and the driver's fields keep their old values. The
// other triggers and sets may be missing. The tracks are set up only when Animated holds: each
// plays the idle set at kBindSpeed, track 0 at full weight and the rest at none.
void DriverAnimation::Bind(const FigureCarrier& carrier, int type, const QV7_TriggersSystem& figures)
{
    const TriggerRecord* idle = IsDriverType(type) ? Find(figures, type, "IDLE") : nullptr;
    if (!idle)
    {
        QV7_Logger::Log(g_logger, "ERROR: Driver figure %d not found, the buggy is drawn without a driver",
                        type);
        return;
    }
    owner = carrier;
    driverType = type;
    idleTrigger = idle;
    rightTrigger = Find(figures, type, "STUUR_RECHTS");
    rightBackTrigger = Find(figures, type, "STUUR_RECHTS_TERUG");
    leftTrigger = Find(figures, type, "STUUR_LINKS");
    leftBackTrigger = Find(figures, type, "STUUR_LINKS_TERUG");
    bumpTrigger = Find(figures, type, "BUMP/BOTS");
    reverseTrigger = Find(figures, type, "ACHTERUIT");
    reverseBackTrigger = Find(figures, type, "ACHTERUIT_TERUG");
    // The idle trigger's figure and its controller serve every animation of this driver; the other
    // triggers' sets are looked up on that controller by name.
    figure = idle->m_AnimatedMesh;
    controller = figure ? figure->m_Controller : nullptr;
    idleSet = SetOf(controller, idleTrigger);
    rightSet = SetOf(controller, rightTrigger);
    rightBackSet = SetOf(controller, rightBackTrigger);
    leftSet = SetOf(controller, leftTrigger);
    leftBackSet = SetOf(controller, leftBackTrigger);
    bumpSet = SetOf(controller, bumpTrigger);
    reverseSet = SetOf(controller, reverseTrigger);
    reverseBackSet = SetOf(controller, reverseBackTrigger);
    rightPeriod = PeriodOf(rightSet);
    leftPeriod = PeriodOf(leftSet);
    bumpPeriod = PeriodOf(bumpSet);
    reversePeriod = PeriodOf(reverseSet);
    reverseBackPeriod = PeriodOf(reverseBackSet);
    if (!Animated())
        return;
    for (UINT track = 0; track < kTracks; ++track)
    {
        controller->SetTrackAnimationSet(track, idleSet);
        controller->SetTrackWeight(track, track == 0 ? 1.0f : 0.0f);
        controller->SetTrackEnable(track, TRUE);
        controller->SetTrackSpeed(track, kBindSpeed);
        controller->SetTrackPriority(track, D3DXPRIORITY_HIGH);
        tracks[track].set = idleSet;
    }
}

// Every set must be present and every period positive: PoseOf divides by the steering periods, and
// the targets in Steer scale with them.
bool DriverAnimation::Animated() const
{
    return controller && idleSet && rightSet && rightBackSet && leftSet && leftBackSet && bumpSet &&
           reverseSet && reverseBackSet && rightPeriod > 0.0 && leftPeriod > 0.0 && bumpPeriod > 0.0 &&
           reversePeriod > 0.0 && reverseBackPeriod > 0.0;
}

// The skinned figure needs high detail and a distance of at most kSkinnedDistance. Otherwise the
// rigid figure is drawn when nearer than kRigidDistance, and nothing is drawn beyond that. A
// low-detail setting never gets the skinned figure, however near it is.
DriverAnimation::Figure DriverAnimation::ChooseFigure(float distance, const GameSettings& settings)
{
    const bool highDetail = settings.Detail >= 2 || (settings.Detail == -1 && settings.force_HighResAnim);
    if (distance <= kSkinnedDistance && highDetail)
        return Figure::Skinned;
    return distance < kRigidDistance ? Figure::Rigid : Figure::None;
}

D3DXVECTOR2 DriverAnimation::Seat(int type, int model, bool skinned)
{
    // The skinned Gronk in model 5 sits 10 higher than the table's (-60, 265).
    if (skinned && type == GRONK && model == 5)
        return D3DXVECTOR2(-60.0f, 275.0f);
    const int column = model >= 0 && model < kSeatModels ? model : kSeatModels;
    const float* seat = RowOf(type).seat[column];
    return D3DXVECTOR2(seat[0], seat[1]);
}

// D3DX multiplies row vectors. A vertex is scaled by kFigureScale, tilted for model 9, moved to
// the seat in the buggy's frame and then placed by the buggy's world, so the seat offset itself is
// not scaled. For a player in model 3, the figure is scaled by 2.5 and moved by (-15, 170, 0)
// before buggyWorld applies.
D3DXMATRIX DriverAnimation::SeatMatrix(const D3DXMATRIX& buggyWorld, bool skinned) const
{
    const int model = owner.modelIndex ? *owner.modelIndex : -1;
    const D3DXVECTOR2 seat = Seat(driverType, model, skinned);
    D3DXMATRIX m, tilt, place;
    D3DXMatrixScaling(&m, kFigureScale, kFigureScale, kFigureScale);
    if (model == kTiltedModel)
    {
        D3DXMatrixRotationZ(&tilt, kTilt);
        D3DXMatrixMultiply(&m, &m, &tilt);
    }
    D3DXMatrixTranslation(&place, seat.x, seat.y, 0.0f);
    D3DXMatrixMultiply(&m, &m, &place);
    D3DXMatrixMultiply(&m, &m, &buggyWorld);
    return m;
}

// Reads the track's position from the controller; a controller must be present.
double DriverAnimation::Position(UINT track) const
{
    D3DXTRACK_DESC desc{};
    controller->GetTrackDesc(track, &desc);
    return desc.Position;
}

// This runs for each track with a set. A track that is not holding and has reached its target, or
// its set's end, stops there and is marked not running; its target is first clamped to the period.
// A position still past the period is then wrapped back into it, so 2.5 with a period of 1 becomes
// 0.5.
void DriverAnimation::Arrive()
{
    for (UINT track = 0; track < kTracks; ++track)
    {
        DriverTrackState& t = tracks[track];
        if (!t.set)
            continue;
        const double period = t.set->GetPeriod();
        double p = Position(track);
        if (t.holding == 0 && (p >= t.target || p >= period))
        {
            t.target = std::min(t.target, period);
            controller->SetTrackSpeed(track, 0.0f);
            p = t.target;
            controller->SetTrackPosition(track, p);
            t.running = 0;
        }
        if (p > period && period > 0.0)
        {
            while (p > period)
                p -= period;
            controller->SetTrackPosition(track, p);
        }
    }
}

// Reads the steering pose from last frame's track 0; Animate clears assigned only after this call.
// Right sets give negative poses and left sets positive ones, in proportion to how far through the
// turn-in the pose stands, up to kPoseLimit. x gets that distance along the turn-in animation, so
// for the back sets it is the period less the position. A rightPeriod of 2 with position 0.5 on
// rightBackSet gives x 1.5 and pose -0.75 times kPoseLimit.
float DriverAnimation::PoseOf(double* x) const
{
    *x = 0.0;
    if (!tracks[0].assigned)
        return 0.0f;
    const ID3DXAnimationSet* set = tracks[0].set;
    const double p = Position(0);
    if (set == rightSet)
    {
        *x = p;
        return float(-kPoseLimit * p / rightPeriod);
    }
    if (set == rightBackSet)
    {
        *x = rightPeriod - p;
        return float(-kPoseLimit * (rightPeriod - p) / rightPeriod);
    }
    if (set == leftSet)
    {
        *x = p;
        return float(kPoseLimit * p / leftPeriod);
    }
    if (set == leftBackSet)
    {
        *x = leftPeriod - p;
        return float(kPoseLimit * (leftPeriod - p) / leftPeriod);
    }
    return 0.0f;
}

// Assigns a set and a target to the track and clears holding; position, speed and weight are left
// to the caller.
void DriverAnimation::Aim(UINT track, ID3DXAnimationSet* set, double target)
{
    controller->SetTrackAnimationSet(track, set);
    DriverTrackState& t = tracks[track];
    t.set = set;
    t.target = target;
    t.holding = 0;
    t.assigned = 1;
}

// s is the pose now and st the steering wanted. A pose right of the dead zone, with less right
// wanted, plays the right-back animation from the mirrored position, and likewise on the left. A
// pose not left of the dead zone, with more right wanted, plays the turn-in from x, and likewise
// for left. Back targets fall just short of the set's end when no turn is wanted, and otherwise at
// the mirror of the wanted pose.
void DriverAnimation::Steer(float s, double x)
{
    const float st = steering;
    // How far right and how far left the wanted steering reaches, each clamped to 0..kPoseLimit.
    const float right = std::clamp(-st, 0.0f, kPoseLimit);
    const float left = std::clamp(st, 0.0f, kPoseLimit);
    ID3DXAnimationSet* set = nullptr;
    double position = 0.0, target = 0.0;
    if (s < -kDeadZone && st > s)
    {
        set = rightBackSet, position = rightPeriod - x;
        target = right == 0.0f ? rightPeriod - 0.000001 : (kPoseLimit - right) * kPoseScale * rightPeriod;
    }
    else if (s > kDeadZone && st < s)
    {
        set = leftBackSet, position = leftPeriod - x;
        target = left == 0.0f ? leftPeriod - 0.000001 : (kPoseLimit - left) * kPoseScale * leftPeriod;
    }
    else if (st < kDeadZone && st < s && s <= kDeadZone)
        set = rightSet, position = x, target = right * kPoseScale * rightPeriod;
    else if (st > -kDeadZone && s < st && s > -kDeadZone)
        set = leftSet, position = x, target = left * kPoseScale * leftPeriod;
    // No case holds, for instance when the wanted steering equals the pose.
    if (!set)
    {
        // Neutral: the steer-right animation held at its first pose.
        controller->SetTrackAnimationSet(0, rightSet);
        controller->SetTrackPosition(0, 0.0);
        controller->SetTrackWeight(0, 1.0f);
        controller->SetTrackSpeed(0, 0.0f);
        controller->SetTrackWeight(1, 0.0f);
        tracks[0].set = rightSet;
        tracks[0].assigned = 1;
        return;
    }
    Aim(0, set, target);
    controller->SetTrackPosition(0, position);
    controller->SetTrackWeight(0, 1.0f);
    controller->SetTrackWeight(1, 0.0f);
    // Track 0 runs at kSteerSpeed until Arrive stops it at its target. Track 1 is silenced here,
    // and Reverse and Bump may weight it again.
    controller->SetTrackSpeed(0, kSteerSpeed);
    tracks[0].running = 1;
    tracks[0].steeringAtTarget = st;
}

// Starts track 1 from its first pose and splits the weight: w goes to track 1 and the rest to
// track 0.
void DriverAnimation::RestartBlendTrack(float w)
{
    if (!controller)
        return;
    controller->SetTrackPosition(1, 0.0);
    controller->SetTrackWeight(1, w);
    controller->SetTrackWeight(0, 1.0f - w);
}

// Track 1 carries the look-back. On the first frame of looking back, its position is mirrored (the
// period less the position) and it runs at kReverseSpeed. Its weight then rises by frameMs times
// kBlendPerMs each frame until track 1 alone shows it. When looking back ends, one frame mirrors
// the position again. Later frames play the reverse-back animation while its weight falls back to
// 0.
void DriverAnimation::Reverse(float frameMs)
{
    const bool lookingBack = lookBack == 1;
    if (lookingBack)
    {
        if (!reversing)
        {
            controller->SetTrackPosition(1, reversePeriod - Position(1));
            controller->SetTrackSpeed(1, kReverseSpeed);
            reverseWeight = 0.0f;
            tracks[1].running = 1;
            reversing = 1;
        }
        if (reverseWeight >= 1.0f)
        {
            Aim(1, reverseSet, reversePeriod - 0.01);
            controller->SetTrackWeight(0, 0.0f);
            controller->SetTrackWeight(1, 1.0f);
            return;
        }
        reverseWeight = std::min(reverseWeight + frameMs * kBlendPerMs, 1.0f);
        Aim(1, reverseSet, reversePeriod - 0.01);
        RestartBlendTrack(reverseWeight);
        return;
    }
    if (reversing)
    {
        controller->SetTrackPosition(1, reversePeriod - Position(1));
        controller->SetTrackSpeed(1, kReverseSpeed);
        tracks[1].running = 1;
        reversing = 0;
        return;
    }
    Aim(1, reverseBackSet, reverseBackPeriod - 0.01);
    if (reverseWeight > 0.0f)
    {
        reverseWeight = std::max(reverseWeight - frameMs * kBlendPerMs, 0.0f);
        controller->SetTrackWeight(1, reverseWeight);
        controller->SetTrackWeight(0, 1.0f - reverseWeight);
    }
}

// A request restarts the bump on track 1. The bump owns the pose through the first three quarters
// of its period, and it ends once Arrive has stopped track 1 at the set's end. Bump runs after
// Reverse in Animate, so its weights win.
void DriverAnimation::Bump(float frameMs)
{
    if (bumpRequest)
    {
        bumpPlaying = 1;
        // From the bump's first pose: track 1 may still stand at the end of
        // another animation, which would end the bump before it showed.
        controller->SetTrackPosition(1, 0.0);
        controller->SetTrackSpeed(1, kBumpSpeed);
        bumpWeight = 0.0f;
        tracks[1].running = 1;
    }
    bumpRequest = 0;
    if (!bumpPlaying)
        return;
    Aim(1, bumpSet, bumpPeriod);
    if (Position(1) < 0.75 * bumpPeriod)
    {
        if (bumpWeight == 0.0f)
        {
            controller->SetTrackWeight(1, 1.0f);
            controller->SetTrackWeight(0, 0.0f);
        }
    }
    else if (bumpWeight < 1.0f)
    {
        // The last quarter hands the pose back to the steering: the bump's
        // weight falls from 1 as the steering's rises, so the pose never
        // drops out in one frame and comes back.
        bumpWeight = std::min(bumpWeight + frameMs * kBlendPerMs, 1.0f);
        controller->SetTrackWeight(1, 1.0f - bumpWeight);
        controller->SetTrackWeight(0, bumpWeight);
    }
    if (tracks[1].running == 0)
        bumpPlaying = 0;
}

// The order matters. Arrive stops the tracks at last frame's targets, and PoseOf reads the pose
// they left. Then every weight is zeroed and track 0 halted, so Steer, Reverse and Bump each set
// only what they need, later ones overriding earlier weights on tracks 0 and 1.
void DriverAnimation::Animate(float steer, float frameMs)
{
    if (!Animated())
        return;
    steering = steer;
    Arrive();
    double x = 0.0;
    const float pose = PoseOf(&x);
    for (UINT track = 0; track < kTracks; ++track)
    {
        controller->SetTrackWeight(track, 0.0f);
        tracks[track].assigned = 0;
    }
    controller->SetTrackSpeed(0, 0.0f);
    Steer(pose, x);
    Reverse(frameMs);
    Bump(frameMs);
}

void DriverAnimation::Draw(const D3DXMATRIX& buggyWorld, bool advance)
{
    if (!owner.Seated() || !g_windowsData || !g_camera)
        return;
    const D3DXVECTOR3 apart = *owner.position - g_camera->m_Eye;
    Figure choice = ChooseFigure(D3DXVec3Length(&apart), g_windowsData->m_Settings);
    // Without all its animations the skinned figure would show the shared
    // controller's tracks as another racer or the preview left them.
    if (choice == Figure::Skinned && !(figure && Animated()))
        choice = Figure::Rigid;
    if (choice == Figure::Skinned)
    {
        if (advance)
            Animate(steering, FrameMs());
        figure->m_World = SeatMatrix(buggyWorld, true);
        // Advancing by zero time applies the tracks' current positions and weights to the frames
        // without moving them on.
        controller->AdvanceTime(0.0, nullptr);
        QV7_Skin_Allocator::RenderRaceFigure(*figure, *owner.position, *owner.contactLevel, advance);
        return;
    }
    // The rigid substitute is the idle trigger's; when it is missing, nothing is drawn.
    LodMeshObject* rigid = idleTrigger ? idleTrigger->m_RigidMesh : nullptr;
    if (choice == Figure::Rigid && rigid)
    {
        rigid->m_World = SeatMatrix(buggyWorld, false);
        QV7_LodObjects::Render(*rigid);
    }
}

// Stores the steering, then draws with the animation advanced; DrawOnly draws the pose as it was
// last left.
void DriverAnimation::UpdateAndDraw(float steer, const D3DXMATRIX& buggyWorld)
{
    steering = steer;
    Draw(buggyWorld, true);
}

void DriverAnimation::DrawOnly(const D3DXMATRIX& buggyWorld)
{
    Draw(buggyWorld, false);
}
