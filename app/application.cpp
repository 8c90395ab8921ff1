/*
 * Brings up the window, rendering device, sprite, input, sound and font in that order, publishing
 * each through a process-wide pointer, then drives a fixed-tick loop that handles pending platform
 * messages before each tick and updates and draws the scene stack. runProgram installs the
 * process-wide platform, takes an optional single-instance lock, sizes the window from the
 * platform's frame metrics and runs init, run and shutdown on a scoped Application, reporting the
 * exit reason to an optional observer. shutdown releases the scenes first and the sound device
 * last. The started flag makes the destructor's second call return at once.
 */
#include "app/application.h"

#include <new>

#include "app/create_device.h"
#include "engine/camera.h"
#include "engine/frame_timer.h"
#include "engine/input_state.h"
#include "engine/services.h"
#include "engine/texture_cache.h"
#include "game/light_settings.h"
#include "platform/font.h"
#include "platform/sprite.h"

namespace hc {

namespace {

constexpr const char* kWindowName = "HOLLOW CREST";
constexpr int kQuitHoldTicks = 60;

}  // namespace

PresentConfig fullScreenPresent() { return PresentConfig{true, 1280, 720}; }

PresentConfig windowedPresent() { return PresentConfig{false, 0, 0}; }

Application::Application(Platform& p, const PresentConfig& presentIn) : platform(p), present(presentIn) {}

Application::~Application() { shutdown(); }

bool Application::init() {
    // Set before anything can fail, so that shutdown, which runProgram also calls after a failed
    // init, releases whatever was created up to that point.
    started = true;
    if (!platform.registerWindowClass(kWindowName)) {
        showError("ウィンドウの設定の作成に失敗しました");
        return false;
    }
    Rect desktop = platform.desktopRect();
    // Centres the window on the desktop: with a right edge of 1920 and a width of 1286, x is 960 -
    // 643 = 317.
    int x = desktop.right / 2 - windowWidth / 2;
    int y = desktop.bottom / 2 - windowHeight / 2;
    if (!platform.createWindow(kWindowName, kWindowName, x, y, windowWidth, windowHeight)) {
        showError("ウィンドウの設定の作成に失敗しました");
        return false;
    }
    window = true;

    device = createDevice(platform, present);
    if (!device) return false;
    // The global is published only once the device exists; everything created below is built on
    // it.
    gDevice = device.get();

    gDevice->setRenderState(RenderState::FogEnable, 1);
    gDevice->setRenderState(RenderState::FogStart, floatBits(1.0f));
    gDevice->setRenderState(RenderState::FogEnd, floatBits(51.0f));

    // The nothrow form yields null on allocation failure, which the check below turns into an
    // error box and a failed start.
    sprite.reset(new (std::nothrow) Sprite(*gDevice));
    if (!sprite) {
        showError("Spriteの作成に失敗しました");
        return false;
    }
    gSprite = sprite.get();

    TextureCache::setUpSampling();

    inputDevices = platform.createInput();
    if (!gInput.create(inputDevices.get())) return false;

    soundDevice = platform.createSoundDevice();
    if (!soundDevice) {
        // No output device at all, or a device that would not give a context to play in.
        if (platform.soundDeviceFailure() == SoundDeviceFailure::Context) {
            showError("協調レベルの設定に失敗しました", "エラー-DirectSound-");
        } else {
            showError("DirectSoundCreate8に失敗しました", "エラー-DirectSound-");
        }
        return false;
    }
    gSoundDevice = soundDevice.get();

    font = Font::create(*gDevice, 0, 900, "MS ゴシック");
    if (!font) return false;
    fontCreated = 1;
    gFont = font.get();

    gCamera.init();
    LightSettings::load();
    gFrameTimer.reset();
    platform.showWindow();
    return true;
}

int Application::run() {
    Clock& clock = platform.clock();
    gFrameTimer.reset();
    // Each pass handles one pending message and starts over, so pending messages are all handled
    // before a tick runs; with no message and no tick due, the thread waits until one interval
    // after the previous count.
    for (;;) {
        gFrameTimer.poll();
        Message message;
        if (platform.peekMessage(message)) {
            if (message.kind == Message::Kind::Quit) {
                exitReason = ExitReason::QuitMessage;
                return 0;
            }
            // A tick found due in this pass is lost: the next poll measures from it.
            wndProc(message);
            continue;
        }
        if (!gFrameTimer.tickDue) {
            clock.waitUntil(gFrameTimer.previousCount + gFrameTimer.interval);
            continue;
        }

        // ticksRun counts only ticks actually run, and is the count the observer sees.
        ++ticksRun;
        if (observer) observer->beforeTick(*this, ticksRun);
        gInput.update();
        // A zero from the scene stack ends the program after releasing every scene.
        if (scenes.update() == 0) {
            scenes.releaseAll();
            exitReason = ExitReason::SceneEnded;
            return 0;
        }
        scenes.draw();
        if (gInput.padDown(PadButton::Back)) {
            // Back must be held on 60 consecutive ticks to quit; letting go on any tick starts the
            // count over.
            if (++scenes.quitHoldCounter >= kQuitHoldTicks) {
                scenes.releaseAll();
                exitReason = ExitReason::QuitHold;
                return 0;
            }
        } else {
            scenes.quitHoldCounter = 0;
        }
        // An observer can stop the loop after any tick by returning false.
        if (observer && !observer->afterTick(*this, ticksRun)) {
            exitReason = ExitReason::Stopped;
            return 0;
        }
    }
}

void Application::wndProc(const Message& message) {
    switch (message.kind) {
    // Escape posts Close, which on a later pass posts Quit, so both end through the Quit branch of
    // run.
    case Message::Kind::Close: platform.postMessage(Message{Message::Kind::Quit}); break;
    case Message::Kind::KeyDown:
        if (message.virtualKey == VK_ESCAPE) platform.postMessage(Message{Message::Kind::Close});
        break;
    default: break;
    }
}

void Application::shutdown() {
    if (!started) return;
    started = false;
    scenes.releaseAll();
    LightSettings::release();
    if (fontCreated == 1) {
        gFont = nullptr;
        font.reset();
        fontCreated = 0;
    }
    gInput.release();
    inputDevices.reset();
    gSprite = nullptr;
    sprite.reset();
    gDevice = nullptr;
    device.reset();
    // The sound device goes last: every buffer the scenes held was given back with them.
    gSoundDevice = nullptr;
    soundDevice.reset();
}

int runProgram(Platform& platform, const PresentConfig& present, const std::string& instanceLockName,
               LoopObserver* observer) {
    // Everything below reaches the platform through the process-wide pointer as well.
    Platform* previous = hasPlatform() ? &hc::platform() : nullptr;
    setPlatform(&platform);
    if (!instanceLockName.empty() && !acquireInstanceLock(instanceLockName)) {
        platform.messageBox("多重起動はできません！", "エラー");
        // The previously installed platform, or none, is put back on every way out.
        setPlatform(previous);
        return 0;
    }
    {
        Application app(platform, present);
        app.observer = observer;
        // The frame metric of a dialog frame twice across, and the vertical one once on the height.
        app.windowWidth = 1280 + 2 * platform.dialogFrameX();
        app.windowHeight = 720 + 2 * platform.dialogFrameX() + platform.dialogFrameY();
        if (app.init()) {
            app.run();
        } else {
            app.exitReason = Application::ExitReason::StartFailed;
        }
        // finished runs before shutdown, so the observer sees the application with its resources
        // still live.
        if (observer) observer->finished(app);
        app.shutdown();
    }
    setPlatform(previous);
    return 0;
}

const char* exitReasonName(Application::ExitReason reason) {
    switch (reason) {
    case Application::ExitReason::None: return "none";
    case Application::ExitReason::StartFailed: return "start-failed";
    case Application::ExitReason::QuitMessage: return "quit-message";
    case Application::ExitReason::SceneEnded: return "scene-ended";
    case Application::ExitReason::QuitHold: return "quit-hold";
    case Application::ExitReason::Stopped: return "stopped";
    }
    return "none";
}

}  // namespace hc
