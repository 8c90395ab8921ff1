/*
 * These tests drive Player frame by frame without the game scene, covering flicks choosing blade
 * actions, walking, turning, camera modes, regeneration, death, cancel, combat, hit scores, hit
 * sounds, draw effects and loading. FakeWave stands in for the enemy manager through EnemyHooks
 * and counts moves and hits; Player reads the enemies through a raw pointer into its vector.
 * PlayerTest gives a Player a bare CharacterBase with 3 hit points, and its frame helper calls
 * update and then applyMoves with no walls. Some combat tests feed the right stick through gInput
 * before combatStep, which returns the score earned in that step. PlayerLoadTest loads the knight
 * from HC_RUNTIME_DIR.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/camera.h"
#include "engine/input_state.h"
#include "engine/mesh_cache.h"
#include "engine/services.h"
#include "engine/sound_buffer.h"
#include "game/enemy_base.h"
#include "game/enemy_hooks.h"
#include "game/player.h"
#include "test_platform.h"
#include "tests/support/service_guard.h"
#include "tests/support/working_folder.h"

namespace hc {
namespace {

// The LeftStick button bit, pressed to cancel a running action.
constexpr std::uint32_t kCancel = padBit(PadButton::LeftStick);
// The RightStick button bit, which the flick table calls button 9.
constexpr std::uint32_t kRightStick = padBit(PadButton::RightStick);

// The enemy side of the combat step as the enemy manager does it, with every call counted.
class FakeWave : public EnemyHooks {
public:
    // Player keeps a raw pointer to this vector's data, so every add must come before attachWave;
    // a later add may move the storage.
    std::vector<EnemyBase> enemies;
    MeshEntry* mesh = nullptr;
    // Every enemyAttackTest answers with this, so true makes each enemy attack land.
    bool attacksHit = false;
    int moves = 0;
    int hits = 0;
    std::int32_t lastDamage = 0;
    bool lastStrong = false;

    std::int32_t enemyCount() const override { return static_cast<std::int32_t>(enemies.size()); }
    MeshEntry* enemyMesh(MeshIndex) const override { return mesh; }
    void moveEnemies(EnemyBase*, float, float, float) override { ++moves; }
    // A second hit in the same swing is refused without counting. An accepted hit records damage
    // and strength, lowers hit points to no less than 0 and sets the enemy's counter to 1.
    bool enemyTakeHit(EnemyBase& enemy, const Vec3*, std::int32_t damage, bool strong) override {
        if (enemy.hitThisSwing) return false;
        ++hits;
        lastDamage = damage;
        lastStrong = strong;
        enemy.hitPoints = std::max(0, enemy.hitPoints - damage);
        enemy.counter = 1;
        return true;
    }
    bool enemyAttackTest(MeshEntry*, EnemyBase&, Vec3) override { return attacksHit; }

    // Returns a reference to the vector's last element, which the next add may invalidate.
    EnemyBase& add(std::int32_t kind, Vec3 position, std::int32_t hitPoints) {
        EnemyBase e;
        e.kind = kind;
        e.active = 1;
        e.hitPoints = hitPoints;
        e.fadeAlpha = 255;
        e.transform.position = position;
        // The world matrix is kept at the same place as the position, so tests that read either
        // one find the enemy at the same spot.
        e.world = matrixTranslation(position.x, position.y, position.z);
        enemies.push_back(e);
        return enemies.back();
    }
};

// A mesh entry outside the cache (tests give it back themselves).
std::unique_ptr<MeshEntry> sphereEntry(float radius) {
    // A 16 by 16 sphere with one material, one null texture slot and a reference count of 1; the
    // caller owns it through the unique_ptr.
    auto entry = std::make_unique<MeshEntry>();
    entry->mesh = Mesh::createSphere(*gDevice, radius, 16, 16);
    entry->materials.resize(1);
    entry->materialCount = 1;
    entry->textures.resize(1, nullptr);
    entry->referenceCount = 1;
    return entry;
}

class PlayerTest : public ::testing::Test {
protected:
    // Sprite and sound services are off and the camera is on; no test here needs the shipped data.
    testsupport::ServiceGuard services{{.sprite = false, .sound = false, .camera = true}};
    Device* device = services.device.get();
    Player player;
    FakeWave wave;

    void SetUp() override {
        device->recording = false;
        player.character = std::make_unique<CharacterBase>();
        player.character->hitPoints = 3;
        // Full opacity, the value the death fade counts down from.
        player.deathAlpha = 255.0f;
    }
    void TearDown() override {
        // Tests point these at meshes and sounds they own locally; clearing them leaves Player
        // holding no pointer to objects that are already freed.
        player.bodyMesh = player.leftFootMesh = player.rightFootMesh = nullptr;
        player.blade.handMesh = player.blade.bladeMesh = player.blade.emptyHandMesh = nullptr;
        player.firstHitSound = player.secondHitSound = nullptr;
    }

    void attachWave() {
        // Call after every add, since the pointer is taken from the vector's current storage.
        player.enemies = wave.enemies.data();
        player.enemyHooks = &wave;
        player.enemiesLeft = wave.enemyCount();
    }
    // One frame as the game scene runs it, without walls: the move is applied at once.
    void frame(float lx = 0, float ly = 0, float rx = 0, float ry = 0, std::uint32_t held = 0, std::uint32_t pressed = 0,
               float z = 0) {
        // Arguments are held and pressed buttons, left stick x and y, right stick x and y, and the
        // trigger.
        player.update(held, pressed, lx, ly, rx, ry, z);
        applyMoves(player.character.get(), nullptr, 0);
    }
    int startsOf(std::int32_t action) const {
        // How often the action appears in the controller's history, that is, how many times it was
        // started.
        const auto& h = player.blade.controller.history;
        return static_cast<int>(std::count(std::begin(h), std::end(h), action));
    }
};

// A right stick at -700 on y is a flick ahead, action 1. Forty frames of holding it start it once,
// and a single centred frame frees the next flick.
TEST_F(PlayerTest, OneRequestPerFlick) {
    for (int i = 0; i < 40; ++i) frame(0, 0, 0, -700);
    EXPECT_EQ(startsOf(1), 1) << "a held stick asks once";
    frame();
    for (int i = 0; i < 40; ++i) frame(0, 0, 0, -700);
    EXPECT_EQ(startsOf(1), 2) << "back through the centre, the next flick asks again";
}

TEST_F(PlayerTest, EasingBackBelowThePeakReleasesTheLatch) {
    // The peak is the stick's magnitude just before the flick (200 here).
    frame(0, 0, 0, -200);
    for (int i = 0; i < 30; ++i) frame(0, 0, 0, -700);
    frame(0, 0, 0, -400);  // eased back, but not below the peak: still latched
    frame(0, 0, 0, -700);
    EXPECT_EQ(startsOf(1), 1);
    // -150 is below the 200 peak, so the latch lets go and the next full flick starts action 1
    // again.
    frame(0, 0, 0, -150);
    frame(0, 0, 0, -700);
    EXPECT_EQ(startsOf(1), 2);
}

TEST_F(PlayerTest, FlickDirectionChoosesTheAction) {
    struct Case {
        float rx, ry;
        std::uint32_t held, pressed;
        std::int32_t action;
    };
    const Case cases[] = {
        {0, -700, 0, 0, 1},                   // ahead (heading 0 faces +z, the stick's up)
        {-700, -700, 0, 0, 1},                // 45 degrees left: within 50 of the heading
        {-700, 0, 0, 0, 2},                   // 90 left
        {700, 0, 0, 0, 3},                    // 90 right
        {700, 700, 0, 0, 4},                  // 135 right, beyond 130: the turning cut
        {0, 700, 0, 0, 4},                    // behind
        {0, 0, kRightStick, kRightStick, 5},  // button 9 pressed with the stick centred
        {700, 0, kRightStick, 0, 3},          // button 9 held with a flick: the sweep that can queue the finisher
        {0, 700, kRightStick, 0, 0},          // ... but not behind the knight
    };
    for (const Case& c : cases) {
        // A fresh Player per case so no latch or running action carries over from the previous
        // flick.
        Player p;
        p.character = std::make_unique<CharacterBase>();
        p.character->hitPoints = 3;
        p.update(c.held, c.pressed, 0, 0, c.rx, c.ry, 0);
        EXPECT_EQ(p.blade.controller.action, c.action) << c.rx << "," << c.ry;
    }
}

TEST_F(PlayerTest, WalkingSpeedAlongAxesAndDiagonals) {
    const float full = 0.052f;
    // A 400, 400 stick is half deflection, so each axis gets 0.5 × 0.70710677 × 0.052 ≈ 0.01838. A
    // straight half deflection gives 0.026.
    const float diagonal = 0.5f * 0.70710677f * full;
    struct Case {
        float lx, ly;
        float heading;
        float x, z;
    };
    const Case cases[] = {
        {0, -800, 0, 0, full},
        {800, 0, 90, full, 0},
        {-800, 0, -90, -full, 0},
        {0, 800, 180, 0, -full},
        {400, -400, 45, diagonal, diagonal},  // both components halved
        {-400, 400, -135, -diagonal, -diagonal},
        {0, -400, 0, 0, full / 2},  // half deflection
    };
    for (const Case& c : cases) {
        player.heading = player.targetHeading = c.heading;
        player.update(0, 0, c.lx, c.ly, 0, 0, 0);
        EXPECT_NEAR(player.character->move.x, c.x, 1e-5f) << c.lx << "," << c.ly;
        EXPECT_NEAR(player.character->move.z, c.z, 1e-5f) << c.lx << "," << c.ly;
    }
}

TEST_F(PlayerTest, TurningBodyEasesTowardTheStick) {
    // A stick at 800, 0 asks for heading 90, and one frame covers a fifth of the way: 90 / 5 = 18.
    frame(800, 0);  // from heading 0 toward 90: a fifth of the way
    EXPECT_NEAR(player.heading, 18.0f, 1e-4f);
    for (int i = 0; i < 60; ++i) frame();  // the stick released: the heading keeps easing and snaps
    EXPECT_EQ(player.heading, 90.0f);
}

// The eye sits 10 behind and above the body at a pitch just under 67.5 degrees. With the body at
// 0.5, eye y ≈ 0.5 + 9.239 = 9.739 and eye z ≈ 6 - 3.827 = 2.173, while eye x stays at the body's
// 4.
TEST_F(PlayerTest, FollowCameraLooksAtTheBodyFromBehind) {
    player.character->transform.position = Vec3{4, 0.5f, 6};
    player.update(0, 0, 0, 0, 0, 0, 0);
    float pitch = (67.5f - 0.001f) * 0.017453292f;
    EXPECT_NEAR(gCamera.eye.x, 4.0f, 1e-4f);
    EXPECT_NEAR(gCamera.eye.y, 0.5f + std::sin(pitch) * 10.0f, 1e-4f);
    EXPECT_NEAR(gCamera.eye.z, 6.0f - std::cos(pitch) * 10.0f, 1e-4f);
    EXPECT_NEAR(gCamera.lookAt.y, 1.6f, 1e-5f);
    EXPECT_EQ(gCamera.lookAt.z, 6.0f);
}

TEST_F(PlayerTest, ThrustNarrowsTheViewAndHoldsTheBody) {
    // Button 9 pressed with the stick centred starts the thrust and switches to the action view.
    frame(0, 0, 0, 0, kRightStick, kRightStick);
    ASSERT_EQ(player.blade.controller.action, ActionController::kThrust);
    EXPECT_EQ(player.cameraMode, Player::kActionView);
    // For the first 20 frames the body holds still at distance 8 and pitch 40. In the next 20 the
    // stick moves it again, and 20 idle frames bring the follow view back to 10 and 67.5.
    for (int i = 0; i < 20; ++i) frame(0, -800);
    EXPECT_EQ(player.character->transform.position.z, 0.0f) << "the stick does not move the body";
    EXPECT_FLOAT_EQ(player.cameraDistance, 8.0f);
    EXPECT_FLOAT_EQ(player.cameraPitch, 40.0f);
    for (int i = 0; i < 20; ++i) frame(0, -800);
    EXPECT_GT(player.character->transform.position.z, 0.1f) << "handed back late in the recovery, it slides";
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_FLOAT_EQ(player.cameraDistance, 10.0f);
    EXPECT_FLOAT_EQ(player.cameraPitch, 67.5f);
}

TEST_F(PlayerTest, StoryEventViewComesDownInFrontOfTheKnight) {
    struct Case {
        Vec3 body;
        float heading;
        Vec3 look;  // lookAt minus the body
    };
    const Case cases[] = {
        {Vec3{3, 0, 4}, 90.0f, Vec3{1, 1.15f, 0}},
        {Vec3{30, 0, 4}, 0.0f, Vec3{0, 1.15f, -1}},  // east of x 25 the camera comes from the other side
    };
    for (const Case& c : cases) {
        Player p;
        p.character = std::make_unique<CharacterBase>();
        p.character->hitPoints = 3;
        p.character->transform.position = c.body;
        p.heading = p.targetHeading = c.heading;
        p.bodyPitch = 5.0f;
        // The event view is set before each update because each update hands back kFollow. After
        // 17 updates the camera settles at 4.2 and 34 in front of the knight, the heading ignores
        // the stick, and the body pitch is zeroed.
        for (int i = 0; i < 17; ++i) {
            p.cameraMode = Player::kEventView;
            p.update(0, 0, 800, 0, 0, 0, 0);
            EXPECT_EQ(p.cameraMode, Player::kFollow) << "the view lasts one update each time it is set";
        }
        EXPECT_EQ(p.cameraPosture, Player::kPostureStageEnd);
        EXPECT_FLOAT_EQ(p.cameraDistance, 4.2f);
        EXPECT_FLOAT_EQ(p.cameraPitch, 34.0f);
        EXPECT_FLOAT_EQ(p.cameraYaw, c.heading);
        EXPECT_EQ(p.bodyPitch, 0.0f);
        EXPECT_EQ(p.heading, c.heading) << "the stick is not read";
        EXPECT_NEAR(gCamera.lookAt.x - c.body.x, c.look.x, 1e-4f);
        EXPECT_NEAR(gCamera.lookAt.y - c.body.y, c.look.y, 1e-4f);
        EXPECT_NEAR(gCamera.lookAt.z - c.body.z, c.look.z, 1e-4f);
    }
}

TEST_F(PlayerTest, FeetTakeTurnsWhileWalkingAndSettleAfter) {
    int changes = 0;
    bool foot = player.stepFoot;
    float highest = 0, lowest = 0;
    for (int i = 0; i < 180; ++i) {
        // Over 180 frames of walking ahead, the stepping foot changes at least 4 times, foot
        // height peaks above 0.05 and at or below 0.4, and no foot goes under 0.
        frame(0, -800);
        if (player.stepFoot != foot) ++changes;
        foot = player.stepFoot;
        highest = std::max({highest, player.leftFoot.y, player.rightFoot.y});
        lowest = std::min({lowest, player.leftFoot.y, player.rightFoot.y});
        EXPECT_LE(std::fabs(player.stride), 0.8f);
    }
    EXPECT_GE(changes, 4);
    EXPECT_GT(highest, 0.05f);
    EXPECT_LE(highest, 0.4f);
    EXPECT_GE(lowest, 0.0f);
    // After 300 idle frames both feet settle within 0.05 of z 0.
    for (int i = 0; i < 300; ++i) frame();
    EXPECT_LT(std::fabs(player.leftFoot.z), 0.05f);
    EXPECT_LT(std::fabs(player.rightFoot.z), 0.05f);
}

TEST_F(PlayerTest, ZoomStopsWalkingAndAttacking) {
    // With the trigger at 450, neither the walk nor the flick gets through for 18 frames. Distance
    // is 450 / 900 × 6 + 17.5 = 20.5 and pitch is 90.
    for (int i = 0; i < 18; ++i) frame(800, 0, 0, -700, 0, 0, 450);
    EXPECT_EQ(player.character->transform.position.x, 0.0f);
    EXPECT_EQ(player.character->move.x, 0.0f);
    EXPECT_FALSE(player.blade.controller.running());
    EXPECT_EQ(player.cameraMode, Player::kActionView);
    EXPECT_FLOAT_EQ(player.cameraDistance, 450.0f / 900.0f * 6.0f + 17.5f);
    EXPECT_FLOAT_EQ(player.cameraPitch, 90.0f);
    // At full trigger the distance is 900 / 900 × 6 + 17.5 = 23.5.
    frame(0, 0, 0, 0, 0, 0, 900);
    EXPECT_FLOAT_EQ(player.cameraDistance, 23.5f) << "after the easing the distance follows the trigger";
    frame();
    EXPECT_EQ(player.cameraMode, Player::kFollow);
    for (int i = 0; i < 17; ++i) frame();
    EXPECT_FLOAT_EQ(player.cameraDistance, 10.0f);
    EXPECT_FLOAT_EQ(player.cameraPitch, 67.5f);
}

TEST_F(PlayerTest, RegenerationOnlyInFollowAndActionViews) {
    struct Case {
        const char* name;
        float z;
        std::int32_t hitPoints;
        std::int32_t forcedMode;
        float gauge;
    };
    const Case cases[] = {
        {"follow", 0, 3, 0, 2.0f},
        {"zoom", 450, 3, 0, 2.0f},
        {"dead", 0, 0, 0, 0.0f},
        {"story event", 0, 3, Player::kEventView, 0.0f},
    };
    for (const Case& c : cases) {
        Player p;
        p.character = std::make_unique<CharacterBase>();
        p.character->hitPoints = c.hitPoints;
        // Regeneration is still 0 on the 59th update; by the 600th it reaches 2.0 in the follow
        // and zoom views. It stays 0 when dead or when the event view is forced before every
        // update.
        for (int i = 0; i < 600; ++i) {
            if (c.forcedMode) p.cameraMode = c.forcedMode;
            p.update(0, 0, 0, 0, 0, 0, c.z);
            if (i == 58) {
                EXPECT_EQ(p.gauge, 0.0f) << c.name;
            }
        }
        EXPECT_NEAR(p.gauge, c.gauge, 1e-4f) << c.name;
    }
}

TEST_F(PlayerTest, DeathCutsTheActionOffWithoutCost) {
    for (float gauge : {0.0f, 100.0f}) {
        Player p;
        p.character = std::make_unique<CharacterBase>();
        p.character->hitPoints = 3;
        p.update(0, 0, 0, 0, 0, -700, 0);
        // A flick ahead and three more updates bring the controller to phase 2.
        for (int i = 0; i < 3; ++i) p.update(0, 0, 0, 0, 0, 0, 0);
        ASSERT_EQ(p.blade.controller.phase, 2);
        p.gauge = gauge;
        p.character->hitPoints = 0;
        // Dying stops the action and leaves the gauge as it was, both at 0 and at 100.
        p.update(0, 0, 0, 0, 0, 0, 0);
        EXPECT_FALSE(p.blade.controller.running()) << gauge;
        EXPECT_EQ(p.gauge, gauge);
        EXPECT_EQ(p.cameraMode, Player::kDead);
    }
}

TEST_F(PlayerTest, CancelLeavesAGhost) {
    player.gauge = 100;
    frame(0, 0, 0, -700);
    frame();
    frame();
    ASSERT_EQ(player.blade.controller.phase, 2);
    // A cancel in phase 2 ends the action, starts the after-image, and takes the gauge from 100 to
    // 70.
    frame(0, 0, 0, 0, 0, kCancel);
    EXPECT_FALSE(player.blade.controller.running());
    EXPECT_EQ(player.ghostCounter, 1u);
    EXPECT_FLOAT_EQ(player.gauge, 70.0f);
}

TEST_F(PlayerTest, EnemyHitsAreSpacedByTheInvincibility) {
    wave.attacksHit = true;
    wave.add(0, Vec3{5, 0, 5}, 3);
    attachWave();
    // The first attack costs one hit point, and the next 90 steps do no harm.
    player.combatStep(false);
    EXPECT_EQ(player.character->hitPoints, 2);
    for (int i = 0; i < 90; ++i) player.combatStep(false);
    EXPECT_EQ(player.character->hitPoints, 2) << "protected for 91 frames";
    player.combatStep(false);
    EXPECT_EQ(player.character->hitPoints, 1);
    // Enough steps for the last point to go, which marks the player dead and switches to the dead
    // view.
    for (int i = 0; i < 400; ++i) player.combatStep(false);
    EXPECT_EQ(player.character->hitPoints, 0);
    EXPECT_EQ(player.result, Player::kPlayerDead);
    EXPECT_EQ(player.cameraMode, Player::kDead);
}

TEST_F(PlayerTest, ClearingTheWaveScoresOrHeals) {
    struct Case {
        std::int32_t hitPoints;
        std::int32_t score;
        std::int32_t hitPointsAfter;
    };
    // Defeating the last enemy, a large one with 1 hit point, scores 10500 at 3 hit points. Below
    // that it scores 10000 and heals one point.
    const Case cases[] = {{3, 10000 + 500, 3}, {2, 10000, 3}, {1, 10000, 2}};
    for (const Case& c : cases) {
        FakeWave w;
        w.add(Blade::kLargeEnemyKind, Vec3{0, 0, 0}, 1);
        Player p;
        p.character = std::make_unique<CharacterBase>();
        p.character->hitPoints = c.hitPoints;
        p.enemies = w.enemies.data();
        p.enemyHooks = &w;
        p.enemiesLeft = 1;
        std::int32_t score = 0;
        gInput.rightStickY = -700;
        for (int i = 0; i < 30; ++i) {
            score += p.combatStep(false);
            // The stick is at -700 only for the first step, so the 30 steps make a single flick.
            gInput.rightStickY = 0;
        }
        EXPECT_EQ(score, c.score) << "hit points " << c.hitPoints;
        EXPECT_EQ(p.character->hitPoints, c.hitPointsAfter);
        EXPECT_EQ(p.enemiesLeft, 0);
        EXPECT_EQ(p.result, Player::kWaveCleared);
        EXPECT_FLOAT_EQ(p.gauge, 1.0f) << "the large enemy's hit value is 1";
    }
}

TEST_F(PlayerTest, DamageKnockBackAndScoreFollowTheAction) {
    auto mesh = sphereEntry(1.0f);
    struct Case {
        std::int32_t action;
        std::int32_t damage;
        bool strong;
        std::int32_t score;
    };
    // Expected damage, strength and score of a defeat by each action; action 10 deals 2 and scores
    // 160.
    const Case cases[] = {
        {1, 1, false, 100},
        {2, 1, false, 80},
        {3, 1, false, 80},
        {4, 1, false, 100},
        {5, 1, true, 80},
        {9, 1, false, 120},
        {10, 2, true, 160},
    };
    for (const Case& c : cases) {
        FakeWave w;
        w.mesh = mesh.get();
        // A round enemy around the knight's hand, where every strike passes.
        w.add(0, Vec3{0.073f, 1.0f, 0.414f}, c.damage);
        Player p;
        p.character = std::make_unique<CharacterBase>();
        p.character->hitPoints = 3;
        p.enemies = w.enemies.data();
        p.enemyHooks = &w;
        p.enemiesLeft = 2;  // one more to go: no clear bonus
        ActionController& ctl = p.blade.controller;
        ctl.action = c.action;
        // Puts the controller straight into the striking part of the action, so this one
        // combatStep already tests the blade against the enemy.
        ctl.phase = 2;
        ctl.counter = 2;
        ctl.flags = ActionController::kHolding;
        std::int32_t score = p.combatStep(false);
        EXPECT_EQ(w.hits, 1) << "action " << c.action;
        EXPECT_EQ(w.lastDamage, c.damage) << "action " << c.action;
        EXPECT_EQ(w.lastStrong, c.strong) << "action " << c.action;
        EXPECT_EQ(score, c.score) << "action " << c.action;
        EXPECT_EQ(p.enemiesLeft, 1);
        // Each defeat here adds 10 to the gauge.
        EXPECT_FLOAT_EQ(p.gauge, 10.0f);
    }
    mesh.reset();
}

TEST_F(PlayerTest, OneHitPerSwingAndScoreOnlyForTheDefeat) {
    auto mesh = sphereEntry(1.0f);
    wave.mesh = mesh.get();
    wave.add(0, Vec3{0.073f, 1.0f, 0.414f}, 3);
    attachWave();
    std::int32_t score = 0;
    gInput.rightStickY = -700;
    // A single flick across 30 steps lands once on a 3-point enemy. It leaves 2 points, scores
    // nothing, and the per-swing mark is cleared when the swing ends.
    for (int i = 0; i < 30; ++i) {
        score += player.combatStep(false);
        gInput.rightStickY = 0;
    }
    EXPECT_EQ(wave.hits, 1);
    EXPECT_EQ(wave.enemies[0].hitPoints, 2);
    EXPECT_EQ(score, 0) << "a hit that does not defeat scores nothing";
    EXPECT_EQ(wave.enemies[0].hitThisSwing, 0) << "cleared once the swing is over";
    // A second flick can hit the same enemy again.
    gInput.rightStickY = -700;
    player.combatStep(false);
    gInput.rightStickY = 0;
    for (int i = 0; i < 30; ++i) player.combatStep(false);
    EXPECT_EQ(wave.hits, 2);
}

TEST_F(PlayerTest, FrozenStepIgnoresThePadAndTheEnemies) {
    wave.add(0, Vec3{5, 0, 5}, 3);
    wave.attacksHit = true;
    attachWave();
    gInput.rightStickY = -700;
    gInput.leftStickX = 800;
    // A frozen step ignores the sticks and the enemies: no action, no movement, no enemy move and
    // no damage.
    EXPECT_EQ(player.combatStep(true), 0);
    EXPECT_FALSE(player.blade.controller.running());
    EXPECT_EQ(player.character->move.x, 0.0f);
    EXPECT_EQ(wave.moves, 0);
    EXPECT_EQ(player.character->hitPoints, 3);
    EXPECT_EQ(player.result, Player::kRunning);
    // Yet an empty wave is still reported as cleared on a frozen step.
    player.enemiesLeft = 0;
    player.combatStep(true);
    EXPECT_EQ(player.result, Player::kWaveCleared);
}

TEST_F(PlayerTest, HitScoreOfTheSpinAndFinisherFallsWithTheChain) {
    struct Case {
        std::int32_t action;
        std::uint32_t chain;
        std::int32_t kind;
        std::int32_t score;
        std::uint32_t chainAfter;
    };
    // Spin (9) and finisher (10) divide their score by chain + 1 and raise the chain: 120 / 2 =
    // 60, 120 / 7 = 17, 160 / 3 = 53. Action 1 keeps 100 and leaves the chain at 5. Kind 7 scores
    // 10000 with either action, and only the spin raises the chain.
    const Case cases[] = {
        {9, 0, 0, 120, 1},
        {9, 1, 0, 60, 2},
        {9, 6, 0, 17, 7},
        {10, 0, 0, 160, 1},
        {10, 2, 0, 53, 3},
        {1, 5, 0, 100, 5},
        {9, 3, 7, 10000, 4},
        {2, 0, 7, 10000, 0},
    };
    for (const Case& c : cases) {
        player.blade.controller.action = c.action;
        player.hitChain = c.chain;
        EXPECT_EQ(player.hitScore(c.kind), c.score) << c.action << " chain " << c.chain;
        EXPECT_EQ(player.hitChain, c.chainAfter);
    }
}

// A silent buffer that remembers what was done to it.
class FakeAudio : public AudioBuffer {
public:
    // Position set by the test or by setCurrentPosition; currentPosition returns it unchanged.
    std::uint32_t position = 0;
    int plays = 0, stops = 0, rewinds = 0;
    void play() override { ++plays; }
    void stop() override { ++stops; }
    void setCurrentPosition(std::uint32_t bytes) override {
        position = bytes;
        ++rewinds;
    }
    std::uint32_t currentPosition() override { return position; }
    // True from the first play onward; stop does not reset it.
    bool playing() override { return plays > 0; }
};

TEST_F(PlayerTest, HitSoundsLayerWhenTheFirstIsStillSounding) {
    // With the first sound at position 0 it only plays. At 4000 it is rewound and played, and the
    // second sound plays from wherever it stood.
    for (std::uint32_t position : {0u, 4000u}) {
        SoundBuffer first, second;
        auto firstAudio = std::make_unique<FakeAudio>();
        auto secondAudio = std::make_unique<FakeAudio>();
        FakeAudio* a = firstAudio.get();
        FakeAudio* b = secondAudio.get();
        a->position = position;
        first.buffer = std::move(firstAudio);
        second.buffer = std::move(secondAudio);
        player.firstHitSound = &first;
        player.secondHitSound = &second;
        player.playHitSounds();
        EXPECT_EQ(a->plays, 1) << position;
        EXPECT_EQ(a->rewinds, position != 0 ? 1 : 0) << position;
        EXPECT_EQ(b->plays, position != 0 ? 1 : 0) << position;
        EXPECT_EQ(b->rewinds, 0) << "the second sound resumes where it stood";
        player.firstHitSound = player.secondHitSound = nullptr;
    }
}

std::vector<std::uint32_t> textureFactors(const Device& device) {
    // Values of TextureFactor render-state calls among the device's recorded calls, in the order
    // they were made.
    std::vector<std::uint32_t> values;
    for (const DeviceCall& call : device.calls)
        if (call.kind == CallKind::SetRenderState && call.a == static_cast<std::uint32_t>(RenderState::TextureFactor))
            values.push_back(call.value);
    return values;
}

TEST_F(PlayerTest, DrawShowsInvincibilityAndTheCancelGhost) {
    auto body = sphereEntry(0.5f);
    auto foot = sphereEntry(0.1f);
    player.bodyMesh = body.get();
    player.leftFootMesh = player.rightFootMesh = foot.get();
    device->recording = true;

    player.draw();
    EXPECT_TRUE(textureFactors(*device).empty()) << "a plain draw";

    device->calls.clear();
    // A nonzero invincibility counter sets a factor of 96 << 24 once each for the body and both
    // feet.
    player.character->counter = 5;
    player.draw();
    auto factors = textureFactors(*device);
    ASSERT_EQ(factors.size(), 3u) << "body and both feet";
    for (auto f : factors) EXPECT_EQ(f, 96u << 24);

    device->calls.clear();
    player.character->counter = 0;
    // ghostCounter 1 makes the first factor of the draw 106 << 24 with the low three bytes all
    // set. Six draws in total bring the counter back to 0.
    player.ghostCounter = 1;
    player.draw();
    factors = textureFactors(*device);
    ASSERT_FALSE(factors.empty());
    EXPECT_EQ(factors[0], (106u << 24) | 0x00FFFFFFu);
    for (int i = 0; i < 5; ++i) player.draw();
    EXPECT_EQ(player.ghostCounter, 0u) << "six frames of after-image";

    auto hand = sphereEntry(0.1f);
    auto shell = sphereEntry(0.05f);
    player.blade.handMesh = hand.get();
    player.blade.bladeMesh = shell.get();
    device->calls.clear();
    player.draw();
    // With hand and blade meshes set, one more factor appears: the glow shell over the blade.
    EXPECT_EQ(textureFactors(*device).size(), 4u) << "the blade's glow shell";
    device->calls.clear();
    player.cameraMode = Player::kEventView;
    player.draw();
    EXPECT_TRUE(textureFactors(*device).empty()) << "no blade during the story event";
}

TEST_F(PlayerTest, DeadKnightTipsOverThenFades) {
    // The first 30 draws tip the body 3 degrees each, reaching -90 with full opacity. Then the
    // death alpha falls 1.5 per draw: 255 - 169 × 1.5 = 1.5, then 0, and it stays at 0.
    player.character->hitPoints = 0;
    player.update(0, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(player.cameraMode, Player::kDead);
    for (int i = 0; i < 29; ++i) player.draw();
    EXPECT_FLOAT_EQ(player.bodyPitch, -87.0f);
    player.draw();
    EXPECT_FLOAT_EQ(player.bodyPitch, -90.0f);
    EXPECT_FLOAT_EQ(player.deathAlpha, 255.0f);
    for (int i = 0; i < 169; ++i) player.draw();
    EXPECT_FLOAT_EQ(player.deathAlpha, 1.5f);
    player.draw();
    EXPECT_FLOAT_EQ(player.deathAlpha, 0.0f);
    player.draw();
    EXPECT_FLOAT_EQ(player.deathAlpha, 0.0f);
}

class PlayerLoadTest : public ::testing::Test {
protected:
    // The sprite and input services are off; both tests load from disk.
    testsupport::ServiceGuard services{{.sprite = false, .input = false}};
    Device* device = services.device.get();

    void SetUp() override { device->recording = false; }
};

TEST_F(PlayerLoadTest, LoadsTheKnightAndGivesEverythingBack) {
    const char* runtime = std::getenv("HC_RUNTIME_DIR");
    if (!runtime) GTEST_SKIP() << "HC_RUNTIME_DIR not set";
    testsupport::WorkingFolder inRuntime(runtime);
    Player player;
    player.gauge = 50;
    // init(2, 0, 7) puts the knight at z 7 with lastStep.x at 2. It resets the gauge from 50 to 0
    // and sets up six blade lights, with device light 12 enabled.
    ASSERT_TRUE(player.init(2, 0, 7));
    EXPECT_TRUE(services.platform.messages.empty());
    ASSERT_TRUE(player.character);
    EXPECT_EQ(player.character->hitPoints, 3);
    EXPECT_EQ(player.character->transform.position.z, 7.0f);
    EXPECT_EQ(player.lastStep.x, 2.0f);
    EXPECT_EQ(player.deathAlpha, 255.0f);
    EXPECT_EQ(player.gauge, 0.0f);
    EXPECT_EQ(player.blade.lights.count, 6);
    EXPECT_TRUE(device->lightEnabled(12));
    // release empties the mesh and sound caches and drops the character.
    player.release();
    EXPECT_EQ(MeshCache::size(), 0u);
    EXPECT_EQ(soundCacheSize(), 0u);
    EXPECT_FALSE(player.character);
}

TEST_F(PlayerLoadTest, MissingDataFailsTheStart) {
    auto empty = std::filesystem::temp_directory_path() / "hollowcrest_player_test_empty";
    std::filesystem::create_directories(empty);
    testsupport::WorkingFolder inEmpty(empty);
    Player player;
    // A failed init reports the missing file and leaves no character, and release afterwards still
    // leaves both caches empty.
    EXPECT_FALSE(player.init(0, 0, 0));
    EXPECT_FALSE(services.platform.messages.empty()) << "the cache reports the missing file";
    EXPECT_FALSE(player.character);
    player.release();
    EXPECT_EQ(MeshCache::size(), 0u);
    EXPECT_EQ(soundCacheSize(), 0u);
}

}  // namespace
}  // namespace hc
