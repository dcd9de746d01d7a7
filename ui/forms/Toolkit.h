// The toolkit's state: one object that the application owns, holding each room's part, made in
// the order below and destroyed in the reverse order, so that each part goes while the parts it
// uses are still there. Internal to the toolkit.
#pragma once

#include "files/FileWaits.h"
#include "graphics/PictureStore.h"
#include "platform/Platform.h"
#include "sound/SoundPlayer.h"
#include "text/Fonts.h"

#include <optional>
#include <string>

struct TToolkit {
    // program names the program in the lines sound writes to standard error.
    explicit TToolkit(const std::string* program) : sound(platform::SystemAudioDevice(), program) {}

    // The windowing system, from Initialize on.
    std::optional<platform::Session> platform;
    // The readers of files, which never hang the program.
    TFileLayer files;
    // The fonts open, and the text library.
    TFontCache fonts;
    // The pictures held between their loads, and the memory of a screen's pixels kept for the
    // next paint.
    TPictureStore pictures;
    // What plays, and the audio device.
    TSoundPlayer sound;
};
