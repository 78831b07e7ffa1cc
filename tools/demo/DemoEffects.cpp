/*
 * Builds the demo's particle effects and writes them as files. Nine 64 x 64 pictures are drawn
 * from hash noise: seven are white sprites whose shape is in the alpha, and two are opaque
 * textures for mesh particles. Small builders turn numbers into keyed records; emitters hold lists
 * of records, and templates hold emitters. Templates and their meshes go into one shared library
 * and one per island. Each island also gets a few effects placed on its heightfield by template
 * id. Those ids must match the ones given in DemoIslandEffects.
 */
#include "tools/demo/DemoEffects.h"

#include "tools/demo/DemoHeightfields.h"
#include "tools/demo/DemoIslands.h"
#include "tools/writers/ImageWriters.h"
#include "tools/writers/MeshObjectWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
using namespace demo;

// ---- pictures: 64 x 64, white with the shape in the alpha ----------------

ImagePixels Blank()
{
    // Every pixel starts white with zero alpha, so the shapes only need to set alpha. The opaque
    // textures overwrite every pixel.
    ImagePixels image;
    image.width = image.height = 64;
    image.argb.assign(64 * 64, 0x00FFFFFFu);
    return image;
}

// Alpha and grey are clamped to 0..1, scaled to 0..255 and rounded, with grey copied into red,
// green and blue. For example, alpha 0.5 and grey 1 give 0x80FFFFFF.
uint32_t Pixel(float alpha, float grey = 1.0f)
{
    const uint32_t a = uint32_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    const uint32_t g = uint32_t(std::clamp(grey, 0.0f, 1.0f) * 255.0f + 0.5f);
    return a << 24 | g << 16 | g << 8 | g;
}

// The shape gets each pixel's offset from the image centre in half-widths, plus the raw pixel
// coordinates for noise. Pixel 0 gives (0.5 - 32) / 32 = -0.984 and pixel 63 gives 0.984, so r
// reaches 1 only towards the edges and beyond it in the corners.
template <class Shape> std::vector<uint8_t> Picture(Shape shape)
{
    ImagePixels image = Blank();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const float dx = (float(x) + 0.5f - 32.0f) / 32.0f, dy = (float(y) + 0.5f - 32.0f) / 32.0f;
            image.argb[size_t(y) * 64 + x] = shape(dx, dy, x, y);
        }
    return WritePng(image, true);
}

// Hashes a lattice point to a value in 0..1 from the low 16 bits. Unsigned arithmetic wraps modulo
// 2^32 and nothing is random, so every run draws the same pictures.
float Noise(int x, int y)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Lattice noise of the given cell size, smoothly interpolated between cells.
float SmoothNoise(int x, int y, int cell)
{
    // Divides down to the lattice cell and eases the fraction within it with smoothstep. With cell
    // 8, x = 12 lies in cell 1 at fraction 4/8, which eases to 0.5. This relies on the
    // non-negative coordinates the pictures pass.
    const int cx = x / cell, cy = y / cell;
    auto ease = [](float t) { return t * t * (3.0f - 2.0f * t); };
    const float fx = ease(float(x % cell) / float(cell)), fy = ease(float(y % cell) / float(cell));
    const float top = Noise(cx, cy) * (1.0f - fx) + Noise(cx + 1, cy) * fx;
    const float bottom = Noise(cx, cy + 1) * (1.0f - fx) + Noise(cx + 1, cy + 1) * fx;
    return top * (1.0f - fy) + bottom * fy;
}

std::vector<uint8_t> Smoke()
{
    return Picture(
        [](float dx, float dy, int x, int y)
        {
            const float r = std::sqrt(dx * dx + dy * dy);
            // Two coarse noise scales, averaged, keep the lumps between 0.75 and 1.0. The puff
            // thins unevenly but is never cut out.
            const float lumps = 0.75f + 0.25f * (Noise(x / 6, y / 6) + Noise(x / 3, y / 3)) * 0.5f;
            // Alpha falls from 1 at the centre to 0 at r = 1, and the 1.5 power pulls it in
            // faster. The corners, where r is over 1, stay clear, and grey varies between 0.85 and
            // 1 per pixel.
            return Pixel(std::pow(std::max(0.0f, 1.0f - r), 1.5f) * lumps, 0.85f + 0.15f * Noise(x, y));
        });
}

std::vector<uint8_t> Spark()
{
    return Picture(
        [](float dx, float dy, int, int)
        {
            const float r = std::sqrt(dx * dx + dy * dy);
            // A tight Gaussian core plus a soft halo. At the centre they sum to 1.35, which Pixel
            // clamps to 1.
            return Pixel(std::exp(-r * r * 18.0f) +
                         0.35f * std::max(0.0f, 1.0f - r) * std::max(0.0f, 1.0f - r));
        });
}

std::vector<uint8_t> Star()
{
    return Picture(
        [](float dx, float dy, int, int)
        {
            const float r = std::sqrt(dx * dx + dy * dy);
            // Two bright bars along the image axes. The halo factor below fades them out by r = 1.
            const float rays = std::exp(-std::abs(dx) * 14.0f) + std::exp(-std::abs(dy) * 14.0f);
            return Pixel((std::exp(-r * r * 30.0f) + 0.6f * rays * std::max(0.0f, 1.0f - r)));
        });
}

std::vector<uint8_t> Flame()
{
    return Picture(
        [](float dx, float dy, int x, int y)
        {
            // Weighting dy by 0.7 stretches the flame vertically. Along y, r reaches 1 only at
            // |dy| of about 1.195, past the image edge, so the top and bottom rows are not fully
            // clear.
            const float r = std::sqrt(dx * dx + dy * dy * 0.7f);
            const float flicker = 0.75f + 0.25f * SmoothNoise(x, y, 8);
            return Pixel(std::pow(std::max(0.0f, 1.0f - r), 1.2f) * flicker);
        });
}

std::vector<uint8_t> Ring()
{
    return Picture(
        [](float dx, float dy, int, int)
        {
            const float r = std::sqrt(dx * dx + dy * dy);
            // A thin bright band peaking at r = 0.85, over a faint fill that grows with r squared.
            // Everything from r = 1 out is clear.
            const float rim = std::exp(-(r - 0.85f) * (r - 0.85f) * 120.0f);
            return Pixel(r < 1.0f ? rim + 0.18f * r * r : 0.0f);
        });
}

std::vector<uint8_t> Dust()
{
    return Picture(
        [](float dx, float dy, int x, int y)
        {
            const float r = std::sqrt(dx * dx + dy * dy);
            return Pixel(std::max(0.0f, 1.0f - r) * (0.6f + 0.4f * SmoothNoise(x, y, 4)), 0.9f);
        });
}

std::vector<uint8_t> Drop()
{
    return Picture(
        [](float dx, float dy, int, int)
        {
            // Weighting dx by 1.6 narrows the drop across, so it is taller than wide.
            const float r = std::sqrt(dx * dx * 1.6f + dy * dy);
            return Pixel(std::pow(std::max(0.0f, 1.0f - r), 0.8f));
        });
}

// Opaque bark: brown with dark grain along the log (x), for the camp fire's
// logs, which are meshes and take no colour from the keys.
std::vector<uint8_t> Bark()
{
    ImagePixels image = Blank();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // Dividing x by 8 and multiplying y by 3 makes the noise slow along x and quick across
            // it, which draws grain lines along the log.
            const float grain = 0.55f + 0.45f * SmoothNoise(x / 8, y * 3, 2);
            // Grain runs from 0.55 to 1, so each channel scales a brown of at most 120, 78, 40.
            const uint32_t r = uint32_t(120.0f * grain), g = uint32_t(78.0f * grain),
                           b = uint32_t(40.0f * grain);
            image.argb[size_t(y) * 64 + x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    return WritePng(image, true);
}

// Scorched body panels: the paint of a buggy burnt through to dark metal.
std::vector<uint8_t> Scrap()
{
    ImagePixels image = Blank();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const float burn = SmoothNoise(x, y, 8) * 0.7f + SmoothNoise(x, y, 3) * 0.3f;
            // Paint shows where the burn value exceeds 0.45 and is full by 0.7. Lower values leave
            // bare metal.
            const float paint = std::clamp((burn - 0.45f) * 4.0f, 0.0f, 1.0f);
            const float metal = 0.25f + 0.2f * Noise(x, y);
            // Each channel blends from the metal grey to the paint colour (0.75, 0.22, 0.1 of
            // full) by the paint amount. Blue metal is 0.9 of the grey.
            const uint32_t r = uint32_t(255.0f * (metal + paint * (0.75f - metal)));
            const uint32_t g = uint32_t(255.0f * (metal + paint * (0.22f - metal)));
            const uint32_t b = uint32_t(255.0f * (metal * 0.9f + paint * (0.1f - metal * 0.9f)));
            image.argb[size_t(y) * 64 + x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    return WritePng(image, true);
}

// ---- key records -----------------------------------------------------------

constexpr int32_t kForever = 1000000;

EffectRecordDescription Emit(int32_t rate, int32_t maximum, int32_t life, int32_t start = 0,
                             int32_t end = kForever)
{
    // The record is active over start..end. Rate, maximum count and particle life follow the fixed
    // fields; the long default end keeps emission on for the whole effect.
    return EffectRecord(1, start, end).U(0).I(rate).I(-1).I(maximum).I(life);
}

EffectRecordDescription Velocity(float x, float y, float z)
{
    return EffectRecord(2, 0, kForever).U(0).V(x, y, z).V(0, 0, 0);
}

EffectRecordDescription Push(float x, float y, float z, int32_t end = kForever)
{
    // The spread is symmetric, from -x..x, -y..y and -z..z.
    return EffectRecord(4, 0, end).V(-x, -y, -z).V(x, y, z).U(0).V(0, 0, 0).V(0, 0, 0);
}

EffectRecordDescription PushUp(float x, float low, float high, float z, int32_t end = kForever)
{
    // Unlike Push, the vertical range runs from low to high instead of being symmetric. This is
    // how bursts are flung upwards.
    return EffectRecord(4, 0, end).V(-x, low, -z).V(x, high, z).U(0).V(0, 0, 0).V(0, 0, 0);
}

EffectRecordDescription Force(float y)
{
    return EffectRecord(5, 0, kForever).V(0, y, 0).U(0).V(0, 0, 0);
}

EffectRecordDescription Streak(float stretch)
{
    return EffectRecord(10, 0, kForever).F(stretch);
}

EffectRecordDescription Bounce(float damping)
{
    return EffectRecord(12, 0, kForever).F(damping).U(0).F(0.0f);
}

// Over each particle's own life: colour, size and alpha from start to end.
EffectRecordDescription LifeColour(uint32_t from, uint32_t to, int32_t life)
{
    return EffectRecord(21, 0, life).C(from).U(1).C(to);
}

EffectRecordDescription LifeSize(float from, float to, int32_t life)
{
    return EffectRecord(22, 0, life).F(from).U(1).F(to);
}

EffectRecordDescription LifeAlpha(float from, float to, int32_t life)
{
    return EffectRecord(23, 0, life).F(from).U(1).F(to);
}

EffectRecordDescription RandomOrigin(float x, float y, float z)
{
    // The same box, -x..x by -y..y by -z..z, is written twice.
    return EffectRecord(18, 0, kForever).V(-x, -y, -z).V(x, y, z).U(0).V(-x, -y, -z).V(x, y, z);
}

EffectRecordDescription Rotation(float yaw, float pitch, float roll)
{
    return EffectRecord(8, 0, kForever).V(yaw, pitch, roll).U(0).V(0, 0, 0);
}

EffectRecordDescription Origin(float x, float y, float z)
{
    return EffectRecord(17, 0, kForever).V(x, y, z).U(0).V(0, 0, 0);
}

EffectRecordDescription Size(float size)
{
    // Writing the same size at both ends keeps it constant.
    return EffectRecord(9, 0, kForever).F(size).U(0).F(size);
}

// Every mesh particle turned from nothing to the given angles over the window.
EffectRecordDescription Tumble(float yaw, float pitch, float roll, int32_t end)
{
    return EffectRecord(8, 0, end).V(0, 0, 0).U(1).V(yaw, pitch, roll);
}

// Each particle's size (a mesh's scale) from one value to another over part of its life.
EffectRecordDescription LifeSizeBetween(float from, float to, int32_t start, int32_t end)
{
    return EffectRecord(22, start, end).F(from).U(1).F(to);
}

// ---- emitters and templates ------------------------------------------------

enum class Blend
{
    Alpha,
    Additive
};

EffectEmitterDescription Emitter(const char* name, int32_t picture, Blend blend,
                                 std::initializer_list<EffectRecordDescription> records)
{
    // The render array is chosen by blend mode, in the field order given below.
    EffectEmitterDescription e;
    e.name = name;
    e.textureId = picture;
    // alpha blend, source, destination, z-write, alpha test, reference A, reference B
    e.render = blend == Blend::Additive ? std::array<uint32_t, 7>{1, 5, 2, 0, 1, 1, 1}
                                        : std::array<uint32_t, 7>{1, 5, 6, 0, 1, 4, 4};
    // Records are appended in the order given. Camp fire later replaces a key by its index, so
    // this order matters.
    for (const EffectRecordDescription& r : records)
        e.Key(r);
    return e;
}

// One log lying across the fire, turned by yaw: a single endless mesh
// particle that the loop keeps, opaque and written to the depth buffer.
EffectEmitterDescription Log(float yaw, float height)
{
    EffectEmitterDescription e;
    e.name = "log";
    e.meshId = kLogMeshId;
    e.keepOnLoop = 1;
    // By the field order in Emitter, alpha blending is off, z-write is on, and alpha test is on
    // with reference 112.
    e.render = {0, 5, 6, 1, 1, 112, 0};
    e.Key(Origin(0, height, 0));
    // A maximum of 1 and a life of -1 make the one endless log particle.
    e.Key(Emit(60, 1, -1));
    e.Key(Rotation(yaw, 0, 0));
    return e;
}

// Torn panels flung up and out of an explosion: they tumble, fall, bounce
// on the ground and shrink away as they burn out. Opaque and written to the
// depth buffer, as solid pieces are.
EffectEmitterDescription Debris(int32_t count, float speed, int32_t life)
{
    EffectEmitterDescription e;
    e.name = "debris";
    e.meshId = kScrapMeshId;
    e.render = {0, 5, 6, 1, 1, 112, 0};
    // Rate is count times 100 within the first 20 of the window, capped at count particles.
    // Debris(8, ...) emits at 800 up to 8 pieces.
    e.Key(Emit(count * 100, count, life, 0, 20));
    e.Key(Origin(0, 40, 0));
    e.Key(PushUp(speed, speed * 0.8f, speed * 1.6f, speed, 20));
    e.Key(Force(-0.55f));
    e.Key(Bounce(0.35f));
    e.Key(Tumble(14.0f, 9.0f, 6.0f, life));
    // Shrinking starts two thirds of the way through life. With life 1800, a piece holds full size
    // until 1200 and reaches zero at 1800.
    e.Key(LifeSizeBetween(1.0f, 0.0f, life * 2 / 3, life));
    return e;
}

// The sort value defaults to 1. Only the three bubble templates pass 0.
EffectTemplateDescription Template(const char* name, int32_t id, int32_t duration, int32_t loop,
                                   std::vector<EffectEmitterDescription> emitters, int32_t sort = 1)
{
    EffectTemplateDescription t;
    t.name = name;
    t.id = id;
    t.duration = duration;
    t.loop = loop;
    t.sort = sort;
    t.emitters = std::move(emitters);
    return t;
}

// A plume streams on through its template's loops: its puffs are kept over
// each loop instead of vanishing all at once every cycle.
EffectEmitterDescription SmokePlume(uint32_t colour, float size, float rise, int32_t rate, int32_t life)
{
    // Masking with 0xFF7F7F7F clears the top bit of each colour channel and keeps alpha, so puffs
    // darken as they age. For example, 0xFFB0B0B0 becomes 0xFF303030.
    EffectEmitterDescription e =
        Emitter("smoke", kSmokePictureId, Blend::Alpha,
                {Emit(rate, 400, life), Velocity(0, rise, 0), Push(0.15f, 0.05f, 0.15f),
                 LifeSize(size, size * 3.0f, life), LifeAlpha(200, 0, life),
                 LifeColour(colour, colour & 0xFF7F7F7Fu, life)});
    e.keepOnLoop = 1;
    return e;
}

EffectEmitterDescription SparkBurst(int32_t count, uint32_t hot, uint32_t cool, float speed, int32_t life,
                                    float size)
{
    // Rate is count times 50 during the first 20, capped at count. The horizontal push is within
    // plus or minus speed and the upward push is 0.3 to 1.2 times speed. Size ends at 40% and
    // alpha fades from 255 to 0.
    return Emitter("sparks", kSparkPictureId, Blend::Additive,
                   {Emit(count * 50, count, life, 0, 20),
                    PushUp(speed, speed * 0.3f, speed * 1.2f, speed, 20), Force(-0.35f), Bounce(0.4f),
                    Streak(1.5f), LifeColour(hot, cool, life), LifeSize(size, size * 0.4f, life),
                    LifeAlpha(255, 0, life)});
}

EffectEmitterDescription Fireball(float size, int32_t life, uint32_t colour)
{
    // Up to 30 particles emitted in the first 40, pushed within 6% of size on each axis. Size
    // grows from 0.4 to 1.3 times size, so 110 gives 44 to 143.
    return Emitter("fire", kFlamePictureId, Blend::Additive,
                   {Emit(2000, 30, life, 0, 40), Push(size * 0.06f, size * 0.06f, size * 0.06f, 40),
                    LifeSize(size * 0.4f, size * 1.3f, life), LifeColour(colour, 0xFF401000u, life),
                    LifeAlpha(255, 0, life)});
}

EffectEmitterDescription Jet(const char* name, int32_t picture, uint32_t hot, uint32_t cool, float speed,
                             float size, int32_t life)
{
    // Particles leave along z at speed, with spread in x and y only. Velocity is the second key,
    // and Camp fire overwrites it by that index.
    return Emitter(name, picture, Blend::Additive,
                   {Emit(400, 200, life), Velocity(0, 0, speed), Push(speed * 0.08f, speed * 0.08f, 0.0f),
                    LifeSize(size * 0.4f, size * 1.5f, life), LifeColour(hot, cool, life),
                    LifeAlpha(255, 0, life)});
}

// A single particle that lives as long as its instance (the shield slots lock it).
EffectEmitterDescription Bubble(uint32_t colour, float size, int32_t picture)
{
    return Emitter("bubble", picture, Blend::Additive,
                   {Emit(60, 0, 100000), Size(size), EffectRecord(6, 0, kForever).C(colour).U(0).C(colour)});
}
} // namespace

std::vector<TextureContainerRecord> DemoEffectPictures()
{
    // Each picture is paired with its id. The ids in DemoEffectPictureIds come out in this same
    // order.
    return {{kSmokePictureId, Smoke()}, {kSparkPictureId, Spark()}, {kStarPictureId, Star()},
            {kFlamePictureId, Flame()}, {kRingPictureId, Ring()},   {kDustPictureId, Dust()},
            {kDropPictureId, Drop()},   {kBarkPictureId, Bark()},   {kScrapPictureId, Scrap()}};
}

std::vector<int32_t> DemoEffectPictureIds()
{
    // Draws and encodes all nine pictures again just to read their ids.
    std::vector<int32_t> ids;
    for (const TextureContainerRecord& picture : DemoEffectPictures())
        ids.push_back(picture.compileId);
    return ids;
}

std::vector<std::string> DemoGlobalEffectNames()
{
    // Builds the whole global library, meshes included, only to list template names in their
    // order.
    std::vector<std::string> names;
    for (const EffectTemplateDescription& t : DemoGlobalEffects().templates)
        names.push_back(t.name);
    return names;
}

EffectLibraryDescription DemoGlobalEffects()
{
    EffectLibraryDescription d;
    auto add = [&d](EffectTemplateDescription t) { d.templates.push_back(std::move(t)); };
    const int32_t puff = 900;
    add(Template("Exhaust", 1, 1000, 1, {SmokePlume(0xFFB0B0B0u, 6.0f, 0.6f, 40, puff)}));
    add(Template("Turbo", 2, 1000, 1,
                 {Jet("flame", kFlamePictureId, 0xFFFFE0A0u, 0xFF3050FFu, -3.0f, 10.0f, 200)}));
    add(Template(
        "buggy10effect", 3, 1000, 1,
        {Emitter("glitter", kStarPictureId, Blend::Additive,
                 {Emit(30, 60, 600), RandomOrigin(60, 20, 60), Velocity(0, 0.5f, 0), LifeSize(12, 2, 600),
                  LifeColour(0xFF80FFFFu, 0xFFFF80FFu, 600), LifeAlpha(255, 0, 600)})}));
    add(Template("Broken", 4, 1000, 1, {SmokePlume(0xFF303030u, 14.0f, 1.2f, 30, 1500)}));
    add(Template("Shield", 5, 1000, 1, {Bubble(0xFF4090FFu, 260.0f, kRingPictureId)}, 0));
    add(Template("Shield jammer", 6, 1000, 1, {Bubble(0xFFFF5030u, 280.0f, kRingPictureId)}, 0));
    add(Template("Chaing", 7, 1000, 1, {Bubble(0xFFFFD060u, 40.0f, kStarPictureId)}, 0));
    add(Template(
        "Checkpoint", 8, 2000, 1,
        {Emitter("column", kStarPictureId, Blend::Additive,
                 {Emit(40, 120, 1500), RandomOrigin(40, 0, 40), Velocity(0, 4.0f, 0), LifeSize(30, 8, 1500),
                  LifeColour(0xFF60FF60u, 0xFFFFFF60u, 1500), LifeAlpha(255, 0, 1500)})}));
    // The weapon effect table.
    add(Template(
        "Water splashes", 20, 800, 0,
        {Emitter("splash", kDropPictureId, Blend::Alpha,
                 {Emit(3000, 40, 700, 0, 20), PushUp(3, 4, 9, 3, 20), Force(-0.5f), LifeSize(10, 22, 700),
                  LifeColour(0xFFE0F0FFu, 0xFF80A0C0u, 700), LifeAlpha(220, 0, 700)})}));
    add(Template("Sparks", 21, 800, 0, {SparkBurst(30, 0xFFFFFFC0u, 0xFFFF6000u, 6.0f, 600, 6.0f)}));
    add(Template(
        "Stars", 22, 1000, 0,
        {Emitter("stars", kStarPictureId, Blend::Additive,
                 {Emit(2000, 16, 900, 0, 20), PushUp(2, 1, 4, 2, 20), Force(-0.1f), LifeSize(30, 5, 900),
                  LifeColour(0xFFFFFF80u, 0xFFFF80FFu, 900), LifeAlpha(255, 0, 900)})}));
    add(Template("Beam", 23, 400, 0,
                 {Emitter("beam", kSparkPictureId, Blend::Additive,
                          {Emit(1000, 40, 300), Velocity(0, 0, 30), Streak(0.5f),
                           LifeColour(0xFFFFFFFFu, 0xFF4080FFu, 300), LifeSize(8, 2, 300)})}));
    add(Template("Crash", 24, 900, 0,
                 {SparkBurst(24, 0xFFFFFFFFu, 0xFFFF8000u, 5.0f, 500, 5.0f),
                  Emitter("debris dust", kDustPictureId, Blend::Alpha,
                          {Emit(1000, 12, 800, 0, 20), Push(2, 1, 2, 20), LifeSize(20, 60, 800),
                           LifeColour(0xFF9A8060u, 0xFF605040u, 800), LifeAlpha(160, 0, 800)})}));
    // The scrap mesh is added before the Explode template, whose Debris emitter refers to it by
    // kScrapMeshId.
    d.meshes.push_back(MakeBoxMesh(D3DXVECTOR3(20.0f, 2.5f, 12.0f), uint32_t(kScrapPictureId), kScrapMeshId));
    // Smoke is emitted only between 100 and 400, after the fireball and sparks have started.
    add(Template(
        "Explode", 25, 2000, 0,
        {Fireball(110.0f, 700, 0xFFFFD080u), SparkBurst(60, 0xFFFFFFC0u, 0xFFFF4000u, 10.0f, 900, 10.0f),
         Debris(8, 7.0f, 1800),
         Emitter("smoke", kSmokePictureId, Blend::Alpha,
                 {Emit(600, 30, 1800, 100, 400), Push(2, 1, 2), Velocity(0, 2, 0), LifeSize(60, 220, 1800),
                  LifeColour(0xFF404040u, 0xFF202020u, 1800), LifeAlpha(200, 0, 1800)})}));
    add(Template("Flamer", 26, 1000, 1,
                 {Jet("flame", kFlamePictureId, 0xFFFFF0B0u, 0xFFFF2000u, 12.0f, 30.0f, 400)}));
    add(Template("Flamer high", 27, 1000, 1,
                 {Jet("flame", kFlamePictureId, 0xFFFFFFFFu, 0xFFFF4000u, 16.0f, 45.0f, 450)}));
    add(Template("Ice cannon", 28, 1000, 1,
                 {Jet("ice", kStarPictureId, 0xFFFFFFFFu, 0xFF40A0FFu, 14.0f, 20.0f, 350)}));
    add(Template("Ice cannon high", 29, 1000, 1,
                 {Jet("ice", kStarPictureId, 0xFFFFFFFFu, 0xFF2060FFu, 18.0f, 30.0f, 400)}));
    add(Template("Chain gun", 30, 300, 0, {SparkBurst(6, 0xFFFFFFC0u, 0xFFFFA000u, 3.0f, 150, 8.0f)}));
    add(Template("cannon", 31, 1000, 1,
                 {Emitter("trail", kSmokePictureId, Blend::Alpha,
                          {Emit(200, 100, 600), Push(0.3f, 0.3f, 0.3f), LifeSize(8, 30, 600),
                           LifeColour(0xFFC0C0C0u, 0xFF808080u, 600), LifeAlpha(180, 0, 600)})}));
    add(Template("Tesla Coil", 32, 500, 1,
                 {Emitter("arc", kSparkPictureId, Blend::Additive,
                          {Emit(600, 60, 200), Push(6, 6, 6), Streak(1.0f),
                           LifeColour(0xFFFFFFFFu, 0xFF8040FFu, 200), LifeSize(6, 2, 200)})}));
    add(Template("Fire hit", 33, 900, 0, {Fireball(60.0f, 500, 0xFFFFC060u)}));
    add(Template("Ice hit", 34, 900, 0, {SparkBurst(20, 0xFFFFFFFFu, 0xFF60C0FFu, 4.0f, 600, 8.0f)}));
    add(Template(
        "Cannon hit", 35, 1500, 0,
        {Fireball(100.0f, 600, 0xFFFFE0A0u), SparkBurst(30, 0xFFFFFFC0u, 0xFFFF6000u, 7.0f, 700, 7.0f)}));
    add(Template("Tesla hit", 36, 600, 0, {SparkBurst(25, 0xFFFFFFFFu, 0xFF8040FFu, 5.0f, 400, 6.0f)}));
    // The name and id are used as they stand.
    add(Template("Shiel hit", 37, 500, 0,
                 {Emitter("flash", kRingPictureId, Blend::Additive,
                          {Emit(3000, 0, 400, 0, 20), LifeSize(200, 300, 400),
                           LifeColour(0xFFFFFFFFu, 0xFF2060FFu, 400), LifeAlpha(255, 0, 400)})}));
    return d;
}

EffectLibraryDescription DemoIslandEffects(int island)
{
    // Each island's ground gives its dust its colour.
    const uint32_t dust = island == 2 ? 0xFFC8B890u : island == 3 ? 0xFFB07050u : 0xFFA89070u;
    EffectLibraryDescription d;
    // The dust trails behind the wheels: kept over the loop, as it outlives it.
    auto wheelDust = [dust](const char* name, int32_t id, float size)
    {
        // The mask 0xFFB0B0B0 darkens the dust colour as it ages and keeps its alpha.
        EffectEmitterDescription e =
            Emitter("dust", kDustPictureId, Blend::Alpha,
                    {Emit(50, 150, 1200), PushUp(0.6f, 0.2f, 0.8f, 0.6f), Force(-0.02f),
                     LifeSize(size, size * 4.0f, 1200), LifeColour(dust, dust & 0xFFB0B0B0u, 1200),
                     LifeAlpha(150, 0, 1200)});
        e.keepOnLoop = 1;
        return Template(name, id, 1000, 1, {e});
    };
    d.templates.push_back(wheelDust("Wheel dust", 1, 14.0f));
    d.templates.push_back(wheelDust("Wheel dust 1", 2, 20.0f));
    d.templates.push_back(
        Template("Chimney smoke", 3, 4000, 1, {SmokePlume(0xFFE0E0E0u, 30.0f, 2.5f, 20, 5000)}));
    d.templates.push_back(
        Template("Sea sparkles", 4, 3000, 1,
                 {Emitter("glints", kStarPictureId, Blend::Additive,
                          {Emit(25, 80, 1000), RandomOrigin(800, 0, 800), LifeSize(4, 40, 500),
                           LifeColour(0xFFFFFFFFu, 0xFFA0E0FFu, 1000), LifeAlpha(0, 255, 500)})}));
    // The log mesh shares kLogMeshId with both Log emitters in Camp fire.
    d.meshes.push_back(MakeBoxMesh(D3DXVECTOR3(70.0f, 7.0f, 7.0f), uint32_t(kBarkPictureId), kLogMeshId));
    d.templates.push_back(
        Template("Camp fire", 5, 1000, 1,
                 {Jet("flames", kFlamePictureId, 0xFFFFE080u, 0xFFFF3000u, 0.0f, 40.0f, 700),
                  SmokePlume(0xFF505050u, 20.0f, 2.0f, 8, 3000), Log(0.6f, 7.0f), Log(-0.6f, 21.0f)}));
    // The flames rise rather than shoot forwards.
    d.templates.back().emitters[0].keys[1] = {2, {Velocity(0, 3.0f, 0)}};
    return d;
}

std::vector<PlacedEffectRecord> DemoPlacedEffects(int island)
{
    const Heightfield field = DemoIslandHeightfield(island);
    const float middle = kIslandSize * 0.5f;
    // Places an effect on the ground at (x, z) using the island's own heightfield, seen from up to
    // 12000.
    auto onGround = [&field](float x, float z, uint32_t id, float scale)
    {
        PlacedEffectRecord r;
        r.templateId = id;
        r.position = {x, field.HeightAt(x, z), z};
        r.scale = scale;
        r.viewDistance = 12000.0f;
        return r;
    };
    // Template 3 is Chimney smoke and 5 is Camp fire, both set at fixed offsets from the island's
    // middle.
    std::vector<PlacedEffectRecord> placed = {onGround(middle + 900.0f, middle - 600.0f, 3, 1.0f),
                                              onGround(middle - 1200.0f, middle + 400.0f, 5, 1.0f)};
    // Sparkles over the first stretch of sea east of the middle.
    for (float x = middle; x < kIslandSize; x += 256.0f)
        if (field.HeightAt(x, middle) < kIslandWaterLevel)
        {
            PlacedEffectRecord sea;
            sea.templateId = 4;
            sea.position = {x + 1200.0f, kIslandWaterLevel + 10.0f, middle};
            sea.viewDistance = 15000.0f;
            placed.push_back(sea);
            break;
        }
    return placed;
}

bool WriteDemoEffects(const std::string& dataDir)
{
    // The shared library goes to Map-1.efx first. A failure stops the loop, because ok is tested
    // before each island.
    bool ok = WriteEffectLibrary(dataDir + "Map-1.efx", DemoGlobalEffects());
    for (int island = 1; ok && island <= kDemoIslandCount; ++island)
    {
        char name[32];
        std::snprintf(name, sizeof name, "Map%d.efx", island);
        ok = WriteEffectLibrary(dataDir + name, DemoIslandEffects(island));
        std::snprintf(name, sizeof name, "Map%d.efm", island);
        // The .efm is written only if that island's .efx succeeded.
        ok = ok && WritePlacedEffects(dataDir + name, DemoPlacedEffects(island));
    }
    return ok;
}
