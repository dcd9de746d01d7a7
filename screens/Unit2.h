// The task screen: the objects to count above the numbers 1 to 10, and Exit.
#pragma once

#include "Geometry.h"
#include "ScreenFocus.h"
#include "forms/Forms.h"

#include <array>
#include <memory>

// Where the error word is written, and the area saved and put back around it.
inline constexpr TRect ErrorArea = geometry::ErrorArea;
// How long the error word shows, in milliseconds.
inline constexpr std::uint32_t ErrorPauseMs = 900;
inline constexpr const char* ErrorWord = "Ошибка !";

class TForm2 : public TForm {
public:
    TForm2();

    TImage* Imgexit;
    // The invisible answer zones over the numbers 1 to 10; zone i has Tag i.
    std::array<TImage*, 10> Img{};

    void FormCreate(TObject* Sender);
    void FormPaint(TObject* Sender);
    void FormMouseMove(TObject* Sender, int X, int Y);
    // The number keys 1 to 9, and 0 for 10, answer as a click on that answer zone does, when the
    // zone is shown; Escape is Exit; M turns the sound off and on.
    void FormKeyPress(TObject* Sender, char32_t& Key);
    void FormKeyDown(TObject* Sender, TKey& Key, bool Shift);
    // While the game scans, a press of any mouse button chooses the focused control.
    void FormMouseDown(TObject* Sender, int X, int Y);
    // Each time the screen comes on top the focus starts on the number 1.
    void FormActivate(TObject* Sender);
    void FormDeactivate(TObject* Sender);
    // Says the number the focus has come to.
    void FocusMoved(TControl* control);
    void ImgexitClick(TObject* Sender);
    void ImgexitMouseMove(TObject* Sender, int X, int Y);
    // Judges a click on an answer zone against the number of objects shown: the right one
    // opens the reward screen, a wrong one shows the error word until 0.9 s after the last
    // wrong answer, writing it again if a repaint took it away meanwhile.
    void schetClick(TObject* Sender, int objectCount);
    void Img1Click(TObject* Sender);
    void Img2Click(TObject* Sender);
    void Img3Click(TObject* Sender);
    void Img4Click(TObject* Sender);
    void Img5Click(TObject* Sender);
    void Img6Click(TObject* Sender);
    void Img7Click(TObject* Sender);
    void Img8Click(TObject* Sender);
    void Img9Click(TObject* Sender);
    void Img10Click(TObject* Sender);

    // Shows or hides the answer zones 6 to 10, as the limit asks.
    void SetHighZonesVisible(bool visible);

    // The keyboard's and the switch's way round the task: each number shown, then Exit.
    ScreenFocus Focus{*this};

    // Reads the sounds an answer to the task shown will play, and the picture a right answer
    // will show, once the screen is up: a screen come on top takes no press for half a second,
    // so the answer finds them ready.
    TTimer AnswerAhead;
    void AnswerAheadTimer(TObject* Sender);

private:
    // Writes the error word over the area as it was saved, unless no paint has come since.
    void WriteErrorWordAgain();

    // Whether the error word shows, and since when the pause counts its 0.9 s.
    bool pausing_ = false;
    std::uint32_t pauseStart_ = 0;
    // The error area as it was before the word, while the pause runs.
    std::unique_ptr<TBitmap> saved_;
    // Paints of the screen so far, and how many there had been when the word was written.
    unsigned paints_ = 0;
    unsigned paintsAtWord_ = 0;
};

extern TForm2* Form2;
