// The reward screen: the theme's next picture, full screen, until a character key is pressed or
// the screen is clicked.
#pragma once

#include "Forms.h"

class TForm3 : public TForm {
public:
    TForm3();

    void FormShow(TObject* Sender);
    void FormPaint(TObject* Sender);
    // Any character key goes on.
    void FormKeyPress(TObject* Sender, char32_t& Key);
    // A click or tap with any button goes on, as a key does.
    void FormClick(TObject* Sender);
    // Moves the pictures on, starts the next task and closes the screen.
    void dalee();
};

extern TForm3* Form3;
