// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wave_device.h"

#include <SDL.h>

bool wave_sdl_audio_ready(std::string& error) {
    if (SDL_WasInit(SDL_INIT_AUDIO)) return true;
    // Leave SIGINT and SIGTERM to the program, so that Ctrl-C works.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}
