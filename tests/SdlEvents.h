// Input for tests: SDL events pushed to the stage window, as a person's mouse and keys would
// give them. Points are a form's client coordinates, placed where that form lies on the stage
// (the stage shown at its own size); the *AtWindow forms take window pixels as they are.
#pragma once

#include "forms/Forms.h"

#include <SDL.h>

namespace sdlevents {

inline void MotionAtWindow(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

inline void ButtonAtWindow(Uint32 type, int x, int y, int clicks, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = static_cast<Uint8>(clicks);
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// A press and release of the left button at one window point; clicks counts quick presses.
inline void ClickAtWindow(int x, int y, int clicks = 1) {
    ButtonAtWindow(SDL_MOUSEBUTTONDOWN, x, y, clicks, SDL_BUTTON_LEFT);
    ButtonAtWindow(SDL_MOUSEBUTTONUP, x, y, clicks, SDL_BUTTON_LEFT);
}

inline void Motion(const TForm* form, int x, int y) {
    MotionAtWindow(form->Left() + x, form->Top() + y);
}

inline void Button(const TForm* form, Uint32 type, int x, int y, int clicks, Uint8 button) {
    ButtonAtWindow(type, form->Left() + x, form->Top() + y, clicks, button);
}

inline void Click(const TForm* form, int x, int y, int clicks = 1) {
    ClickAtWindow(form->Left() + x, form->Top() + y, clicks);
}

// A key going down with the modifier keys held, and the text it types, if any (as SDL reports
// both); with repeat, the key's auto-repeat while it is held.
inline void Key(SDL_Keycode sym, const char* text = nullptr, Uint16 modifiers = 0,
                bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = modifiers;
    SDL_PushEvent(&e);
    if (text) {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        SDL_strlcpy(t.text.text, text, sizeof t.text.text);
        SDL_PushEvent(&t);
    }
}

// A key coming up.
inline void KeyUp(SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
}

// Text typed with no key press of its own, as an input method gives it.
inline void Text(const char* text) {
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    SDL_strlcpy(t.text.text, text, sizeof t.text.text);
    SDL_PushEvent(&t);
}

// The window's close button, or Alt+F4.
inline void CloseRequest() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
}

} // namespace sdlevents
