// Input for tests: SDL events pushed to a form's window, as a person's mouse and keys would.
#pragma once

#include "Forms.h"

#include <SDL.h>

namespace sdlevents {

inline Uint32 WindowOf(TForm* form) {
    return SDL_GetWindowID(form->Window());
}

inline void Motion(TForm* form, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = WindowOf(form);
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

inline void Button(TForm* form, Uint32 type, int x, int y, int clicks, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = WindowOf(form);
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = static_cast<Uint8>(clicks);
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// A press and release of the left button at one point; clicks counts quick presses.
inline void Click(TForm* form, int x, int y, int clicks = 1) {
    Button(form, SDL_MOUSEBUTTONDOWN, x, y, clicks, SDL_BUTTON_LEFT);
    Button(form, SDL_MOUSEBUTTONUP, x, y, clicks, SDL_BUTTON_LEFT);
}

// A key going down, with the text it types, if any (as SDL reports both).
inline void Key(TForm* form, SDL_Keycode sym, const char* text = nullptr) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = WindowOf(form);
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
    if (text) {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        t.text.windowID = WindowOf(form);
        SDL_strlcpy(t.text.text, text, sizeof t.text.text);
        SDL_PushEvent(&t);
    }
}

} // namespace sdlevents
