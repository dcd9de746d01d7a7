// The reward screen: the theme's next picture, full screen, until a character key is pressed or
// the screen is clicked.
#pragma once

#include "forms/Forms.h"

class TForm3 : public TForm {
public:
    TForm3();

    void FormShow(TObject* Sender);
    void FormPaint(TObject* Sender);
    // Any character key goes on.
    void FormKeyPress(TObject* Sender, char32_t& Key);
    // While the game scans, any key goes on.
    void FormKeyDown(TObject* Sender, TKey& Key, bool Shift);
    // A click or tap with any button goes on, as a key does.
    void FormClick(TObject* Sender);
    // Moves the pictures on, starts the next task and closes the screen.
    void dalee();

    // Reads the pictures of the next task's screen once this one is up: a screen come on top
    // takes no press for half a second, so the key that goes on finds them ready.
    TTimer TaskAhead;
    void TaskAheadTimer(TObject* Sender);
};

extern TForm3* Form3;
