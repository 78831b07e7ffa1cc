// Drawing on the null device: billboard batches and their buffer segments,
// the quad corners of plain and streak particles, skipped emitters, and the
// manager's placed effects and two instance passes with their culling.
#include "tests/effects/EffectsTestSupport.h"

#include "effects/EmitterDraw.h"
#include "effects/QV7_EffectsListMap.h"
#include "engine/QV7_Camera.h"

#include <cmath>
#include <functional>

using namespace effectstest;

namespace
{
class EffectRenderingTest : public EffectsFixture
{
  protected:
    void SetUp() override
    {
        EffectsFixture::SetUp();
        AddTexture(7);
        // The eye sits at the origin, so a particle's distance to the eye is just the length of
        // its world position; the sorting and view-distance tests rely on this.
        g_camera->SetEye(0.0f, 0.0f, 0.0f);
        library = &Load(Named({"Smoke", "Sparks"}, 1));
        effect = library->m_Templates[0];
        // Loading may already touch the device, so the log is emptied here and each test counts
        // only its own calls.
        gfx::null::ClearCalls();
    }
    EffectParticle* AddParticle(const D3DXVECTOR3& position)
    {
        EffectParticle* p = effect->emitters[0]->particles.Add();
        p->position = position;
        // A size of 2 gives the corner offsets checked in the quad test: under a placement that
        // scales by 2 each corner lies 4 from the centre.
        p->size = 2.0f;
        return p;
    }
    // The null device's log is not cleared between renders, so in the manager tests this count
    // adds up over successive Render calls.
    static size_t Draws() { return gfx::null::CountCalls("DrawPrimitive("); }
    QV7_EffectsList* library = nullptr;
    EffectTemplate* effect = nullptr;
    // The lambda is called at once, so each fixture starts with its own identity placement matrix.
    D3DXMATRIX identity = []
    {
        D3DXMATRIX m;
        D3DXMatrixIdentity(&m);
        return m;
    }();
};
} // namespace

TEST_F(EffectRenderingTest, FourHundredSixteenParticlesDrawInOneBatchAndOneMoreInTwo)
{
    for (int i = 0; i < 416; ++i)
        AddParticle({float(i), 0.0f, 0.0f});
    library->RenderTemplate(effect, identity);
    EXPECT_EQ(Draws(), 1u);
    // The count is two triangles per particle: 416 particles give 832, a full batch.
    EXPECT_GE(gfx::null::FindCall("DrawPrimitive(4,0,832)"), 0);
    gfx::null::ClearCalls();
    AddParticle({0.0f, 0.0f, 0.0f});
    library->RenderTemplate(effect, identity);
    EXPECT_EQ(Draws(), 2u);
    EXPECT_GE(gfx::null::FindCall("DrawPrimitive(4,0,832)"), 0);
    // Particle 417 goes to the next buffer segment, which starts at vertex 2500, as a batch of two
    // triangles.
    EXPECT_GE(gfx::null::FindCall("DrawPrimitive(4,2500,2)"), 0);
    EXPECT_GE(gfx::null::FindCall("Effect.Begin(Effects_BillBoard)"), 0);
    EXPECT_GE(gfx::null::FindCall("SetFVF(338)"), 0);
}

TEST_F(EffectRenderingTest, BatchesFillFourSegmentsThenDiscardAndStartAgain)
{
    // That is 2081 particles: five full batches of 416 and one left over. The fifth batch does not
    // fit in the four segments, so it starts again at vertex 0.
    for (int i = 0; i < 416 * 5 + 1; ++i)
        AddParticle({0.0f, 0.0f, float(i)});
    library->RenderTemplate(effect, identity);
    const std::vector<std::string>& calls = gfx::null::Calls();
    std::vector<std::string> draws;
    for (const std::string& call : calls)
        if (call.rfind("DrawPrimitive(", 0) == 0)
            draws.push_back(call);
    const std::vector<std::string> expected = {"DrawPrimitive(4,0,832)",    "DrawPrimitive(4,2500,832)",
                                               "DrawPrimitive(4,5000,832)", "DrawPrimitive(4,7500,832)",
                                               "DrawPrimitive(4,0,832)",    "DrawPrimitive(4,2500,2)"};
    EXPECT_EQ(draws, expected);
}

TEST_F(EffectRenderingTest, QuadCornersOfPlainAndStreakParticles)
{
    EffectParticle* plain = AddParticle({1.0f, 2.0f, 3.0f});
    plain->u = 0.25f;
    plain->colour = 0x80FF0000u;
    D3DXMATRIX twice;
    D3DXMatrixScaling(&twice, 2.0f, 2.0f, 2.0f);
    library->RenderTemplate(effect, twice);
    const BillboardVertex* v = library->m_Staging.data();
    // The centre (1,2,3) scaled by 2 is (2,4,6), and the corner offset is size 2 times 2. Vertex 0
    // and vertex 5 differ only in the sign of x.
    EXPECT_EQ(v[0].corner, D3DXVECTOR3(4.0f, -4.0f, 0.0f)) << "the half-size goes through the placement";
    EXPECT_EQ(v[5].corner, D3DXVECTOR3(-4.0f, -4.0f, 0.0f));
    EXPECT_EQ(v[0].centre, D3DXVECTOR3(2.0f, 4.0f, 6.0f));
    // Vertex 1 takes the particle's u of 0.25 plus one.
    EXPECT_EQ(v[1].u, 1.25f);
    EXPECT_EQ(v[0].v, 1.0f);
    EXPECT_EQ(v[3].colour, 0x80FF0000u);

    // A streak whose last trail point is its own position is a zero-length streak.
    plain->streak = 1;
    plain->stretch = 3.0f;
    // Only the last trail point counts, so putting it at P makes the streak direction zero length,
    // and every vertex collapses onto the particle's position.
    plain->trail.Add()->position = plain->position;
    gfx::null::ClearCalls();
    library->RenderTemplate(effect, identity);
    EXPECT_GE(gfx::null::FindCall("Effect.Begin(Effects_BillBoard2)"), 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v[i].centre, plain->position);
    // A real streak: the -h rows at L + d e, the +h rows at P - d e.
    plain->trail[0]->position = {1.0f, 4.0f, 3.0f};
    library->RenderTemplate(effect, identity);
    // With P = (1,2,3) and L = (1,4,3), d e works out to (0,6,0). That gives L + d e = (1,10,3)
    // and P - d e = (1,-4,3).
    EXPECT_EQ(v[0].centre, D3DXVECTOR3(1.0f, 10.0f, 3.0f));
    EXPECT_EQ(v[1].centre, D3DXVECTOR3(1.0f, -4.0f, 3.0f));
    // No trail point yet: no quad at all.
    plain->trail.Clear();
    gfx::null::ClearCalls();
    library->RenderTemplate(effect, identity);
    EXPECT_EQ(Draws(), 0u);
}

TEST_F(EffectRenderingTest, TrailCopiesSkipTheOldestPoint)
{
    EffectParticle* p = AddParticle({0.0f, 0.0f, 0.0f});
    p->trailCopies = 1;
    // There are five trail points at x = 0..4. Two copies take the two newest points, x 3 and 4,
    // and each is staged six vertices after the last.
    p->trailCopyCount = 2;
    for (int i = 0; i < 5; ++i)
        p->trail.Add()->position = {float(i), 0.0f, 0.0f};
    library->RenderTemplate(effect, identity);
    EXPECT_GE(gfx::null::FindCall("DrawPrimitive(4,0,6)"), 0) << "the particle and two copies";
    EXPECT_EQ(library->m_Staging[6].centre.x, 3.0f);
    EXPECT_EQ(library->m_Staging[12].centre.x, 4.0f);
}

TEST_F(EffectRenderingTest, AnEmitterWhoseTextureIsNotInTheListDrawsNothing)
{
    // The particle's own texture is ignored here: only the emitter's texture id is looked up, and
    // 99 is not in the list.
    effect->emitters[0]->textureId = 99;
    AddParticle({0.0f, 0.0f, 0.0f})->texture = textures.FindByCompileId(7);
    library->RenderTemplate(effect, identity);
    EXPECT_EQ(Draws(), 0u);
}

// Farthest first; equal depths keep their order in the list, and a position
// gone bad counts as farthest of all.
TEST_F(EffectRenderingTest, SortingPutsTheFarthestParticleFirst)
{
    std::vector<EffectParticle*> particles;
    EffectParticle near, far, middle, besideMiddle, atEye, bad;
    near.position = {1.0f, 0.0f, 0.0f};
    far.position = {0.0f, 0.0f, 9.0f};
    middle.position = {0.0f, -5.0f, 0.0f};
    besideMiddle.position = {5.0f, 0.0f, 0.0f};
    // NaN compares false with everything, yet this particle still sorts first. The comparison must
    // place it before any real distance.
    bad.position = {std::nanf(""), 0.0f, 0.0f};
    particles = {&besideMiddle, &near, &atEye, &far, &bad, &middle};
    SortParticlesByDepth(particles, identity);
    // Distances from the origin are NaN, 9, 5, 5, 1 and 0. besideMiddle came before middle in the
    // input and stays before it, so the sort is stable for equal depths.
    EXPECT_EQ(particles, (std::vector<EffectParticle*>{&bad, &far, &besideMiddle, &middle, &near, &atEye}));
    // A negative result means the first particle is farther from the eye and is drawn first.
    EXPECT_LT(CompareParticleDepth(&far, &near, identity), 0);
    EXPECT_EQ(CompareParticleDepth(&near, &near, identity), 0);
}

TEST_F(EffectRenderingTest, SortingMeasuresWorldPositionsNotLocalOnes)
{
    // An effect placed at x 5000 seen from just in front of it: locally the
    // particle at (0,0,-100) is farther from the eye than (100,0,0), in the
    // world it is the nearer one and must be drawn last.
    g_camera->SetEye(5000.0f, 0.0f, -300.0f);
    D3DXMATRIX placement;
    D3DXMatrixTranslation(&placement, 5000.0f, 0.0f, 0.0f);
    EffectParticle* nearer = AddParticle({0.0f, 0.0f, -100.0f});
    EffectParticle* farther = AddParticle({100.0f, 0.0f, 0.0f});
    std::vector<EffectParticle*> particles = {nearer, farther};
    SortParticlesByDepth(particles, placement);
    // In the world, "nearer" lies at (5000,0,-100), 200 from the eye. "farther" lies at
    // (5100,0,0), about 316 from it. So "farther" leads the list.
    EXPECT_EQ(particles, (std::vector<EffectParticle*>{farther, nearer}));

    // Through the template draw: the farther quad is staged first.
    effect->sort = 1;
    library->RenderTemplate(effect, placement);
    EXPECT_EQ(library->m_Staging[0].centre, D3DXVECTOR3(5100.0f, 0.0f, 0.0f));
    EXPECT_EQ(library->m_Staging[6].centre, D3DXVECTOR3(5000.0f, 0.0f, -100.0f));
}

TEST_F(EffectRenderingTest, DeviceLossReleasesAndRemakesTheVertexBuffer)
{
    AddParticle({0.0f, 0.0f, 0.0f});
    // Passing 1 releases the vertex buffer. While it is gone, rendering draws nothing instead of
    // failing.
    library->OnLostReset(1);
    EXPECT_EQ(library->m_VertexBuffer, nullptr);
    library->RenderTemplate(effect, identity);
    EXPECT_EQ(Draws(), 0u);
    // Passing 0 creates the buffer again, and the next render draws normally.
    library->OnLostReset(0);
    ASSERT_NE(library->m_VertexBuffer, nullptr);
    library->RenderTemplate(effect, identity);
    EXPECT_EQ(Draws(), 1u);
}

namespace
{
class ManagerRenderingTest : public EffectRenderingTest
{
  protected:
    EffectInstance* Instance(const D3DXVECTOR3& position)
    {
        // Instances play the second template, and one Tick gives them a particle to draw.
        EffectInstance* instance = manager.CreateInstance(library->m_Templates[1], 0);
        instance->m_Position = position;
        instance->Tick();
        return instance;
    }
    void TearDown() override
    {
        // Live instances refer to templates in the fixture's library, so they are cleared before
        // the fixture's own teardown.
        manager.m_Instances.Clear();
        EffectRenderingTest::TearDown();
    }
    QV7_EffectsListMap manager;
};
} // namespace

TEST_F(ManagerRenderingTest, PlacedEffectsAreDrawnOnlyInsideTheirViewDistance)
{
    manager.m_MapLibrary = library;
    AddParticle({0.0f, 0.0f, 0.0f});
    PlacedEffect* placed = manager.m_PlacedEffects.Add();
    placed->m_TemplateId = 1;
    placed->m_Position = {30.0f, 40.0f, 0.0f};
    // The point (30,40,0) is 2500 squared from the eye at the origin. This boundary case checks
    // that the test is strictly less than.
    placed->m_ViewDistanceSq = 2500.0f;
    manager.Render();
    EXPECT_EQ(Draws(), 0u) << "equal to the squared distance is too far";
    placed->m_ViewDistanceSq = 2500.5f;
    manager.Render();
    EXPECT_EQ(Draws(), 1u);
    // No template has id 77, so the placed effect is skipped. The count stays 1 because the log
    // was never cleared.
    placed->m_TemplateId = 77;
    manager.Render();
    EXPECT_EQ(Draws(), 1u) << "no template, nothing drawn";
}

TEST_F(ManagerRenderingTest, InstancesAreCulledAtTenThousandUnits)
{
    Instance({10000.0f, 0.0f, 0.0f});
    manager.Render();
    EXPECT_EQ(Draws(), 0u);
    // The instance at 10000 is still in the manager and still culled, so only the new one adds a
    // draw.
    Instance({9999.9f, 0.0f, 0.0f});
    manager.Render();
    EXPECT_EQ(Draws(), 1u);
}

TEST_F(ManagerRenderingTest, PassesHiddenAndMultiPositionInstances)
{
    EffectInstance* first = Instance({0.0f, 0.0f, 0.0f});
    EffectInstance* second = Instance({0.0f, 0.0f, 0.0f});
    second->m_SecondPass = 1;
    EffectInstance* both = Instance({0.0f, 0.0f, 0.0f});
    both->m_SecondPass = 2;
    EffectInstance* hidden = Instance({0.0f, 0.0f, 0.0f});
    hidden->m_Hidden = 1;
    // Told apart by their particle counts: 1, 2, 3 and 4 (two triangles each).
    int count = 1;
    // Particle counts 1 to 4 give 2, 4, 6 and 8 triangles, so each draw names its instance.
    for (EffectInstance* instance : {first, second, both, hidden})
    {
        QV7_Collection<InstanceParticle>& particles = instance->m_EmitterStates[0]->m_Particles;
        particles.Clear();
        for (int i = 0; i < count; ++i)
            particles.Add()->size = 2.0f;
        ++count;
    }
    manager.Render();
    std::vector<std::string> draws;
    for (const std::string& call : gfx::null::Calls())
        if (call.rfind("DrawPrimitive(", 0) == 0)
            draws.push_back(call);
    // The first pass draws first (2) and both (6). The second pass draws second (4) and both (6).
    // hidden (8) is never drawn.
    const std::vector<std::string> passes = {"DrawPrimitive(4,0,2)", "DrawPrimitive(4,0,6)",
                                             "DrawPrimitive(4,0,4)", "DrawPrimitive(4,0,6)"};
    EXPECT_EQ(draws, passes) << "first pass: 0 and 2, second pass: 1 and 2; never the hidden one";
    gfx::null::ClearCalls();
    first->m_Hidden = second->m_Hidden = both->m_Hidden = 1;
    EffectInstance* marker = Instance({0.0f, 0.0f, 0.0f});
    marker->m_MultiPosition = 1;
    const D3DCOLOR colours[3] = {0xFF00FF00u, 0xFFFF0000u, 0xFF0000FFu};
    for (D3DCOLOR c : colours)
    {
        EffectCopy* copy = marker->m_Copies.Add();
        // The x positions come from the low byte: 0 for green and red, 255 for blue. Each copy is
        // one draw, and the staging buffer keeps the last one.
        copy->position = {float(c & 0xFF), 0.0f, 0.0f};
        copy->colourOverride = 1;
        copy->colour = c;
    }
    manager.Render();
    EXPECT_EQ(Draws(), 3u);
    EXPECT_EQ(library->m_Staging[0].colour, colours[2]) << "the last copy drawn in its own colour";
    EXPECT_EQ(library->m_Staging[0].centre.x, 255.0f);
}

TEST_F(ManagerRenderingTest, InstanceMatricesFromScaleRotationOwnMatrixAndParent)
{
    // One particle at local (1, 1, 0); where its quad's centre lands.
    EffectInstance* instance = Instance({10.0f, 0.0f, 0.0f});
    QV7_Collection<InstanceParticle>& particles = instance->m_EmitterStates[0]->m_Particles;
    particles.Clear();
    particles.Add()->position = {1.0f, 1.0f, 0.0f};
    EffectInstance* parent = manager.CreateInstance(library->m_Templates[1], 0);
    parent->m_Hidden = 1;
    parent->m_Position = {50.0f, 0.0f, 0.0f};
    parent->m_Scale = 4.0f;
    D3DXMATRIX own;
    D3DXMatrixScaling(&own, 3.0f, 3.0f, 3.0f);
    own._41 = 100.0f;
    const struct
    {
        const char* what;
        std::function<void(EffectInstance&)> set;
        D3DXVECTOR3 centre;
        size_t draws;
    } cases[] = {
        {"scale alone", [](EffectInstance& i) { i.m_Scale = 2.0f; }, {12, 2, 0}, 1},
        {"separate height scale",
         [](EffectInstance& i)
         {
             // Both axes scale by 2, so the particle lands at (12,2,0). With the separate height
             // scale, y is scaled by 5 instead.
             i.m_Scale = 2.0f;
             i.m_SeparateHeightScale = 1;
             i.m_HeightScale = 5.0f;
         },
         {12, 5, 0},
         1},
        // Yaw a quarter turn takes +x to -z.
        {"rotation",
         [](EffectInstance& i) {
             // The local point (1,1,0) turns to (0,1,-1), and the position then moves it to
             // (10,1,-1).
             i.m_Rotation = {D3DX_PI / 2, 0, 0};
         },
         {10, 1, -1},
         1},
        {"own matrix with the position",
         [&own](EffectInstance& i)
         {
             // The matrix's scale of 3 applies, but its x of 100 is replaced by the instance's
             // position. So 3 + 10 = 13.
             i.m_UseMatrix = 1;
             i.m_Matrix = own;
         },
         {13, 3, 0},
         1},
        {"own matrix followed as it is",
         [&own](EffectInstance& i)
         {
             // The matrix is used whole: the point is scaled by 3 and moved by 100, and the
             // instance position is ignored.
             i.m_MatrixFollowsOwner = 1;
             i.m_Matrix = own;
         },
         {103, 3, 0},
         1},
        {"parent's place and scale, drawn twice",
         [parent](EffectInstance& i) { i.m_Parent = parent; },
         {54, 4, 0},
         2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A default-built instance supplies the starting values, so the cases do not leak into
        // each other. The parent link is cleared by hand.
        EffectInstance fresh;
        instance->m_Scale = fresh.m_Scale;
        instance->m_SeparateHeightScale = fresh.m_SeparateHeightScale;
        instance->m_HeightScale = fresh.m_HeightScale;
        instance->m_Rotation = fresh.m_Rotation;
        instance->m_UseMatrix = fresh.m_UseMatrix;
        instance->m_MatrixFollowsOwner = fresh.m_MatrixFollowsOwner;
        instance->m_Matrix = fresh.m_Matrix;
        instance->m_Parent = nullptr;
        c.set(*instance);
        gfx::null::ClearCalls();
        manager.Render();
        EXPECT_EQ(Draws(), c.draws);
        // Staging slot 0 holds the last quad staged by this render.
        const D3DXVECTOR3 centre = library->m_Staging[0].centre;
        EXPECT_NEAR(centre.x, c.centre.x, 1e-4f);
        EXPECT_NEAR(centre.y, c.centre.y, 1e-4f);
        EXPECT_NEAR(centre.z, c.centre.z, 1e-4f);
    }
}
