// One run of the game on the shipped data: clear bonus, score, the stage change, dimming, music, the
// defeat and the hand-over to the ending.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>

#include "engine/camera.h"
#include "engine/input_state.h"
#include "engine/mesh_cache.h"
#include "engine/services.h"
#include "engine/sound_buffer.h"
#include "engine/texture_cache.h"
#include "game/light_settings.h"
#include "platform/sprite.h"
#include "scenes/game_scene.h"
#include "test_platform.h"
#include "tests/support/service_guard.h"
#include "tests/support/working_folder.h"

namespace hc {
namespace {

// The pad bit for B; the tests pass it as both held and pressed to make a fresh B press within one
// tick.
constexpr std::uint32_t kB = padBit(PadButton::B);

// Per the table, story mode (endless 0) gives 2000 at stages 10 and 20 and 5000 at 30. Endless
// mode gives 2000 at 10, 30, 40 and 70. Every other listed stage gets 1000, including story stage
// 40 and endless stages 29 and 31.
TEST(GameSceneBonus, ClearBonusByModeAndStage) {
    struct Case {
        int endless;
        std::uint32_t stage;
        std::int32_t bonus;
    };
    const Case cases[] = {
        {0, 1, 1000},
        {0, 9, 1000},
        {0, 10, 2000},
        {0, 20, 2000},
        {0, 30, 5000},
        {0, 40, 1000},
        {0, 11, 1000},
        {1, 1, 1000},
        {1, 10, 2000},
        {1, 30, 2000},
        {1, 40, 2000},
        {1, 70, 2000},
        {1, 29, 1000},
        {1, 31, 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameScene::clearBonus(c.endless, c.stage), c.bonus) << "endless " << c.endless << " stage " << c.stage;
}

// The delta is 64-bit while the score is 32-bit, and the result is held between 0 and the int32
// maximum. For example, 100 - 250 gives 0, 100 - 99 gives 1, and kMax - 10 + 5000 gives kMax.
TEST(GameSceneBonus, ScoreStaysWithinZeroAndTheLargestValue) {
    struct Case {
        std::int32_t score;
        std::int64_t delta;
        std::int32_t expected;
    };
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const Case cases[] = {
        {0, -5, 0},
        {100, -100, 0},
        {100, -250, 0},
        {100, -99, 1},
        {100, 80, 180},
        {kMax - 10, 5000, kMax},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameScene::addToScore(c.score, c.delta), c.expected) << c.score << " + " << c.delta;
}

// Runs a real GameScene on the shipped data named by HC_RUNTIME_DIR, with the camera service on;
// every test in this fixture skips when that variable is unset.
class GameSceneTest : public ::testing::Test {
protected:
    testsupport::ServiceGuard services{{.camera = true}};
    // Held by pointer so it is made only after the skip check in SetUp and dropped last in
    // TearDown, after the scene is gone.
    std::unique_ptr<testsupport::WorkingFolder> inRuntime;
    std::unique_ptr<GameScene> scene;

    void SetUp() override {
        const char* runtime = std::getenv("HC_RUNTIME_DIR");
        if (!runtime) GTEST_SKIP() << "HC_RUNTIME_DIR not set";
        inRuntime = std::make_unique<testsupport::WorkingFolder>(runtime);
        // Device call recording is off; nothing here inspects draw calls.
        services.device->recording = false;
        // lastDimmedStage and the light table are static, so they are reset here and again in
        // TearDown; otherwise dimming from one test would shift the values the next one reads.
        LightSettings::lastDimmedStage = 0;
        LightSettings::load("no such light file");
    }
    void TearDown() override {
        // release comes before reset, and LightSettings is released only after the scene.
        if (scene) scene->release();
        scene.reset();
        LightSettings::release();
        LightSettings::lastDimmedStage = 0;
        inRuntime.reset();
    }

    // The streamed message is only evaluated when the assertion fails, so front() is read only
    // when there is at least one message.
    void start(int endless) {
        scene = std::make_unique<GameScene>();
        ASSERT_TRUE(scene->init(endless));
        ASSERT_TRUE(services.platform.messages.empty()) << services.platform.messages.front().text;
    }
    // A story run with the opening event over.
    void startPlaying() {
        start(0);
        // Ends the opening story event so the following updates run play instead of the event.
        scene->scenario.active = 0;
    }
    // One tick as the program runs it: the update, then the 2-D pass inside the sprite bracket.
    int tick(int endless, std::uint32_t held = 0, std::uint32_t pressed = 0) {
        // The input is set before update and the manual clock moves one sixtieth of a second after
        // drawing, so time-driven parts such as the music advance per tick. update's return is
        // handed back; the defeat test reads 1 as the return to the title.
        gInput.padHeld = held;
        gInput.padPressed = pressed;
        int result = scene->update(endless);
        gSprite->begin(SPRITE_ALPHABLEND);
        scene->draw2D(endless);
        gSprite->end();
        services.platform.manualClock.advanceSeconds(1.0 / 60.0);
        return result;
    }
    void clearTheWave() {
        // With no enemies left, one tick is enough for the player to report the wave as cleared.
        scene->player.enemiesLeft = 0;
        tick(0);
        ASSERT_EQ(scene->player.result, Player::kWaveCleared);
    }
};

TEST_F(GameSceneTest, BOnAClearedStageAddsTheBonusOnceAndTheNextStageRises) {
    startPlaying();
    clearTheWave();
    EXPECT_EQ(scene->score, 0) << "waiting for B";
    EXPECT_FALSE(scene->field.changing);

    // Stage 1's bonus is clearBonus(0, 1) = 1000, added on this press together with the start of
    // the stage change.
    tick(0, kB, kB);
    EXPECT_EQ(scene->score, 1000);
    EXPECT_TRUE(scene->field.changing);
    // Held B and fresh presses while the change runs add nothing.
    for (int i = 0; i < 40; ++i) tick(0, kB, i % 10 == 0 ? kB : 0);
    EXPECT_EQ(scene->score, 1000);
    EXPECT_TRUE(scene->field.changing);
    // Bounded at 200 ticks so a change that never finishes fails the assertion below instead of
    // hanging.
    for (int i = 0; i < 200 && scene->field.changing; ++i) tick(0, kB, 0);
    ASSERT_FALSE(scene->field.changing);

    EXPECT_EQ(scene->field.stageNumber, 2u);
    // The new wave is loaded: enemiesLeft matches the enemy manager's count, and the knight stands
    // within 0.2 of the stage's start slot in x and z.
    EXPECT_EQ(scene->player.enemiesLeft, scene->enemies.enemyCount);
    EXPECT_GT(scene->player.enemiesLeft, 0);
    const Vec3 start = scene->field.startPosition[scene->field.currentSlot];
    const Vec3 at = scene->player.character->transform.position;
    EXPECT_NEAR(at.x, start.x, 0.2f);
    EXPECT_NEAR(at.z, start.z, 0.2f);
    // The new wave is still running, so B finds no cleared stage to pay for.
    tick(0, kB, kB);
    EXPECT_EQ(scene->score, 1000) << "the new stage is not cleared";
    EXPECT_EQ(scene->player.result, Player::kRunning);
}

TEST_F(GameSceneTest, DimmingRunsOnEveryTickOfStagesTenTwentyAndThirtyButDimsOncePerStage) {
    startPlaying();
    struct Case {
        std::uint32_t stage;
        bool dims;
    };
    // For a dimming stage, diffuse red goes from r to r - 0.005 after two ticks and to r - 0.010
    // after the reset and a third tick; stages 11 and 25 stay at r throughout.
    const Case cases[] = {{10, true}, {11, false}, {20, true}, {25, false}, {30, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        scene->field.stageNumber = c.stage;
        const float before = LightSettings::table[0].light.diffuse.r;
        tick(0);
        tick(0);
        const float once = c.dims ? before - 0.005f : before;
        EXPECT_NEAR(LightSettings::table[0].light.diffuse.r, once, 1e-6f) << "dimmed at most once";
        // Forgetting the last dimming shows that the call comes on every tick of the stage.
        LightSettings::lastDimmedStage = 0;
        tick(0);
        EXPECT_NEAR(LightSettings::table[0].light.diffuse.r, c.dims ? once - 0.005f : once, 1e-6f);
        // Restores the guard the reset removed, marking this stage as already dimmed before the
        // next case.
        LightSettings::lastDimmedStage = static_cast<int>(c.stage);
    }
}

// init leaves the music stopped; the first update starts it and later updates let it run on. Once
// the buffer has stopped at position 0, the next update starts it again.
TEST_F(GameSceneTest, MusicStartsWithTheFirstUpdateAndAgainAfterItEnds) {
    startPlaying();
    ASSERT_NE(scene->bgm, nullptr);
    AudioBuffer& music = *scene->bgm->buffer;
    EXPECT_FALSE(music.playing()) << "init leaves the music to the first update";
    tick(0);
    EXPECT_TRUE(music.playing());
    tick(0);
    const std::uint32_t position = music.currentPosition();
    EXPECT_GT(position, 0u);
    tick(0);
    EXPECT_GT(music.currentPosition(), position) << "playing on, not restarted";

    // An hour on the manual clock is taken to be past the track's end; the asserts below check
    // that the buffer has stopped at position 0.
    services.platform.manualClock.advanceSeconds(3600);
    ASSERT_FALSE(music.playing()) << "played to its end";
    ASSERT_EQ(music.currentPosition(), 0u);
    tick(0);
    EXPECT_TRUE(music.playing()) << "started again";
}

// Stage at defeat and whether the run should go back to the title rather than into the ending.
struct DefeatCase {
    std::uint32_t stage;
    bool toTitle;
};

// Each case starts a fresh scene and kills the knight. No closing begins until B, and after B
// comes a closing fade of at least 80 ticks with the music stopped. Stages 1 and 3 then return 1
// from update; stages 4 and 12 start the ending, carrying the stage and score 4321 in the own
// ranking record.
TEST_F(GameSceneTest, DefeatGoesToTheTitleBeforeStageFourAndToTheEndingFromThere) {
    const DefeatCase cases[] = {{1, true}, {3, true}, {4, false}, {12, false}};
    for (const DefeatCase& c : cases) {
        SCOPED_TRACE(c.stage);
        startPlaying();
        scene->field.stageNumber = c.stage;
        scene->score = 4321;
        scene->player.character->hitPoints = 0;
        for (int i = 0; i < 30; ++i) ASSERT_EQ(tick(0), 0) << "waiting for B";
        EXPECT_EQ(scene->player.result, Player::kPlayerDead);
        EXPECT_EQ(scene->scenario.closingRequested, 0);

        tick(0, kB, kB);
        EXPECT_EQ(scene->scenario.closingRequested, 1);
        int result = 0;
        int ticks = 0;
        // Stops on the first nonzero update, the start of the ending, or after 200 ticks,
        // whichever comes first.
        while (result == 0 && !scene->ending.active && ticks < 200) {
            result = tick(0);
            ++ticks;
        }
        EXPECT_GE(ticks, 80) << "the closing fade runs first";
        EXPECT_FALSE(scene->bgm->buffer->playing());
        if (c.toTitle) {
            EXPECT_EQ(result, 1);
            EXPECT_FALSE(scene->ending.active);
        } else {
            EXPECT_EQ(result, 0);
            ASSERT_TRUE(scene->ending.active);
            const RankingRecord& own = scene->ending.entry.ownRecord;
            EXPECT_EQ(own.position, 6);
            EXPECT_EQ(own.name[0], 0);
            EXPECT_EQ(own.stage, static_cast<std::int32_t>(c.stage));
            EXPECT_EQ(own.score, 4321);
        }
        // Released and destroyed per case so the next startPlaying builds a new scene; TearDown
        // then finds scene empty.
        scene->release();
        scene.reset();
    }
}

TEST_F(GameSceneTest, TheStageThreeEventPlacesTheKnightAndTheNextStageGivesTheBladeBack) {
    startPlaying();
    scene->field.stageNumber = 3;
    scene->scenario.topLine = 33;  // the opening event's pages have been read
    // Clearing stage 3 starts its event on the following tick rather than waiting for B.
    clearTheWave();
    tick(0);
    EXPECT_EQ(scene->scenario.active, 1);
    ASSERT_TRUE(scene->scenario.knightPosition);
    EXPECT_EQ(scene->player.blade.handOnly, 1);
    EXPECT_EQ(scene->player.cameraMode, Player::kEventView);
    tick(0, kB, kB);
    EXPECT_EQ(scene->score, 0) << "B turns pages during the event, it adds no bonus";

    // A B tick followed by an empty tick, so each page gets its own press; bounded at 40 rounds.
    for (int i = 0; i < 40 && scene->scenario.active; ++i) {
        tick(0, kB, kB);
        tick(0);
    }
    ASSERT_EQ(scene->scenario.active, 0);
    EXPECT_EQ(scene->scenario.finished, 1);
    EXPECT_FALSE(scene->scenario.knightPosition);

    // With the event over, B now pays the clear bonus of 1000 and starts the change to stage 4,
    // which resets finished and gives the knight back its blade.
    tick(0, kB, kB);
    EXPECT_EQ(scene->score, 1000);
    for (int i = 0; i < 200 && scene->field.changing; ++i) tick(0);
    EXPECT_EQ(scene->field.stageNumber, 4u);
    EXPECT_EQ(scene->scenario.finished, 0);
    EXPECT_EQ(scene->player.blade.handOnly, 0);
}

TEST_F(GameSceneTest, MissingDataFailsTheStartAndReleaseStillGivesEverythingBack) {
    // An empty folder, so every file the scene tries to load is missing.
    auto empty = std::filesystem::temp_directory_path() / "hollowcrest_game_scene_test_empty";
    std::filesystem::create_directories(empty);
    testsupport::WorkingFolder inEmpty(empty);
    scene = std::make_unique<GameScene>();
    EXPECT_FALSE(scene->init(0));
    EXPECT_FALSE(services.platform.messages.empty()) << "the loader reports what is missing";
    // release after a failed init must still leave the mesh, texture and sound caches empty.
    scene->release();
    scene.reset();
    EXPECT_EQ(MeshCache::size(), 0u);
    EXPECT_EQ(TextureCache::size(), 0u);
    EXPECT_EQ(soundCacheSize(), 0u);
}

TEST_F(GameSceneTest, ReleaseGivesEveryMeshTextureAndSoundBack) {
    // Endless mode with five ticks of play, so the caches hold what a running scene loaded before
    // release has to give it all back.
    start(1);
    for (int i = 0; i < 5; ++i) tick(1);
    scene->release();
    scene.reset();
    EXPECT_EQ(MeshCache::size(), 0u);
    EXPECT_EQ(TextureCache::size(), 0u);
    EXPECT_EQ(soundCacheSize(), 0u);
}

}  // namespace
}  // namespace hc
