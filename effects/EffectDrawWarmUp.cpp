// Every emitter of a library drawn once behind the loading page (see
// EffectDrawWarmUp.h): billboards with each texture their keys may switch to,
// as plain quads and as streaks where the emitter streaks; meshes as placed
// effects draw them and as instances do, with and without depth writes and
// mip-maps (the weapons' instances ask for either).
#include "effects/EffectDrawWarmUp.h"

#include "effects/EmitterDraw.h"
#include "effects/QV7_EffectsList.h"
#include "engine/QV7_TextureList.h"

#include <algorithm>
#include <vector>

namespace
{
bool HasKey(const EffectEmitter& emitter, int32_t kind)
{
    for (const EffectKey* key : emitter.keys)
        if (key->kind == kind)
            return true;
    return false;
}

// The emitter's own texture, then every texture its keys switch to.
std::vector<int32_t> EmitterTextures(const EffectEmitter& emitter)
{
    std::vector<int32_t> ids{emitter.textureId};
    for (const EffectKey* key : emitter.keys)
        for (const EffectKeyRecord* record : key->records)
            if (record->kind == KEY_TEXTURE &&
                std::find(ids.begin(), ids.end(), record->payload.integer.value) == ids.end())
                ids.push_back(record->payload.integer.value);
    return ids;
}

void WarmUpBillboards(QV7_EffectsList& library, const EffectEmitter& emitter, const D3DXMATRIX& placement)
{
    const bool streaks = HasKey(emitter, KEY_STREAK);
    for (int32_t id : EmitterTextures(emitter))
        for (int streak = 0; streak <= (streaks ? 1 : 0); ++streak)
        {
            EffectParticle particle;
            particle.size = 20.0f;
            particle.streak = streak;
            particle.texture =
                library.m_Textures ? library.m_Textures->FindByCompileId(uint32_t(id)) : nullptr;
            if (streak)
                particle.trail.Add()->position = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
            std::vector<EffectParticle*> one{&particle};
            DrawBillboardEmitter(library, one, emitter.textureId, emitter.render, false, placement,
                                 BillboardDrawOptions());
        }
}

void WarmUpMeshes(QV7_EffectsList& library, const EffectEmitter& emitter, const D3DXMATRIX& placement)
{
    QV7_Collection<EffectMeshParticle> one;
    one.Add();
    DrawMeshEmitter(library, one, emitter.meshId, placement, MeshDrawOptions());
    for (bool noZWrite : {false, true})
        for (bool noMip : {false, true})
        {
            MeshDrawOptions options;
            options.instance = true;
            options.words = &emitter.render;
            options.noZWrite = noZWrite;
            options.noMip = noMip;
            DrawMeshEmitter(library, one, emitter.meshId, placement, options);
        }
}
} // namespace

void WarmUpEffectDraws(QV7_EffectsList& library, const D3DXVECTOR3& at)
{
    D3DXMATRIX placement;
    D3DXMatrixTranslation(&placement, at.x, at.y, at.z);
    for (EffectTemplate* effect : library.m_Templates)
        for (const EffectEmitter* emitter : effect->emitters)
        {
            if (emitter->IsBillboard())
                WarmUpBillboards(library, *emitter, placement);
            else
                WarmUpMeshes(library, *emitter, placement);
        }
}
