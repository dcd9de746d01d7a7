#include "Unit2.h"

#include "BuiltInPictures.h"
#include "Geometry.h"
#include "ObjectLayout.h"
#include "Unit3.h"
#include "files/SysUtils.h"
#include "mainUnit.h"
#include "sound/Sound.h"

#include <string>

TForm2* Form2 = nullptr;

TForm2::TForm2() {
    Caption = "Form2";
    SetClientWidth(792);
    SetClientHeight(573);

    Imgexit = AddControl<TImage>("Imgexit");
    Imgexit->AutoSize = true;
    const TRect& exit = geometry::TaskExitDesigned;
    Imgexit->SetBounds(exit.Left, exit.Top, exit.Width(), exit.Height());
    Imgexit->Cursor = TCursor::crHandPoint;
    LoadBuiltInPicture(*Imgexit, "Unit2/Imgexit.bmp");
    Imgexit->OnClick = [this](TObject* s) { ImgexitClick(s); };
    Imgexit->OnMouseMove = [this](TObject* s, int x, int y) { ImgexitMouseMove(s, x, y); };

    void (TForm2::*const clicks[])(TObject*) = {
        &TForm2::Img1Click, &TForm2::Img2Click, &TForm2::Img3Click, &TForm2::Img4Click,
        &TForm2::Img5Click, &TForm2::Img6Click, &TForm2::Img7Click, &TForm2::Img8Click,
        &TForm2::Img9Click, &TForm2::Img10Click};
    for (int i = 1; i <= geometry::ZoneCount; ++i) {
        TImage* zone = AddControl<TImage>("Img" + std::to_string(i));
        const TRect bounds = geometry::AnswerZone(i);
        zone->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        zone->Tag = i;
        zone->Cursor = TCursor::crHandPoint;
        zone->OnClick = [this, click = clicks[i - 1]](TObject* s) { (this->*click)(s); };
        Img[static_cast<std::size_t>(i - 1)] = zone;
    }

    AnswerAhead.Name = "AnswerAhead";
    AnswerAhead.Interval = 100;
    AnswerAhead.OnTimer = [this](TObject* s) { AnswerAheadTimer(s); };

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnPaint = [this](TObject* s) { FormPaint(s); };
    OnMouseMove = [this](TObject* s, int x, int y) { FormMouseMove(s, x, y); };
    OnShow = [](TObject*) { PrepareSound(); };
    OnKeyPress = [this](TObject* s, char32_t& key) { FormKeyPress(s, key); };
    OnKeyDown = [this](TObject* s, TKey& key, bool shift) { FormKeyDown(s, key, shift); };
    OnKeyUp = [this](TObject*, TKey& key, bool) { Focus.KeyUp(key); };
    OnMouseDown = [this](TObject* s, int x, int y) { FormMouseDown(s, x, y); };
    OnMouseUp = [this](TObject*, int, int) { Focus.MouseUp(); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
    Focus.OnFocusMove = [this](TControl* c) { FocusMoved(c); };
}

void TForm2::FormCreate(TObject*) {
    SetClientHeight(geometry::ScreenHeight);
    SetClientWidth(geometry::ScreenWidth);
    Imgexit->SetTop(geometry::TaskExit.Top);
    Imgexit->SetLeft(geometry::TaskExit.Left);
}

void TForm2::FormPaint(TObject*) {
    ++paints_;
    TPicture picture;
    picture.LoadFromFile(game.MainFile("2.jpg"));
    Canvas()->Draw(0, 0, picture);
    if (game.limit == SmallLimit) {
        picture.LoadFromFile(game.MainFile("zapl.jpg"));
        Canvas()->Draw(geometry::HighNumbersPatch.X, geometry::HighNumbersPatch.Y, picture);
    }
    drawobjects(*Canvas(), game.objcount, game.MainFile("icons.bmp"));
    AnswerAhead.SetEnabled(true);
}

void TForm2::AnswerAheadTimer(TObject*) {
    try {
        ReadPicturesAhead({game.RewardPicturePath()});
    } catch (const EFOpenError&) {
        // A theme folder that does not answer is told when the reward is shown, as ever.
    }
    // Until the audio device has opened, the timer asks again.
    if (PrepareSoundFiles({game.SoundPath(std::to_string(game.objcount)), game.SoundPath("right"),
                           game.SoundPath("wrong")}))
        AnswerAhead.SetEnabled(false);
}

void TForm2::schetClick(TObject* Sender, int objectCount) {
    const auto* zone = static_cast<const TComponent*>(Sender);
    const bool right = IsRightAnswer(zone->Tag, objectCount);
    // The number is said at once, then a cheer for a right answer or a soft sound for a wrong one.
    PlaySounds(
        {game.SoundPath(std::to_string(zone->Tag)), game.SoundPath(right ? "right" : "wrong")});
    if (right) {
        Form3->ShowModal();
        // A right answer given while the error word shows ends that pause once the reward closes.
        pauseStart_ = GetTickCount() - ErrorPauseMs;
        return;
    }
    if (pausing_) {
        // A wrong answer while the word shows: the same pause goes on 0.9 s from now, so a
        // flood of clicks never stacks pauses inside one another. A new task's paint may have
        // wiped the word meanwhile: it is written again over the saved area.
        WriteErrorWordAgain();
        pauseStart_ = GetTickCount();
        return;
    }

    // A new bitmap comes filled with its canvas's default brush.
    saved_ = std::make_unique<TBitmap>(ErrorArea.Width(), ErrorArea.Height());
    saved_->Canvas().CopyRect({0, 0, saved_->Width(), saved_->Height()}, *Canvas(), ErrorArea);

    Canvas()->Font.SetSize(42);
    Canvas()->Font.Style = TFontStyle::fsBold;
    Canvas()->Font.Name = "Times New Roman";
    Canvas()->Brush.Style = TBrushStyle::bsClear;
    Canvas()->TextOut(ErrorArea.Left, ErrorArea.Top, ErrorWord);
    paintsAtWord_ = paints_;

    // The unsigned difference of two tick counts stays right across a wrap of the counter.
    pausing_ = true;
    Focus.SetPaused(true);
    pauseStart_ = GetTickCount();
    for (std::uint32_t elapsed = 0; elapsed < ErrorPauseMs && !Application->Terminated();
         elapsed = GetTickCount() - pauseStart_) {
        Application->ProcessMessages();
        const std::uint32_t now = GetTickCount() - pauseStart_;
        if (now < ErrorPauseMs)
            Application->WaitMessage(ErrorPauseMs - now);
    }
    pausing_ = false;
    Focus.SetPaused(false);

    Canvas()->Draw(ErrorArea.Left, ErrorArea.Top, *saved_);
    saved_.reset();
}

void TForm2::WriteErrorWordAgain() {
    if (paints_ == paintsAtWord_)
        return;
    Canvas()->Draw(ErrorArea.Left, ErrorArea.Top, *saved_);
    Canvas()->TextOut(ErrorArea.Left, ErrorArea.Top, ErrorWord);
    paintsAtWord_ = paints_;
}

void TForm2::FormKeyPress(TObject*, char32_t& Key) {
    int zone = 0;
    if (Key >= U'1' && Key <= U'9')
        zone = static_cast<int>(Key - U'0');
    else if (Key == U'0')
        zone = 10;
    if (Key == 27) {
        Imgexit->OnClick(Imgexit);
        return;
    }
    if (zone == 0) {
        const bool wasOn = SoundOn();
        AnswerSoundKey(Key);
        // Sound turned on here is heard from the next answer on: the device opens at once, and
        // the task's sounds are read ahead again.
        if (!wasOn && SoundOn()) {
            PrepareSound();
            AnswerAhead.SetEnabled(true);
        }
        return;
    }
    TImage* image = Img[static_cast<std::size_t>(zone - 1)];
    if (image->Visible() && image->OnClick)
        image->OnClick(image);
}

void TForm2::FormKeyDown(TObject*, TKey& Key, bool Shift) {
    Focus.KeyDown(Key, Shift);
}

void TForm2::FormMouseDown(TObject*, int, int) {
    Focus.MouseDown();
}

void TForm2::FormActivate(TObject*) {
    std::vector<TControl*> stops;
    for (int i = 0; i < game.limit; ++i)
        stops.push_back(Img[static_cast<std::size_t>(i)]);
    stops.push_back(Imgexit);
    Focus.SetStops(stops, 0);
    Focus.Activate();
}

void TForm2::FormDeactivate(TObject*) {
    Focus.Deactivate();
}

void TForm2::FocusMoved(TControl* control) {
    if (control && control->Tag > 0)
        PlaySounds({game.SoundPath(std::to_string(control->Tag))});
}

void TForm2::Img1Click(TObject* Sender) {
    schetClick(Sender, game.objcount);
}
void TForm2::Img2Click(TObject* Sender) {
    schetClick(Sender, game.objcount);
}
void TForm2::Img3Click(TObject* Sender) {
    schetClick(Sender, game.objcount);
}
void TForm2::Img4Click(TObject* Sender) {
    schetClick(Sender, game.objcount);
}
void TForm2::Img5Click(TObject* Sender) {
    schetClick(Sender, game.objcount);
}
void TForm2::Img6Click(TObject* Sender) {
    schetClick(Sender, game.objcount);
}
void TForm2::Img7Click(TObject* Sender) {
    schetClick(Sender, game.objcount);
}
void TForm2::Img8Click(TObject* Sender) {
    schetClick(Sender, game.objcount);
}
void TForm2::Img9Click(TObject* Sender) {
    schetClick(Sender, game.objcount);
}
void TForm2::Img10Click(TObject* Sender) {
    schetClick(Sender, game.objcount);
}

void TForm2::ImgexitClick(TObject*) {
    // The main menu makes no sound: the device is closed while it waits there.
    ReleaseSound();
    Close();
    Form1->Timer1.SetEnabled(true);
}

void TForm2::ImgexitMouseMove(TObject*, int, int) {
    if (!game.lit) {
        game.lit = true;
        TPicture picture;
        picture.LoadFromFile(game.MainFile("zexitup.bmp"));
        Canvas()->Draw(Imgexit->Left(), Imgexit->Top(), picture);
    }
}

void TForm2::FormMouseMove(TObject*, int, int) {
    if (game.lit) {
        game.lit = false;
        TPicture picture;
        picture.LoadFromFile(game.MainFile("zexitdn.bmp"));
        Canvas()->Draw(Imgexit->Left(), Imgexit->Top(), picture);
    }
}

void TForm2::SetHighZonesVisible(bool visible) {
    for (std::size_t i = 5; i < Img.size(); ++i)
        Img[i]->SetVisible(visible);
}
