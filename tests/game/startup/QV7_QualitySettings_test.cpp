// The quality set-up on the null device: the multisample wish it picks from
// what the adapter can do and the reset that applies it, and, as the first
// step of shut-down, the menu textures freed before the menu manager goes.
#include "game/startup/QV7_QualitySettings.h"

#include "engine/QV7_TextureList.h"
#include "tests/engine/EngineTestSupport.h"

#include <algorithm>

namespace
{
class QualitySettingsTest : public enginetest::EngineFixture
{
  protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        windows->m_Settings.Debug = 1;
        Start();
    }
};

TEST_F(QualitySettingsTest, TheWishIsFourTwoOrNoneAndAResetAppliesIt)
{
    struct Case
    {
        int highest, wish;
    };
    for (const Case& c : {Case{8, 4}, Case{4, 4}, Case{2, 2}, Case{3, 0}, Case{0, 0}})
    {
        SCOPED_TRACE(c.highest);
        engine->m_HighestMultisample = c.highest;
        enginetest::Log().clear();
        QV7_QualitySettings quality;
        EXPECT_EQ(g_qualitySettings, &quality);
        EXPECT_EQ(engine->m_MultisampleWish, c.wish);
        EXPECT_EQ(std::count(enginetest::Log().begin(), enginetest::Log().end(),
                             "INFO: Engine Initialize/Reset: DONE"),
                  1);
        // The null adapter takes every even count up to 8 in a window.
        EXPECT_EQ(engine->m_PresentParameters.MultiSampleType, D3DMULTISAMPLE_TYPE(c.wish));
    }
    EXPECT_EQ(g_qualitySettings, nullptr);
}

TEST_F(QualitySettingsTest, GoingItFreesEveryMenuTexture)
{
    auto quality = std::make_unique<QV7_QualitySettings>();
    ASSERT_NE(g_menuTextures, nullptr);
    g_menuTextures->Append()->m_CompileId = 7;
    g_menuTextures->Append()->m_CompileId = 8;
    quality.reset();
    EXPECT_EQ(g_menuTextures->Count(), 0);
    EXPECT_EQ(g_qualitySettings, nullptr);
}
} // namespace
