#pragma once
// The controller button behind each of the pad's ten buttons, in the game's numbering (an Xbox-style
// layout: A, B, X, Y, shoulders, Back, Start, stick presses). The pad reader and the driver's virtual
// pad both go by it.
#include <SDL.h>

#include "platform/pad_button.h"

namespace hc {

inline constexpr SDL_GameControllerButton kSdlPadButtons[kPadButtonCount] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
};

}  // namespace hc
