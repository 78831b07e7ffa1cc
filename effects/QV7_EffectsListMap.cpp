/*
 * Runs one race's live effects. It loads the placed effects from a binary file, binds the racers'
 * instances by template name, and advances and deletes instances each frame. It then draws the
 * placed effects and two passes of instances. m_Instances owns every instance; the slot arrays and
 * each instance's m_Parent only point into it, so deletions go through DeleteInstance, which
 * clears those pointers first. m_GlobalLibrary and m_MapLibrary must be set before Load, because
 * BindSlots looks templates up there.
 */
#include "effects/QV7_EffectsListMap.h"

#include "effects/QV7_EffectsList.h"
#include "engine/QV7_Camera.h"
#include "engine/QV7_FrameManager.h"
#include "platform/io/BinaryReader.h"
#include "shell/QV7_Logger.h"

// The index is the weapon table slot. A null name leaves its slot null, and the other names must
// match a global template name, ignoring case.
const char* const kWeaponEffectNames[kWeaponEffects] = {
    "Water splashes", "Sparks",     "Stars",           "Beam",      "Crash",      "Explode",   "Flamer",
    "Flamer high",    "Ice cannon", "Ice cannon high", "Chain gun", nullptr,      "cannon",    nullptr,
    "Tesla Coil",     nullptr,      "Fire hit",        "Ice hit",   "Cannon hit", "Tesla hit", "Shiel hit"};

namespace
{
// One record is ten four-byte fields: template id, three position floats, three rotation floats,
// scale, value and view distance.
constexpr size_t kPlacedRecordBytes = 40;
// The square of 10000 units: instances farther than that from the eye are not drawn.
constexpr float kInstanceViewDistanceSq = 100000000.0f;

float DistanceSq(const D3DXVECTOR3& a)
{
    // Without a camera, the world origin serves as the eye.
    const D3DXVECTOR3 eye = g_camera ? g_camera->m_Eye : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 d = a - eye;
    return D3DXVec3LengthSq(&d);
}

// Scales x and z by scale and y by height, then turns by yaw, pitch and roll taken from rotation
// x, y and z. A zero rotation leaves a pure scaling.
D3DXMATRIX ScaleRotation(float scale, float height, const D3DXVECTOR3& rotation)
{
    D3DXMATRIX m;
    D3DXMatrixScaling(&m, scale, height, scale);
    if (rotation.x != 0.0f || rotation.y != 0.0f || rotation.z != 0.0f)
    {
        D3DXQUATERNION q;
        D3DXMATRIX r;
        D3DXQuaternionRotationYawPitchRoll(&q, rotation.x, rotation.y, rotation.z);
        D3DXMatrixRotationQuaternion(&r, &q);
        D3DXMatrixMultiply(&m, &m, &r);
    }
    return m;
}

// Overwrites only the translation row, _41.._43 in D3DX's row-vector layout, and keeps the scale
// and rotation.
void SetTranslation(D3DXMATRIX& m, const D3DXVECTOR3& p)
{
    m._41 = p.x;
    m._42 = p.y;
    m._43 = p.z;
}

// Moves a point from one frame to another: its offset from oldOrigin goes through first and then
// second, and newOrigin is added. With both matrices identity, p (11,0,0), oldOrigin (10,0,0) and
// newOrigin (0,0,5) give (1,0,5).
D3DXVECTOR3 Carried(const D3DXVECTOR3& p, const D3DXVECTOR3& oldOrigin, const D3DXVECTOR3& newOrigin,
                    const D3DXMATRIX& first, const D3DXMATRIX& second)
{
    D3DXVECTOR3 local = p - oldOrigin, a, b;
    D3DXVec3TransformCoord(&a, &local, &first);
    D3DXVec3TransformCoord(&b, &a, &second);
    return b + newOrigin;
}
} // namespace

QV7_EffectsListMap::QV7_EffectsListMap() = default;

QV7_EffectsListMap::~QV7_EffectsListMap()
{
    m_Instances.Clear();
    m_PlacedEffects.Clear();
}

void QV7_EffectsListMap::LoadPlacedEffects(BinaryReader& file)
{
    // Counts whole records after the 4-byte count: 89 bytes remaining give (89-4)/40 = 2, and the
    // trailing 5 bytes are ignored.
    const size_t available = file.Remaining() >= 4 ? (file.Remaining() - 4) / kPlacedRecordBytes : 0;
    // An empty file reads no count, so the loop places nothing.
    const uint32_t count = file.Size() == 0 ? 0 : file.ReadUInt32();
    // A file shorter than its count was cut or written wrong: neither the
    // count nor which records the map meant can be trusted, so none is placed.
    if (file.Failed() || count > available)
    {
        QV7_Logger::Log(g_logger,
                        "ERROR: Placed effects file short: %u records, room for %u, no placed effects", count,
                        unsigned(available));
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        PlacedEffect* placed = m_PlacedEffects.Add();
        placed->m_TemplateId = file.ReadUInt32();
        for (float* f : {&placed->m_Position.x, &placed->m_Position.y, &placed->m_Position.z,
                         &placed->m_Rotation.x, &placed->m_Rotation.y, &placed->m_Rotation.z})
            *f = file.ReadFloat();
        placed->m_Scale = file.ReadFloat();
        placed->m_Value = file.ReadInt32();
        // The distance is stored squared so it compares directly with DistanceSq: 4000 becomes
        // 16000000.
        const float distance = file.ReadFloat();
        placed->m_ViewDistanceSq = distance * distance;
    }
}

void QV7_EffectsListMap::Load(const std::string& path)
{
    BinaryReader file;
    if (!file.OpenFile(path))
        QV7_Logger::Log(g_logger, "ERROR: Unable to read placed effects '%s', no placed effects",
                        path.c_str());
    else
        LoadPlacedEffects(file);
    // Runs even when the file is missing, so the racer slots and weapon table are bound with no
    // placed effects.
    BindSlots();
}

void QV7_EffectsListMap::BindSlots()
{
    for (int r = 0; r < kEffectRacers; ++r)
    {
        for (int w = 0; w < 4; ++w)
        {
            // The map library's dust instances have autoDelete 0, so Update and PurgeFinished keep
            // them. They start inactive.
            m_WheelDust[r][w] = CreateInstanceByName("Wheel dust", 0);
            m_WheelDustAlt[r][w] = CreateInstanceByName("Wheel dust 1", 0);
            for (EffectInstance* dust : {m_WheelDust[r][w], m_WheelDustAlt[r][w]})
                if (dust)
                    dust->m_Active = 0;
        }
        for (EffectInstance*& slot : m_RacerEffects[r])
            slot = nullptr;
        m_RacerEffectsB[r][0] = m_RacerEffectsB[r][1] = nullptr;
        m_RacerExtraEffect[r] = nullptr;
        // The broken effect comes from the global library, inactive and hidden until set
        // otherwise.
        if ((m_BrokenEffect[r] = CreateInstanceByName("Broken", 1)))
        {
            m_BrokenEffect[r]->m_Active = 0;
            m_BrokenEffect[r]->m_Hidden = 1;
        }
        m_ShieldEffect[r] = CreateInstanceByName("Shield", 1);
        m_JammerEffect[r] = CreateInstanceByName("Shield jammer", 1);
        m_ChainEffect[r] = CreateInstanceByName("Chaing", 1);
        // The shield, jammer and chain instances start hidden and inactive. m_SecondPass 1 puts
        // them in Render's second pass.
        for (EffectInstance* locked : {m_ShieldEffect[r], m_JammerEffect[r], m_ChainEffect[r]})
            if (locked)
            {
                locked->m_Active = 0;
                locked->m_LockEffect = 1;
                locked->m_SecondPass = 1;
                locked->m_NoZWrite = 1;
                locked->m_Hidden = 1;
                locked->m_Scale = 1.0f;
            }
    }
    // A null name or a missing global library leaves the entry null. A name with no template is
    // logged by FindTemplateByName.
    for (int i = 0; i < kWeaponEffects; ++i)
        m_WeaponEffects.entries[i] = kWeaponEffectNames[i] && m_GlobalLibrary
                                         ? m_GlobalLibrary->FindTemplateByName(kWeaponEffectNames[i])
                                         : nullptr;
}

EffectInstance* QV7_EffectsListMap::CreateInstance(EffectTemplate* effect, int autoDelete)
{
    // logNullTemplate limits the log to the first null template of this object.
    if (!effect)
    {
        if (logNullTemplate)
            QV7_Logger::Log(g_logger, "ERROR: Effect instance of no template not created");
        logNullTemplate = false;
        return nullptr;
    }
    EffectInstance* instance = m_Instances.Add();
    instance->m_Template = effect;
    instance->m_Loop = effect->loop;
    // One EmitterState per template emitter, in the same order, starting with the emitter's render
    // words and origin. RenderInstance reads state 0's origin.
    for (EffectEmitter* emitter : effect->emitters)
    {
        EmitterState* state = instance->m_EmitterStates.Add();
        state->m_RenderSettings.words = emitter->render;
        state->m_RenderSettings.origin = emitter->origin;
    }
    instance->m_AutoDelete = autoDelete;
    return instance;
}

EffectInstance* QV7_EffectsListMap::CreateInstanceByName(const char* name, int globalLibrary)
{
    // Any value other than 1 picks the map library.
    QV7_EffectsList* library = globalLibrary == 1 ? m_GlobalLibrary : m_MapLibrary;
    EffectTemplate* effect = library ? library->FindTemplateByName(name) : nullptr;
    return effect ? CreateInstance(effect, 0) : nullptr;
}

// Clears every slot that points at the instance, and every instance's m_Parent that does. The
// weapon table holds templates, so it is not touched.
void QV7_EffectsListMap::ForgetInstance(const EffectInstance* instance)
{
    auto clear = [instance](EffectInstance*& slot)
    {
        if (slot == instance)
            slot = nullptr;
    };
    for (int r = 0; r < kEffectRacers; ++r)
    {
        for (int w = 0; w < 4; ++w)
        {
            clear(m_WheelDust[r][w]);
            clear(m_WheelDustAlt[r][w]);
        }
        for (EffectInstance*& slot : m_RacerEffects[r])
            clear(slot);
        clear(m_RacerEffectsB[r][0]);
        clear(m_RacerEffectsB[r][1]);
        clear(m_BrokenEffect[r]);
        clear(m_ShieldEffect[r]);
        clear(m_JammerEffect[r]);
        clear(m_ChainEffect[r]);
        clear(m_RacerExtraEffect[r]);
    }
    for (EffectInstance* other : m_Instances)
        clear(other->m_Parent);
}

void QV7_EffectsListMap::DeleteInstance(EffectInstance* instance)
{
    if (!instance)
        return;
    // A pointer not in the collection clears no slots.
    if (m_Instances.IndexOf(instance) < 0)
    {
        m_Instances.Delete(instance); // logs the pointer not found
        return;
    }
    ForgetInstance(instance);
    m_Instances.Delete(instance);
}

void QV7_EffectsListMap::RemoveOwnerInstances(QV7_Buggy* owner, int racerRow)
{
    // Walks backward because DeleteInstance removes from m_Instances, and later indices would
    // shift. Only the owner's autoDelete instances go.
    for (int i = m_Instances.Count() - 1; i >= 0; --i)
        if (m_Instances[i]->m_AutoDelete == 1 && m_Instances[i]->m_Owner == owner)
            DeleteInstance(m_Instances[i]);
    // An out-of-range row still deletes the owner's instances but stops no slots. The broken,
    // shield, jammer, chain and extra slots are left as they are.
    if (racerRow < 0 || racerRow >= kEffectRacers)
        return;
    auto stop = [](EffectInstance* slot)
    {
        if (!slot)
            return;
        slot->Reset(1);
        slot->m_Active = 0;
    };
    for (EffectInstance* slot : m_WheelDust[racerRow])
        stop(slot);
    for (EffectInstance* slot : m_WheelDustAlt[racerRow])
        stop(slot);
    for (EffectInstance* slot : m_RacerEffects[racerRow])
        stop(slot);
    for (EffectInstance* slot : m_RacerEffectsB[racerRow])
        stop(slot);
}

void QV7_EffectsListMap::ClearRacerRow(int racerRow)
{
    if (racerRow < 0 || racerRow >= kEffectRacers)
        return;
    // DeleteInstance clears each slot through ForgetInstance, so these slots end null; null slots
    // are ignored.
    for (EffectInstance* slot : m_RacerEffects[racerRow])
        DeleteInstance(slot);
    for (EffectInstance* slot : m_RacerEffectsB[racerRow])
        DeleteInstance(slot);
    DeleteInstance(m_RacerExtraEffect[racerRow]);
}

void QV7_EffectsListMap::PurgeFinished()
{
    // Deletes every instance with autoDelete 1, active or not, walking backward for the same index
    // reason.
    for (int i = m_Instances.Count() - 1; i >= 0; --i)
        if (m_Instances[i]->m_AutoDelete == 1)
            DeleteInstance(m_Instances[i]);
}

void QV7_EffectsListMap::TransformAttachedParticles(D3DXVECTOR3 oldOrigin, D3DXVECTOR3 newOrigin,
                                                    D3DXMATRIX first, D3DXMATRIX second)
{
    for (EffectInstance* instance : m_Instances)
    {
        // Only instances flagged to carry are moved: particles of both kinds with m_CarryParticles
        // 1, and the instance position with m_CarryPosition 1.
        if (instance->m_CarryParticles == 1)
            for (EmitterState* state : instance->m_EmitterStates)
            {
                for (InstanceParticle* p : state->m_Particles)
                    p->position = Carried(p->position, oldOrigin, newOrigin, first, second);
                for (EffectMeshParticle* p : state->m_MeshParticles)
                    p->position = Carried(p->position, oldOrigin, newOrigin, first, second);
            }
        if (instance->m_CarryPosition == 1)
            instance->m_Position = Carried(instance->m_Position, oldOrigin, newOrigin, first, second);
    }
}

void QV7_EffectsListMap::FollowOwner(EffectInstance& instance) const
{
    // With follow on, the position copies the owner's, and the matrix translation is set only when
    // the matrix follows. The offset is added to both only in that case.
    if (instance.m_FollowOwner == 1 && instance.m_OwnerPosition)
    {
        instance.m_Position = *instance.m_OwnerPosition;
        if (instance.m_MatrixFollowsOwner == 1)
        {
            SetTranslation(instance.m_Matrix, *instance.m_OwnerPosition);
            if (instance.m_UseOffset == 1)
            {
                instance.m_Matrix._41 += instance.m_Offset.x;
                instance.m_Matrix._42 += instance.m_Offset.y;
                instance.m_Matrix._43 += instance.m_Offset.z;
                instance.m_Position += instance.m_Offset;
            }
        }
    }
    // Runs after following, so its position wins when both flags are set. A missing callback or a
    // false return keeps identity, and the local offset is added unturned.
    if (instance.m_AttachToBody == 1 && instance.m_OwnerPosition)
    {
        D3DXMATRIX turn;
        D3DXMatrixIdentity(&turn);
        if (ownerRotation && !ownerRotation(instance.m_Owner, &turn))
            D3DXMatrixIdentity(&turn);
        D3DXVECTOR3 offset;
        D3DXVec3TransformCoord(&offset, &instance.m_LocalOffset, &turn);
        instance.m_Position = offset + *instance.m_OwnerPosition;
    }
}

void QV7_EffectsListMap::Update()
{
    // Without a frame manager the time is 0, yet owners are still followed and instances advanced.
    Update(g_frameManager ? g_frameManager->m_LastFrameMs : 0.0f);
}

void QV7_EffectsListMap::Update(float elapsedMs)
{
    // Map templates are activated and advanced each frame; RenderPlaced draws these same
    // templates, so every placement of one template shows the same particles.
    if (m_MapLibrary)
        for (EffectTemplate* effect : m_MapLibrary->m_Templates)
        {
            effect->active = 1;
            effect->Advance(elapsedMs);
        }
    // i advances only when the instance stays, since a deletion moves the next instance into slot
    // i.
    for (int i = 0; i < m_Instances.Count();)
    {
        EffectInstance* instance = m_Instances[i];
        FollowOwner(*instance);
        instance->Advance(elapsedMs);
        if (instance->m_AutoDelete == 1 && instance->m_Active == 0)
            DeleteInstance(instance);
        else
            ++i;
    }
}

void QV7_EffectsListMap::RenderPlaced()
{
    if (!m_MapLibrary)
        return;
    for (PlacedEffect* placed : m_PlacedEffects)
    {
        EffectTemplate* effect = m_MapLibrary->FindTemplateById(int(placed->m_TemplateId));
        // Unknown template ids are skipped, and so is anything not strictly within the view
        // distance, including a NaN distance. The world matrix is scale, then rotation, then
        // translation.
        if (!effect || !(placed->m_ViewDistanceSq > DistanceSq(placed->m_Position)))
            continue;
        D3DXMATRIX world;
        D3DXMATRIX scaling, rotation;
        D3DXQUATERNION q;
        D3DXMatrixScaling(&scaling, placed->m_Scale, placed->m_Scale, placed->m_Scale);
        D3DXQuaternionRotationYawPitchRoll(&q, placed->m_Rotation.x, placed->m_Rotation.y,
                                           placed->m_Rotation.z);
        D3DXMatrixRotationQuaternion(&rotation, &q);
        D3DXMatrixMultiply(&world, &scaling, &rotation);
        SetTranslation(world, placed->m_Position);
        m_MapLibrary->RenderTemplate(effect, world);
    }
}

void QV7_EffectsListMap::RenderInstance(EffectInstance& instance)
{
    // The first emitter's origin is used only for the distance check.
    const D3DXVECTOR3 origin = instance.m_EmitterStates.Count() > 0
                                   ? instance.m_EmitterStates[0]->m_RenderSettings.origin
                                   : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // Draws once per copy. Each copy's colour override is written into the instance before its
    // draw, so the last copy's colour remains afterwards.
    if (instance.m_MultiPosition != 0)
    {
        for (EffectCopy* copy : instance.m_Copies)
        {
            if (!(DistanceSq(copy->position + origin) < kInstanceViewDistanceSq))
                continue;
            D3DXMATRIX m = instance.m_UseMatrix
                               ? instance.m_Matrix
                               : ScaleRotation(instance.m_Scale, instance.m_Scale, instance.m_Rotation);
            SetTranslation(m, copy->position);
            instance.m_ColourOverride = copy->colourOverride;
            instance.m_OverrideColour = copy->colour;
            instance.Render(m, instance.m_Scale);
        }
        return;
    }
    if (!(DistanceSq(instance.m_Position + origin) < kInstanceViewDistanceSq))
        return;
    const EffectInstance* parent = instance.m_Parent;
    // With a parent, the scale, height, rotation and position come from the parent.
    const EffectInstance& frame = parent ? *parent : instance;
    const float height = instance.m_SeparateHeightScale ? frame.m_HeightScale : frame.m_Scale;
    D3DXMATRIX m =
        instance.m_UseMatrix ? instance.m_Matrix : ScaleRotation(frame.m_Scale, height, frame.m_Rotation);
    SetTranslation(m, frame.m_Position);
    if (!parent)
    {
        instance.Render(instance.m_MatrixFollowsOwner ? instance.m_Matrix : m, instance.m_Scale);
        return;
    }
    // A child draws twice: first with the computed matrix, then with the parent's matrix when the
    // parent follows its owner, or with the computed matrix again.
    instance.Render(m, parent->m_Scale);
    instance.Render(parent->m_MatrixFollowsOwner ? parent->m_Matrix : m, parent->m_Scale);
}

void QV7_EffectsListMap::Render()
{
    RenderPlaced();
    // Pass 1 skips m_SecondPass 1 and pass 2 skips 0, so any other value draws in both passes.
    // Hidden instances never draw.
    for (int pass = 1; pass <= 2; ++pass)
        for (EffectInstance* instance : m_Instances)
        {
            if (instance->m_Hidden != 0)
                continue;
            if (pass == 1 ? instance->m_SecondPass == 1 : instance->m_SecondPass == 0)
                continue;
            RenderInstance(*instance);
        }
}
