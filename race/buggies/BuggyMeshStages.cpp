// The two stage layouts of a buggy subset and how they reach the cache.
#include "race/buggies/BuggyMeshStages.h"

#include "engine/QV7_Engine.h"
#include "engine/QV7_Scene.h"

namespace
{
// Fills one stage. The default arguments are the texture over the current colour, so most callers
// name only the source and the colour operation.
BuggyStage Stage(BuggyStageSource source, DWORD op, DWORD arg1 = D3DTA_TEXTURE, DWORD arg2 = D3DTA_CURRENT)
{
    BuggyStage stage;
    stage.source = source;
    stage.colourOp = op;
    stage.arg1 = arg1;
    stage.arg2 = arg2;
    return stage;
}

// The lit colour alone: a stage without a texture reads nothing worth modulating.
BuggyStage LitColour()
{
    // D3DTA_DIFFUSE under SELECTARG1 passes the vertex's lit colour through unchanged.
    return Stage(BuggyStageSource::None, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
}

// Used only when the plan is multi-stage. With both textures, stage 1's MODULATEALPHA_ADDCOLOR
// gives base.rgb + base.alpha × reflection.rgb. A base texel with alpha 0 keeps its own colour,
// and alpha 1 adds the whole reflection. Stage 2 then multiplies that sum by the lit colour.
void PlanMultiStage(BuggyStagePlan& plan, bool hasBase, bool hasReflection)
{
    using S = BuggyStageSource;
    if (hasReflection && hasBase)
    {
        plan.stages[0] = Stage(S::Reflection, D3DTOP_SELECTARG1);
        plan.stages[1] = Stage(S::Base, D3DTOP_MODULATEALPHA_ADDCOLOR);
        plan.stages[2] = Stage(S::None, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_CURRENT);
        // With all three stages in use, ApplyBuggyStages ends the cascade by disabling the stage
        // past the table.
        plan.used = 3;
        return;
    }
    // With one texture, the single stage multiplies it by the current colour. At stage 0 that is
    // the vertex's diffuse colour.
    if (hasReflection)
        plan.stages[0] = Stage(S::Reflection, D3DTOP_MODULATE);
    else if (hasBase)
    {
        plan.stages[0] = Stage(S::Base, D3DTOP_MODULATE);
        // In either layout, normal normalisation is switched off only for a subset drawn with its
        // base texture alone.
        plan.normalizeNormals = FALSE;
    }
    else
        plan.stages[0] = LitColour();
}

// Example: base and reflection both present, word 1, and an adapter that blends two textures.
// multiStage is false, and this function sees word 1, so only the base stage is built and the
// reflection is not drawn.
void PlanSimple(BuggyStagePlan& plan, bool hasBase, bool hasReflection, DWORD multiStageWord)
{
    using S = BuggyStageSource;
    if (hasBase)
    {
        plan.stages[0] = Stage(S::Base, D3DTOP_MODULATE);
        plan.normalizeNormals = FALSE;
        // The additive reflection stage is added only for word 0. Any other word leaves a textured
        // subset with one stage.
        if (hasReflection && multiStageWord == 0)
        {
            plan.stages[1] = Stage(S::Reflection, D3DTOP_ADD);
            plan.normalizeNormals = TRUE;
            plan.used = 2;
        }
        return;
    }
    // Without a base texture, this layout is the same as the multi-stage one.
    plan.stages[0] = hasReflection ? Stage(S::Reflection, D3DTOP_MODULATE) : LitColour();
}

// Every non-reflection stage is reset to coordinate set 0 with no transform, so no stage keeps an
// earlier subset's reflection setup. The bias matrix goes straight to the device, bypassing the
// scene's cache, and is skipped when there is no device.
void Coordinates(QV7_Scene& scene, DWORD stage, BuggyStageSource source, const D3DXMATRIX& bias)
{
    if (source != BuggyStageSource::Reflection)
    {
        scene.SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
        scene.SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        return;
    }
    scene.SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
    scene.SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    if (g_device)
        g_device->SetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + stage), &bias);
}

void Alpha(QV7_Scene& scene, DWORD stage, const BuggyStage& s)
{
    if (stage == 0)
    {
        // An untextured stage has no texel alpha, so it takes the diffuse alpha instead.
        const DWORD argument = s.source == BuggyStageSource::None ? D3DTA_DIFFUSE : D3DTA_TEXTURE;
        scene.SetTextureStageState(0, D3DTSS_ALPHAARG1, argument);
        scene.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        return;
    }
    scene.SetTextureStageState(stage, D3DTSS_ALPHAARG1,
                               s.source == BuggyStageSource::None ? D3DTA_DIFFUSE : D3DTA_TEXTURE);
    scene.SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    scene.SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}
} // namespace

BuggyStagePlan PlanBuggyStages(bool hasBase, bool hasReflection, DWORD multiStageWord,
                               DWORD maxSimultaneousTextures)
{
    BuggyStagePlan plan;
    // Word 1 with three or more simultaneous textures gives the three-stage layout. Word 1 with
    // two textures falls back to the simple layout.
    plan.multiStage = multiStageWord == 1 && maxSimultaneousTextures > 2;
    if (plan.multiStage)
        PlanMultiStage(plan, hasBase, hasReflection);
    else
        PlanSimple(plan, hasBase, hasReflection, multiStageWord);
    return plan;
}

void ApplyBuggyStages(QV7_Scene& scene, const BuggyStagePlan& plan, IDirect3DBaseTexture9* base,
                      IDirect3DBaseTexture9* reflection, const D3DXMATRIX& bias, bool withAlpha)
{
    scene.SetRenderState(plan.normalizeNormals, D3DRS_NORMALIZENORMALS);
    for (DWORD stage = 0; stage < BuggyStagePlan::kStages; ++stage)
    {
        const BuggyStage& s = plan.stages[stage];
        // A stage with no source binds null, so it does not keep the texture of the subset drawn
        // before.
        IDirect3DBaseTexture9* texture = s.source == BuggyStageSource::Base         ? base
                                         : s.source == BuggyStageSource::Reflection ? reflection
                                                                                    : nullptr;
        scene.SetTexture(texture, stage);
        // Coordinates are set on disabled stages as well, which clears any reflection transform
        // left on them.
        Coordinates(scene, stage, s.source, bias);
        if (stage >= plan.used)
        {
            scene.SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
            scene.SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
            continue;
        }
        scene.SetTextureStageState(stage, D3DTSS_COLORARG1, s.arg1);
        scene.SetTextureStageState(stage, D3DTSS_COLORARG2, s.arg2);
        scene.SetTextureStageState(stage, D3DTSS_COLOROP, s.colourOp);
        if (withAlpha)
            Alpha(scene, stage, s);
    }
    // When fewer than three stages are used, the loop has already disabled stage `used`. With all
    // three in use, the fourth stage is disabled here.
    if (plan.used == BuggyStagePlan::kStages)
        scene.SetTextureStageState(BuggyStagePlan::kStages, D3DTSS_COLOROP, D3DTOP_DISABLE);
}
