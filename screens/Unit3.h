// The reward screen: the theme's next picture, full screen, until a character key is pressed.
#pragma once

#include "Forms.h"

class TForm3 : public TForm {
public:
    TForm3();

    void FormShow(TObject* Sender);
    void FormPaint(TObject* Sender);
    // Any character key moves the pictures on, starts the next task and closes the screen.
    void FormKeyPress(TObject* Sender, char32_t& Key);
};

extern TForm3* Form3;
