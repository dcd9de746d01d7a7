// Linked into every test: sound goes to SDL's dummy audio device, which plays to nowhere at the
// pace of a real one, unless the environment names a driver of its own.
#include <cstdlib>

namespace {

[[maybe_unused]] const bool dummyAudio = [] {
#ifdef _WIN32
    if (!std::getenv("SDL_AUDIODRIVER"))
        _putenv("SDL_AUDIODRIVER=dummy");
#else
    setenv("SDL_AUDIODRIVER", "dummy", 0);
#endif
    return true;
}();

} // namespace
