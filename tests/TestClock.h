// A clock for tests: time moves only when the loop would wait, and by as long as it would
// wait, so pauses and timers pass at once and the same way every run. Before time moves, the
// next of the steps given runs, or OnIdle when there is none: that is how a test acts inside a
// modal show or a pause.
#pragma once

#include "forms/Forms.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>

class TestClock final : public TClock {
public:
    explicit TestClock(std::uint32_t start) : now_(start) {}

    std::uint32_t Now() const override { return now_; }

    void WaitForEvent(std::uint32_t ms) override {
        if (EventPending())
            return;
        if (!steps.empty() || OnIdle) {
            if (!steps.empty()) {
                auto step = std::move(steps.front());
                steps.pop_front();
                step();
            } else {
                OnIdle();
            }
            if (EventPending() || (Application && Application->Terminated()))
                return;
        }
        if (ms == UINT32_MAX) {
            // A test that leaves the loop nothing to wait for would hang it: end the run instead.
            std::fprintf(stderr, "the loop has nothing left to wait for\n");
            if (Application)
                Application->Terminate();
            return;
        }
        now_ += ms;
    }

    void Set(std::uint32_t now) { now_ = now; }
    void Advance(std::uint32_t ms) { now_ += ms; }

    // Run one at a time, whenever the loop would wait with no event pending.
    std::deque<std::function<void()>> steps;
    // Runs whenever the loop would wait with no event pending and no step left.
    std::function<void()> OnIdle;

private:
    static bool EventPending() {
        SDL_PumpEvents();
        return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
    }

    std::uint32_t now_;
};
