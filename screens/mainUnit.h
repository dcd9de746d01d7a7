// The main menu screen and the program's start-up.
#pragma once

#include "ExitHold.h"
#include "GameState.h"
#include "ScreenFocus.h"
#include "Settings.h"
#include "forms/Forms.h"

#include <string>
#include <vector>

// The state of the game, shared by the three screens for the whole run.
extern GameState game;
// The settings the game was started with; unset ones leave the screens as they always start.
extern TSettings startSettings;

// The main menu: eight theme pictures with a marker over the chosen one, the limit buttons
// "5" and "10", Play and Exit.
class TForm1 : public TForm {
public:
    TForm1();

    TImage* Imgavto;
    TImage* Imgavia;
    TImage* Imgflot;
    TImage* Imgvert;
    TImage* Imgtank;
    TImage* Imgpars;
    TImage* Imgrobo;
    TImage* Imgmult;
    TImage* Imgfonar;
    TImage* Img5;
    TImage* Img10;
    TImage* Imgplay;
    TImage* Imgexit;
    // Restores the chosen limit's look once, shortly after the task screen closes.
    TTimer Timer1;
    // In a locked game, Exit leaves only when held: a press on it starts the hold, its release
    // ends it. Keys that press Exit call ExitHold.Press() and ExitHold.Release() the same way.
    TExitHold ExitHold;
    // The keyboard's and the switch's way round the menu: the themes, 5, 10, Play and Exit,
    // starting on Play, where Enter or Space presses Play before any key has moved the focus.
    ScreenFocus Focus{*this};

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormPaint(TObject* Sender);
    void FormMouseMove(TObject* Sender, int X, int Y);
    // Chooses the theme of the clicked theme picture and moves the marker over it.
    void vybortemy(TObject* Sender);
    void Img5Click(TObject* Sender);
    void Img10Click(TObject* Sender);
    void ImgplayClick(TObject* Sender);
    void ImgexitClick(TObject* Sender);
    void ImgplayMouseMove(TObject* Sender, int X, int Y);
    void ImgexitMouseMove(TObject* Sender, int X, int Y);
    void Timer1Timer(TObject* Sender);
    // Enter or Space going down presses the focused control as a mouse button does, and coming
    // up lets it go, so that a locked game's Exit is held with a key as with the mouse.
    void FormKeyDown(TObject* Sender, TKey& Key, bool Shift);
    void FormKeyUp(TObject* Sender, TKey& Key, bool Shift);
    // While the game scans, a press of any mouse button chooses the focused control, and its
    // release lets it go.
    void FormMouseDown(TObject* Sender, int X, int Y);
    void FormMouseUp(TObject* Sender, int X, int Y);
    void FormActivate(TObject* Sender);
    void FormDeactivate(TObject* Sender);

    // Starts a task: a new number of objects, and the task screen repainted at once.
    void pusk();
    // Draws the reward picture of the theme's current number on the reward screen.
    void pokaz();

private:
    // Chooses the language of the spoken numbers; a language asked for that has no folder of
    // sounds is named on standard error with those there are.
    void ChooseSpokenLanguage();
    // Draws a file of the shared artwork at its own size at a control's corner.
    void DrawMainFile(const std::string& name, const TImage* at);
};

extern TForm1* Form1;

// The credit line of the main menu.
inline constexpr const char* CreditLine = "count — a counting game by the count authors, 2026";

// The M key, on the main menu and the task screen: turns the sound off, or on again. On a
// Russian keyboard layout the same key types "ь".
void AnswerSoundKey(char32_t key);

// Runs the game with the settings given: creates the three screens in order and runs the loop
// until the main menu closes. Returns the process's exit status.
int RunGame(const TSettings& settings = {});

// The languages the numbers can be spoken in: those with a folder of sounds beside the game or
// in the family's own folder; none where the game's folder cannot be told.
std::vector<std::string> GameLanguages();
