// Render-state cache and work spaces.
#include "engine/QV7_Scene.h"

#include "engine/QV7_AdapterInfo.h"
#include "engine/QV7_Engine.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Logger.h"
#include "shell/QV7_Windows.h"

#include <algorithm>
#include <cstring>

// Set by the constructor and cleared by the destructor only while it still points at this scene.
QV7_Scene* g_scene = nullptr;

namespace
{
// Module name passed to ThrowDataError with kNestingErrorLine when work spaces nest in debug mode.
const char* const kModule = ".\\QV7_Scene";
// The line the nesting error reports, as the game's logs show it.
constexpr int kNestingErrorLine = 616;

// Float-valued states are stored as the float's raw bits. memcpy copies them without aliasing
// issues; both types are four bytes.
DWORD FloatBits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// The render states Direct3D 9 defines, as inclusive ranges.
constexpr int kDefinedRenderStates[][2] = {{7, 9},     {14, 16},   {19, 20},   {22, 29},   {34, 38},
                                           {48, 48},   {52, 60},   {128, 137}, {139, 143}, {145, 148},
                                           {151, 152}, {154, 163}, {165, 168}, {170, 176}, {178, 195},
                                           {198, 209}};

// Null without window data; every caller then treats detail, FSAF and debug as zero.
const GameSettings* Settings() { return g_windowsData ? &g_windowsData->m_Settings : nullptr; }
} // namespace

QV7_Scene::QV7_Scene()
{
    // ResetCache runs here, so the initial values reach the device only if it already exists.
    // Without a device the tables are still filled and only the device writes are skipped.
    g_scene = this;
    QV7_Logger::Log(g_logger, "INFO: Loading Scene Class.");
    m_Open = 0;
    QV7_Logger::Log(g_logger, "INFO: Scene: Reading Device Information.");
    ResetCache();
    QV7_Logger::Log(g_logger, "INFO: Scene: Reading Device Information Done.");
    QV7_Logger::Log(g_logger, "INFO: Scene File loaded.");
}

QV7_Scene::~QV7_Scene()
{
    // The cache is the last component to go before the device: it unbinds the
    // textures and buffers the renderers left bound, so that no resource keeps
    // the device alive through the device's own reference to it.
    if (g_device)
    {
        for (DWORD stage = 0; stage < 8; ++stage)
            g_device->SetTexture(stage, nullptr);
        g_device->SetStreamSource(0, nullptr, 0, 0);
        g_device->SetIndices(nullptr);
        g_device->SetVertexDeclaration(nullptr);
    }
    if (g_scene == this)
        g_scene = nullptr;
}

void QV7_Scene::FillInitialValues()
{
    // TouchAll runs before the wipe, so inside an open work space the values in use are recorded
    // and EndWorkSpace can put them back; outside a work space Touch returns at once. The memset
    // also clears the cached textures to null.
    TouchAll();
    std::memset(&m_Tables, 0, sizeof m_Tables);
    DWORD* rs = m_Tables.renderStates;
    // Every entry not assigned below stays zero. ResetCache later changes the alpha function
    // through the setter.
    rs[D3DRS_ZENABLE] = 1;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = 1;
    rs[D3DRS_ALPHATESTENABLE] = 1;
    rs[D3DRS_LASTPIXEL] = 1;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAREF] = 1;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_GREATER;
    rs[D3DRS_FOGEND] = FloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = 1;
    rs[D3DRS_LIGHTING] = 1;
    rs[D3DRS_COLORVERTEX] = 1;
    rs[D3DRS_LOCALVIEWER] = 1;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_POINTSIZE] = rs[D3DRS_POINTSIZE_MIN] = rs[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = 1;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_POSITIONDEGREE] = 3; // cubic
    rs[D3DRS_NORMALDEGREE] = 1;   // linear
    rs[D3DRS_MINTESSELLATIONLEVEL] = rs[D3DRS_MAXTESSELLATIONLEVEL] = FloatBits(1.0f);
    rs[D3DRS_ADAPTIVETESS_Z] = FloatBits(1.0f);
    rs[D3DRS_CCW_STENCILFAIL] = rs[D3DRS_CCW_STENCILZFAIL] = rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_COLORWRITEENABLE1] = rs[D3DRS_COLORWRITEENABLE2] = rs[D3DRS_COLORWRITEENABLE3] = 0xF;
    rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

    // Stage 0 modulates texture colour with the current colour and takes alpha from the texture;
    // all other stages start disabled. Every sampler starts with wrap addressing, point filtering
    // and no mipmaps; ApplyTextureFiltering replaces the filters in ResetCache.
    for (int stage = 0; stage < kStages; ++stage)
    {
        DWORD* s = m_Tables.stageStates[stage];
        s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        s[D3DTSS_COLORARG1] = s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        s[D3DTSS_COLORARG2] = s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        s[D3DTSS_COLORARG0] = s[D3DTSS_ALPHAARG0] = s[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        s[D3DTSS_TEXCOORDINDEX] = DWORD(stage);

        DWORD* sampler = m_Tables.samplerStates[stage];
        sampler[D3DSAMP_ADDRESSU] = sampler[D3DSAMP_ADDRESSV] = sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_MAGFILTER] = sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        sampler[D3DSAMP_MAXANISOTROPY] = 1;
    }
}

void QV7_Scene::WriteAllToDevice()
{
    if (!g_device)
        return;
    // Every cached value is pushed without the setters' comparison, so after a reset the device
    // matches the tables. Only render states inside the defined ranges are sent; the gaps between
    // them never are.
    for (const auto& range : kDefinedRenderStates)
        for (int state = range[0]; state <= range[1]; ++state)
            g_device->SetRenderState(D3DRENDERSTATETYPE(state), m_Tables.renderStates[state]);
    static constexpr D3DTEXTURESTAGESTATETYPE kExtraStageStates[] = {
        D3DTSS_BUMPENVLSCALE, D3DTSS_BUMPENVLOFFSET, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTSS_COLORARG0,
        D3DTSS_ALPHAARG0,     D3DTSS_RESULTARG,      D3DTSS_CONSTANT};
    // For each stage, the texture goes out first, then the contiguous stage states from COLOROP to
    // TEXCOORDINDEX, then the listed later stage states, then sampler states 1 to 13.
    for (DWORD stage = 0; stage < kStages; ++stage)
    {
        g_device->SetTexture(stage, m_Tables.textures[stage]);
        for (DWORD type = D3DTSS_COLOROP; type <= D3DTSS_TEXCOORDINDEX; ++type)
            g_device->SetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(type), m_Tables.stageStates[stage][type]);
        for (D3DTEXTURESTAGESTATETYPE type : kExtraStageStates)
            g_device->SetTextureStageState(stage, type, m_Tables.stageStates[stage][type]);
        for (int type = 1; type <= 13; ++type)
            g_device->SetSamplerState(stage, D3DSAMPLERSTATETYPE(type), m_Tables.samplerStates[stage][type]);
    }
}

void QV7_Scene::UseTextureFiltering(TextureFiltering filtering)
{
    m_Filtering = filtering;
    ApplyTextureFiltering();
}

void QV7_Scene::ApplyTextureFiltering()
{
    D3DCAPS9 caps{};
    // Caps come from the adapter table's entry 0 when it answers, otherwise from the device. With
    // neither, the caps stay zeroed, which yields linear filters and a menu anisotropy of 0.
    if (!(g_engine && g_engine->m_AdapterInfo && g_engine->m_AdapterInfo->GetCaps(0, &caps)) && g_device)
        g_device->GetDeviceCaps(&caps);
    const DWORD magnify =
        (caps.TextureFilterCaps & D3DPTFILTERCAPS_MAGFANISOTROPIC) ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR;
    const DWORD minify =
        (caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC) ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR;
    // Menus take MenuQualityStep of the adapter's maximum: 16 gives 4, 2 gives 2, and 3 gives 0.
    // The game uses 2 at detail 4 and the FSAF value at detail -1 when it is nonzero; everything
    // else means plain linear filtering.
    DWORD anisotropy = 0; // 0: plain linear filtering
    if (m_Filtering == TextureFiltering::Menus)
        anisotropy = DWORD(MenuQualityStep(int(caps.MaxAnisotropy)));
    else
    {
        const GameSettings* settings = Settings();
        const int detail = settings ? settings->Detail : 0;
        const int fsaf = settings ? settings->FSAF : 0;
        if (detail == 4)
            anisotropy = 2;
        else if (detail == -1 && fsaf != 0)
            anisotropy = DWORD(fsaf);
    }
    // With a nonzero degree, each direction is anisotropic only where the caps allow it, else
    // linear. For example, detail 4 on a device with only anisotropic magnification gives an
    // anisotropic mag filter, a linear min filter and a degree of 2.
    if (anisotropy != 0)
        SetFilters(magnify, minify, anisotropy);
    else
        SetFilters(D3DTEXF_LINEAR, D3DTEXF_LINEAR, 1);
}

void QV7_Scene::SetFilters(DWORD mag, DWORD min, DWORD anisotropy)
{
    // Only the first two samplers get the filters and linear mip filtering, but every cached
    // sampler gets the degree. The setters handle work-space tracking and skip values already
    // cached.
    for (DWORD sampler = 0; sampler < 2; ++sampler)
    {
        SetSamplerState(D3DSAMP_MAGFILTER, sampler, mag);
        SetSamplerState(D3DSAMP_MINFILTER, sampler, min);
        SetSamplerState(D3DSAMP_MIPFILTER, sampler, D3DTEXF_LINEAR);
    }
    for (DWORD sampler = 0; sampler < kStages; ++sampler)
        SetSamplerState(D3DSAMP_MAXANISOTROPY, sampler, anisotropy);
}

void QV7_Scene::ResetCache()
{
    FillInitialValues();
    WriteAllToDevice();
    // Only the alpha function actually changes here, from greater to greater-equal. The test flag
    // and reference already hold 1 after FillInitialValues, so those two setters return at the
    // comparison.
    SetRenderState(D3DCMP_GREATEREQUAL, D3DRS_ALPHAFUNC);
    SetRenderState(1, D3DRS_ALPHATESTENABLE);
    SetRenderState(1, D3DRS_ALPHAREF);
    ApplyTextureFiltering();
}

void QV7_Scene::SetRenderState(DWORD value, D3DRENDERSTATETYPE state)
{
    // A value equal to the cached one is never sent. Otherwise the old value is recorded for an
    // open work space, then cached and sent. Render-state entries are numbered after all sampler
    // and stage entries.
    if (m_Tables.renderStates[state] == value)
        return;
    Touch(kSamplerEntries + kStageEntries + int(state), m_Tables.renderStates[state]);
    m_Tables.renderStates[state] = value;
    if (g_device)
        g_device->SetRenderState(state, value);
}

void QV7_Scene::SetTexture(IDirect3DBaseTexture9* texture, DWORD stage)
{
    // Textures are cached but not tracked per entry; work spaces restore them from
    // m_OpenedTextures instead.
    if (m_Tables.textures[stage] == texture)
        return;
    m_Tables.textures[stage] = texture;
    if (g_device)
        g_device->SetTexture(stage, texture);
}

void QV7_Scene::ForgetTexture(IDirect3DBaseTexture9* texture)
{
    // For a texture about to go away, so that neither the cache nor an open work space keeps
    // pointing at it or rebinds it later. Null is ignored because empty slots already hold null.
    if (!texture)
        return;
    for (DWORD stage = 0; stage < kStages; ++stage)
    {
        if (m_Tables.textures[stage] == texture)
            SetTexture(nullptr, stage);
        if (m_OpenedTextures[stage] == texture)
            m_OpenedTextures[stage] = nullptr;
    }
}

void QV7_Scene::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (m_Tables.stageStates[stage][type] == value)
        return;
    Touch(kSamplerEntries + int(stage) * kStageStates + int(type), m_Tables.stageStates[stage][type]);
    m_Tables.stageStates[stage][type] = value;
    if (g_device)
        g_device->SetTextureStageState(stage, type, value);
}

void QV7_Scene::SetSamplerState(D3DSAMPLERSTATETYPE type, DWORD sampler, DWORD value)
{
    if (m_Tables.samplerStates[sampler][type] == value)
        return;
    Touch(int(sampler) * kSamplerStates + int(type), m_Tables.samplerStates[sampler][type]);
    m_Tables.samplerStates[sampler][type] = value;
    if (g_device)
        g_device->SetSamplerState(sampler, type, value);
}

void QV7_Scene::StartWorkSpace()
{
    // With debug setting 1, opening a work space while one is open throws. Otherwise the old one
    // is closed, restoring its state, before the new one opens.
    if (m_Open)
    {
        const GameSettings* settings = Settings();
        if (settings && settings->Debug == 1)
        {
            QV7_Logger::Log(g_logger, "ERROR: Scene StartWorkSpace Called without closing last WorkSpace.");
            ThrowDataError(kModule, kNestingErrorLine);
        }
        EndWorkSpace(0);
    }
    // The textures bound at this moment are what EndWorkSpace puts back.
    std::copy(std::begin(m_Tables.textures), std::end(m_Tables.textures), m_OpenedTextures);
    m_Open = 1;
}

void QV7_Scene::EndWorkSpace(int keepTextures)
{
    // A nonzero keepTextures leaves the textures bound inside the work space in place; states are
    // restored either way.
    if (!keepTextures)
        for (DWORD stage = 0; stage < kStages; ++stage)
            if (m_Tables.textures[stage] != m_OpenedTextures[stage])
                SetTexture(m_OpenedTextures[stage], stage);
    // Put back in entry order, as a sweep over the whole tables would.
    std::sort(m_TouchedList, m_TouchedList + m_TouchedCount);
    // Each touched entry is compared with its value at first touch and set back only if it
    // differs. An alpha reference changed from 1 to 128 and back to 1 is not sent again. PutBack's
    // setters call Touch, which returns because the entry is already marked.
    for (int i = 0; i < m_TouchedCount; ++i)
    {
        const int entry = m_TouchedList[i];
        if (Entry(entry) != m_OpenedValues[entry])
            PutBack(entry, m_OpenedValues[entry]);
    }
    // Only listed entries are unmarked, so closing costs the number of entries touched, not
    // kEntries.
    for (int i = 0; i < m_TouchedCount; ++i)
        m_Touched[m_TouchedList[i]] = false;
    m_TouchedCount = 0;
    m_Open = 0;
}

void QV7_Scene::Touch(int entry, DWORD value)
{
    // Only an entry's first change within a work space is recorded, so m_OpenedValues holds its
    // value at opening. Each entry joins the list at most once, so the list never exceeds
    // kEntries.
    if (!m_Open || m_Touched[entry])
        return;
    m_Touched[entry] = true;
    m_OpenedValues[entry] = value;
    m_TouchedList[m_TouchedCount++] = entry;
}

// Before the whole tables are written over inside an open work space.
void QV7_Scene::TouchAll()
{
    for (int entry = 0; entry < kEntries; ++entry)
        Touch(entry, Entry(entry));
}

// Entries are numbered sampler × kSamplerStates + type first, then kSamplerEntries + stage ×
// kStageStates + type, then the render states by enum value after both. PutBack decodes the same
// layout.
DWORD QV7_Scene::Entry(int entry) const
{
    if (entry < kSamplerEntries)
        return m_Tables.samplerStates[entry / kSamplerStates][entry % kSamplerStates];
    entry -= kSamplerEntries;
    if (entry < kStageEntries)
        return m_Tables.stageStates[entry / kStageStates][entry % kStageStates];
    return m_Tables.renderStates[entry - kStageEntries];
}

void QV7_Scene::PutBack(int entry, DWORD value)
{
    if (entry < kSamplerEntries)
    {
        SetSamplerState(D3DSAMPLERSTATETYPE(entry % kSamplerStates), DWORD(entry / kSamplerStates), value);
        return;
    }
    entry -= kSamplerEntries;
    if (entry < kStageEntries)
    {
        SetTextureStageState(DWORD(entry / kStageStates), D3DTEXTURESTAGESTATETYPE(entry % kStageStates), value);
        return;
    }
    SetRenderState(value, D3DRENDERSTATETYPE(entry - kStageEntries));
}

void QV7_Scene::OnLostReset(int lost)
{
    // Only the reset does work: the cache is refilled and fully written to the reset device, whose
    // states no longer match the old tables.
    if (lost == 0)
        ResetCache();
}
