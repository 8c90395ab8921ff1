/*
 * Runs one play of the game: init loads the field, knight, enemies, HUD sheet, scenario, ending
 * and music in that order and stops at the first failure. Each update then serves either the
 * ending alone or, in turn, the clear handling, the combat step, the score, wall collision, idle
 * remarks, moves, drops and the defeat close. draw3D and draw2D read and partly write the same
 * members, so flags set while drawing are seen by the next update. Once ending.active is set,
 * update, draw3D and draw2D only serve the ending.
 */
#include "scenes/game_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/input_state.h"
#include "engine/services.h"
#include "engine/sound_buffer.h"
#include "engine/texture_cache.h"
#include "game/enemy_base.h"
#include "game/light_settings.h"

namespace hc {

namespace {

constexpr const char* kHudSheetPath = "Resource_Blade/UI/CorvanChip.png";
constexpr const char* kMusicPath = "Resource_Blade/BGM/Q BLEND HALL/road.wav";
constexpr float kRadiansToDegrees = 57.29578f;
constexpr std::int32_t kStrikePhase = 2;

// result is a bit mask, so a result carrying other bits besides this one still counts as cleared.
bool cleared(std::int32_t result) { return (result & Player::kWaveCleared) != 0; }
bool defeated(std::int32_t result) { return (result & Player::kPlayerDead) != 0; }

}  // namespace

GameScene::GameScene() = default;

GameScene::~GameScene() = default;

// Endless gives 2000 on every tenth stage, so endless stage 30 gives 2000 where the story gives
// 5000. Story stage 7 gives 1000.
std::int32_t GameScene::clearBonus(int endlessMode, std::uint32_t stageNumber) {
    if (endlessMode) return stageNumber % 10 == 0 ? 2000 : 1000;
    if (stageNumber == 10 || stageNumber == 20) return 2000;
    if (stageNumber == kLastStoryStage) return 5000;
    return 1000;
}

// The sum is taken in 64 bits so it cannot wrap before clamping. For example, 2147483000 + 1000
// gives 2147483647, and 50 - 80 gives 0.
std::int32_t GameScene::addToScore(std::int32_t current, std::int64_t delta) {
    const std::int64_t sum = static_cast<std::int64_t>(current) + delta;
    if (sum <= 0) return 0;
    return static_cast<std::int32_t>(std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
}

bool GameScene::init(int endlessMode) {
    // The field goes first because the knight's start cell and the enemy slot come from it.
    if (!field.load()) return false;
    const Vec3 start = field.startPosition[field.currentSlot];
    if (!player.init(start.x, start.y, start.z)) return false;
    player.lastAction = 0;
    // The knight keeps a pointer into enemies; release clears it after the enemies are released.
    player.enemyHooks = &enemies.hooks;
    if (!enemies.load(&player.enemies, field.currentSlot, endlessMode != 0)) return false;
    // The enemies-left counter starts equal to the wave size.
    player.enemiesLeft = enemies.enemyCount;
    if (!TextureCache::load(hud.sheet, kHudSheetPath)) return false;
    hud.blink = 0;
    if (!scenario.init(endlessMode)) return false;
    if (!ending.init(endlessMode)) return false;
    if (!SoundBuffer::load(kMusicPath, bgm)) return false;
    score = 0;
    // The music is left for the first update to start.
    gDevice->setRenderState(RenderState::Lighting, 1);
    return true;
}

// The return value is 1 when the run is over and 0 to stay.
int GameScene::update(int endlessMode) {
    // This runs on every tick of stages 10, 20, 30 and so on, not once per stage.
    if (field.stageNumber % 10 == 0) LightSettings::dimForStage(static_cast<int>(field.stageNumber));

    if (ending.active) {
        // A nonzero result from the ending keeps the scene; zero ends the run.
        if (ending.update() != 0) return 0;
        if (bgm) bgm->stop();
        return 1;
    }

    // Starts the music on the first tick and again whenever it has played to its end.
    if (bgm) bgm->keepAlive();

    // When handleClear returns false, the tick goes on into combat even on a cleared stage.
    if (cleared(player.result) && handleClear(endlessMode)) return 0;

    std::int32_t delta = 0;
    if (combat(endlessMode, delta)) return 0;

    score = addToScore(score, delta);

    CharacterBase& knight = *player.character;
    // The collided move replaces the raw one, so stepRemarks and applyMoves both see the move
    // after collision.
    knight.move = field.collideWalls(player.bodyMesh, knight.move, player.worldMatrix());

    stepRemarks(endlessMode);

    applyMoves(player.character.get(), player.enemies, enemies.enemyCount);

    // Any result other than running stops drops before updateDrops runs.
    if (player.result != Player::kRunning) field.dropsAllowed = false;
    field.updateDrops(endlessMode != 0, player.worldMatrix());

    // On defeat, B asks for the closing fade. draw2D sets closingDone when that fade has finished,
    // and the next tick acts on it.
    if (player.result == Player::kPlayerDead) {
        field.dropsAllowed = false;
        if (gInput.padHit(PadButton::B)) scenario.closingRequested = 1;
        if (scenario.closingDone) {
            if (bgm) bgm->stop();
            // A defeat on stage 3 goes straight back to the title; from stage 4 on it goes to the
            // ending with the run's record.
            if (field.stageNumber >= kFirstRankedStage) {
                startEnding();
                return 0;
            }
            return 1;
        }
    }
    return 0;
}

bool GameScene::handleClear(int endlessMode) {
    if (!endlessMode) {
        // With mode 0, a result of 1 means this cleared story stage still has its event.
        const int r = scenario.update(static_cast<int>(field.stageNumber), 0);
        if (r == 1) {
            // The event of this cleared stage: it begins once the running strike is over.
            player.combatStep(true);
            // The event starts only outside the strike phase and only if it has not already
            // finished. The knight position is probed once and then kept.
            if (player.blade.controller.phase != kStrikePhase && scenario.finished == 0) {
                const Vec3 place = field.probeAhead(player.worldMatrix());
                if (!scenario.knightPosition) scenario.knightPosition = std::make_unique<Vec3>(place);
                scenario.active = 1;
                player.cameraMode =
                    field.stageNumber == kLastStoryStage ? Player::kFinalEventView : Player::kEventView;
                player.blade.handOnly = 1;
            }
            // The tick ends here until the event is over, that is, until it is no longer active
            // and finished equals 1.
            if (scenario.active == 1 || scenario.finished != 1) return true;
        } else if (field.stageNumber == kLastStoryStage) {
            if (bgm) bgm->stop();
            startEnding();
            return true;
        }
    }

    // A change already under way runs on each tick. Otherwise, B adds the bonus and starts the
    // change.
    if (field.changing) {
        stepStageChange(endlessMode, true);
    } else if (gInput.padHit(PadButton::B)) {
        score = addToScore(score, clearBonus(endlessMode, field.stageNumber));
        stepStageChange(endlessMode, false);
    }
    return false;
}

void GameScene::stepStageChange(int endlessMode, bool clearFinished) {
    field.updateStageChange(endlessMode != 0, player.worldMatrix());
    // field.changing stays true until arrival, so the wave is built only on the arrival tick.
    if (field.changing) return;
    enemies.buildWave(&player.enemies, field.stageNumber, field.currentSlot);
    player.enemiesLeft = enemies.enemyCount;
    player.character->transform.position = field.startPosition[field.currentSlot];
    // finished is reset only by ticks that entered with a change already running.
    if (clearFinished) scenario.finished = 0;
    // The story event showed the empty hand; the new stage is fought with the blade again.
    player.blade.handOnly = 0;
}

bool GameScene::combat(int endlessMode, std::int32_t& delta) {
    delta = 0;
    if (!endlessMode) {
        if (scenario.active == 1) {
            // Mode 1 steps the running event. A result of 1 holds the knight, blocks drops and
            // ends the tick.
            if (scenario.update(static_cast<int>(field.stageNumber), 1) == 1) {
                player.combatStep(true);
                field.dropsAllowed = false;
                return true;
            }
            return false;
        }
        // delta is the points gained by this combat step. Passing field.changing holds the knight
        // while the stage changes.
        delta = player.combatStep(field.changing);
        return false;
    }
    if (scenario.endlessHold || scenario.fading) {
        // The opening fade of an endless run holds the knight.
        player.combatStep(true);
        // The hold ends once the fade has begun, but the tick still ends here until the fading is
        // over.
        if (scenario.fading) scenario.endlessHold = 0;
        return true;
    }
    delta = player.combatStep(field.changing);
    // In endless play, any scenario activity is cleared on each combat tick.
    scenario.active = 0;
    return false;
}

void GameScene::stepRemarks(int endlessMode) {
    const Vec3 move = player.character->move;
    const bool still = move.x == 0.0f && move.y == 0.0f && move.z == 0.0f;
    const bool finalStage = field.stageNumber == kLastStoryStage && !endlessMode;
    // Remarks build up only while the knight stands still, the run is going, it is not the final
    // story stage, and the right stick was not hit this tick.
    const bool idle = still && player.result == Player::kRunning && !finalStage && !gInput.padHit(PadButton::RightStick);
    scenario.mutter.update(idle ? 1 : 0);
}

void GameScene::startEnding() {
    ending.active = 1;
    RankingRecord& own = ending.entry.ownRecord;
    own.position = kOwnRecordPosition;
    // The name starts empty for the entry screen to fill.
    std::memset(own.name, 0, 5);
    own.stage = static_cast<std::int32_t>(field.stageNumber);
    own.score = score;
}

void GameScene::draw3D() {
    if (ending.active) {
        // Only the ending's first phase draws its backdrop; later phases leave the 3-D pass empty.
        if (ending.phase == 0) ending.entry.backdrop.draw();
        return;
    }
    field.draw();

    if (scenario.active == 1 && field.stageNumber != 1 && scenario.knightPosition) {
        // Face the second knight while it speaks.
        const Matrix world = player.worldMatrix();
        const Vec3& k = *scenario.knightPosition;
        // atan2(dx, dz) measures from +z toward +x, and the constant turns radians into degrees.
        // For example, dx = 1 and dz = 0 gives 90.
        player.heading = std::atan2(k.x - world.m[3][0], k.z - world.m[3][2]) * kRadiansToDegrees;
    }

    // Only enemies and the knight are drawn with specular highlights.
    gDevice->setRenderState(RenderState::SpecularEnable, 1);
    enemies.drawEnemies(player.enemies);
    player.draw();
    gDevice->setRenderState(RenderState::SpecularEnable, 0);

    scenario.drawKnight(player.worldMatrix());
}

void GameScene::draw2D(int endlessMode) {
    // The sheets carry their own colours; the draw colour tints nothing here.
    gDevice->setTextureStageState(0, TextureStageState::ColorOp, TOP_SELECTARG1);
    gDevice->setTextureStageState(0, TextureStageState::ColorArg1, TA_TEXTURE);

    if (ending.active) {
        ending.draw();
        return;
    }

    const std::uint32_t stage = field.stageNumber;
    if (!endlessMode && scenario.active == 1) {
        // When fadeOnly is set, the event panel and text are skipped for that frame.
        bool fadeOnly = false;
        if (stage == 1) {
            fadeOnly = scenario.fadeScreen(2) != 0;
        } else if (stage == kLastStoryStage) {
            if (scenario.finalFadeOut) {
                scenario.fadeScreen(1);
                fadeOnly = true;
            } else {
                fadeOnly = scenario.fadeScreen(2) != 0;
            }
        } else if (!scenario.closingRequested) {
            // On other story stages, the fade flag is reset unless a closing fade is running.
            scenario.fadeStarted = 0;
        }
        if (!fadeOnly) {
            hud.drawEventPanel();
            scenario.drawText();
        }
        return;
    }
    if (endlessMode) {
        if (stage == 1) {
            // During endless stage 1's fade, the whole HUD is skipped.
            if (scenario.fadeScreen(2) != 0) return;
        } else if (!scenario.closingRequested) {
            scenario.fadeStarted = 0;
        }
    }

    // The gauge is clamped at 0 before conversion, since converting a negative float to an
    // unsigned type is undefined.
    hud.drawMain(stage, enemies.enemyCount, player.enemiesLeft, *player.character,
                 static_cast<std::uint32_t>(std::max(player.gauge, 0.0f)), player.heading, score);
    scenario.mutter.draw();
    // At the last story stage, the clear goes to the ending instead of this panel.
    if (cleared(player.result) && (endlessMode || stage != kLastStoryStage)) hud.drawClear();
    // The flag tells the panel whether this defeat returns straight to the title.
    if (defeated(player.result)) hud.drawDefeat(stage < kFirstRankedStage);
    if (scenario.closingRequested) scenario.closingDone = scenario.drawClosingFade() ? 1 : 0;
}

void GameScene::release() {
    // Lighting is reset only while a device exists.
    if (gDevice) gDevice->setRenderState(RenderState::Lighting, 0);
    SoundBuffer::release(bgm);
    bgm = nullptr;
    ending.release();
    scenario.release();
    TextureCache::release(hud.sheet);
    hud.sheet = nullptr;
    // Enemies are released before the knight's pointer to their hooks is cleared and before the
    // knight itself.
    enemies.release(&player.enemies);
    player.enemyHooks = nullptr;
    player.release();
    field.release();
}

}  // namespace hc
