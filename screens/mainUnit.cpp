#include "mainUnit.h"

#include "BuiltInPictures.h"
#include "Geometry.h"
#include "Random.h"
#include "Unit2.h"
#include "Unit3.h"
#include "files/SysUtils.h"
#include "sound/Sound.h"

#include <cstdio>
#include <iterator>

GameState game;
TSettings startSettings;
TForm1* Form1 = nullptr;

namespace {

TImage* AddPicture(TForm1& form, const char* name, const TRect& bounds) {
    TImage* image = form.AddControl<TImage>(name);
    image->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    image->Cursor = TCursor::crHandPoint;
    return image;
}

} // namespace

TForm1::TForm1() {
    Caption = "Form1";
    SetClientWidth(750);
    SetClientHeight(453);

    TImage** themes[] = {&Imgavto, &Imgavia, &Imgflot, &Imgvert,
                         &Imgtank, &Imgpars, &Imgrobo, &Imgmult};
    const char* themeNames[] = {"Imgavto", "Imgavia", "Imgflot", "Imgvert",
                                "Imgtank", "Imgpars", "Imgrobo", "Imgmult"};
    static_assert(std::size(themeNames) == geometry::ThemeCount);
    for (int i = 0; i < geometry::ThemeCount; ++i) {
        TImage* image = AddPicture(*this, themeNames[i], geometry::Theme(i));
        const std::string ext = image->Name == "Imgtank" ? ".bmp" : ".jpg";
        LoadBuiltInPicture(*image, "mainUnit/" + image->Name + ext);
        image->OnClick = [this](TObject* s) { vybortemy(s); };
        *themes[i] = image;
    }

    Imgfonar = AddControl<TImage>("Imgfonar");
    Imgfonar->AutoSize = true;
    const TRect& marker = geometry::ThemeMarker;
    Imgfonar->SetBounds(marker.Left, marker.Top, marker.Width(), marker.Height());
    LoadBuiltInPicture(*Imgfonar, "mainUnit/Imgfonar.bmp");

    Img5 = AddPicture(*this, "Img5", geometry::FiveButton);
    LoadBuiltInPicture(*Img5, "mainUnit/Img5.bmp");
    Img5->OnClick = [this](TObject* s) { Img5Click(s); };

    Img10 = AddPicture(*this, "Img10", geometry::TenButton);
    LoadBuiltInPicture(*Img10, "mainUnit/Img10.bmp");
    Img10->OnClick = [this](TObject* s) { Img10Click(s); };

    Imgplay = AddPicture(*this, "Imgplay", geometry::PlayDesigned);
    Imgplay->AutoSize = true;
    LoadBuiltInPicture(*Imgplay, "mainUnit/Imgplay.bmp");
    Imgplay->OnClick = [this](TObject* s) { ImgplayClick(s); };
    Imgplay->OnMouseMove = [this](TObject* s, int x, int y) { ImgplayMouseMove(s, x, y); };

    Imgexit = AddPicture(*this, "Imgexit", geometry::MenuExitDesigned);
    LoadBuiltInPicture(*Imgexit, "mainUnit/Imgexit.bmp");
    Imgexit->OnClick = [this](TObject* s) { ImgexitClick(s); };
    Imgexit->OnMouseMove = [this](TObject* s, int x, int y) { ImgexitMouseMove(s, x, y); };
    // The ring that fills round Exit while it is held takes the focus ring's place.
    Imgexit->OnMouseDown = [this](TObject*) {
        if (Application->Locked()) {
            Focus.SetRingHidden(true);
            ExitHold.Press();
        }
    };
    Imgexit->OnMouseUp = [this](TObject*) {
        ExitHold.Release();
        Focus.SetRingHidden(false);
    };
    ExitHold.Button = Imgexit;
    ExitHold.OnLeave = [this](TObject*) { Close(); };

    Focus.SetStops({Imgavto, Imgavia, Imgflot, Imgvert, Imgtank, Imgpars, Imgrobo, Imgmult, Img5,
                    Img10, Imgplay, Imgexit},
                   10);
    Focus.PressesUnseen = true;

    Timer1.Name = "Timer1";
    Timer1.Interval = 100;
    Timer1.OnTimer = [this](TObject* s) { Timer1Timer(s); };

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnPaint = [this](TObject* s) { FormPaint(s); };
    OnMouseMove = [this](TObject* s, int x, int y) { FormMouseMove(s, x, y); };
    OnKeyPress = [](TObject*, char32_t& key) { AnswerSoundKey(key); };
    OnKeyDown = [this](TObject* s, TKey& key, bool shift) { FormKeyDown(s, key, shift); };
    OnKeyUp = [this](TObject* s, TKey& key, bool shift) { FormKeyUp(s, key, shift); };
    OnMouseDown = [this](TObject* s, int x, int y) { FormMouseDown(s, x, y); };
    OnMouseUp = [this](TObject* s, int x, int y) { FormMouseUp(s, x, y); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
}

void TForm1::FormCreate(TObject*) {
    SetClientHeight(geometry::ScreenHeight);
    SetClientWidth(geometry::ScreenWidth);
    game.SetBaseDir(ExtractFilePath(ExecutablePath()));
    game.SetOwnDirs(DataFolders("count"));
    Imgplay->SetTop(geometry::Play.Top);
    Imgplay->SetLeft(geometry::Play.Left);
    Imgexit->SetTop(geometry::MenuExit.Top);
    Imgexit->SetLeft(geometry::MenuExit.Left);
    game.CountThemePictures();
    ChooseSpokenLanguage();
    // A theme chosen in the settings is chosen as its picture's click would, marker and all.
    if (startSettings.theme) {
        for (const auto& control : Controls()) {
            if (control->Name == "Img" + *startSettings.theme)
                vybortemy(control.get());
        }
    }
    if (startSettings.limit)
        game.ChooseLimit(*startSettings.limit);
}

void TForm1::ChooseSpokenLanguage() {
    const std::vector<std::string> without = game.ChooseLanguage(UserInterfaceLanguages());
    if (without.empty())
        return;
    std::string known;
    for (const std::string& code : game.SoundLanguages())
        known += " " + code;
    for (const std::string& code : without)
        std::fprintf(stderr,
                     "count: the numbers are not spoken in \"%s\"; the languages are%s; speaking "
                     "\"%s\"\n",
                     code.c_str(), known.empty() ? " none" : known.c_str(), game.language.c_str());
}

void TForm1::FormShow(TObject*) {
    Randomize();
    // A limit chosen in the settings shows as a click on its button would, once the menu is up,
    // as it does on coming back from the task screen.
    if (startSettings.limit) {
        Form2->SetHighZonesVisible(game.limit == LargeLimit);
        Timer1.SetEnabled(true);
    }
}

void TForm1::FormPaint(TObject*) {
    const std::string background = game.MainFile("main.jpg");
    if (FileExists(background)) {
        TPicture picture;
        picture.LoadFromFile(background);
        Canvas()->Draw(0, 0, picture);
    }
    Canvas()->Font.Color = clRed;
    Canvas()->Brush.Style = TBrushStyle::bsClear;
    Canvas()->TextOut(geometry::CreditLine.X, geometry::CreditLine.Y, CreditLine);
}

void TForm1::DrawMainFile(const std::string& name, const TImage* at) {
    TPicture picture;
    picture.LoadFromFile(game.MainFile(name));
    Canvas()->Draw(at->Left(), at->Top(), picture);
}

void TForm1::vybortemy(TObject* Sender) {
    auto* theme = static_cast<TImage*>(Sender);
    Imgfonar->Hide();
    game.ChooseTheme(theme->Name);
    Imgfonar->SetLeft(theme->Left());
    Imgfonar->Show();
}

void TForm1::Img5Click(TObject*) {
    game.ChooseLimit(SmallLimit);
    DrawMainFile("up5.bmp", Img5);
    DrawMainFile("dn10.bmp", Img10);
    Form2->SetHighZonesVisible(false);
}

void TForm1::Img10Click(TObject*) {
    game.ChooseLimit(LargeLimit);
    DrawMainFile("up10.bmp", Img10);
    DrawMainFile("dn5.bmp", Img5);
    Form2->SetHighZonesVisible(true);
}

void TForm1::ImgplayClick(TObject*) {
    pusk();
    Form2->Show();
}

void TForm1::ImgexitClick(TObject*) {
    // A locked game is left by holding Exit, not by a click.
    if (!Application->Locked())
        Close();
}

void TForm1::ImgplayMouseMove(TObject*, int, int) {
    if (!game.lit) {
        game.lit = true;
        DrawMainFile("plup.bmp", Imgplay);
    }
}

void TForm1::ImgexitMouseMove(TObject*, int, int) {
    if (!game.lit) {
        game.lit = true;
        DrawMainFile("exup.bmp", Imgexit);
    }
}

void TForm1::FormMouseMove(TObject*, int, int) {
    if (game.lit) {
        game.lit = false;
        DrawMainFile("pldn.bmp", Imgplay);
        DrawMainFile("exdn.bmp", Imgexit);
    }
}

void TForm1::Timer1Timer(TObject*) {
    Timer1.SetEnabled(false);
    if (game.limit == SmallLimit)
        Img5Click(nullptr);
    else if (game.limit == LargeLimit)
        Img10Click(nullptr);
}

void TForm1::FormKeyDown(TObject*, TKey& Key, bool Shift) {
    Focus.KeyDown(Key, Shift);
}

void TForm1::FormKeyUp(TObject*, TKey& Key, bool) {
    Focus.KeyUp(Key);
}

void TForm1::FormMouseDown(TObject*, int, int) {
    Focus.MouseDown();
}

void TForm1::FormMouseUp(TObject*, int, int) {
    Focus.MouseUp();
}

void TForm1::FormActivate(TObject*) {
    Focus.Activate();
}

void TForm1::FormDeactivate(TObject*) {
    Focus.Deactivate();
}

void TForm1::pusk() {
    game.StartTask();
    game.KeepSoundLanguage();
    Form2->Repaint();
}

void TForm1::pokaz() {
    TPicture picture;
    picture.LoadFromFile(game.RewardPicturePath());
    Form3->Canvas()->Draw(0, 0, picture);
}

void AnswerSoundKey(char32_t key) {
    if (key == U'm' || key == U'M' || key == U'ь' || key == U'Ь')
        SetSoundOn(!SoundOn());
}

std::vector<std::string> GameLanguages() {
    GameState state;
    try {
        state.SetBaseDir(ExtractFilePath(ExecutablePath()));
    } catch (const std::exception&) {
        return {};
    }
    state.SetOwnDirs(DataFolders("count"));
    return state.SoundLanguages();
}

int RunGame(const TSettings& settings) {
    startSettings = settings;
    SetSoundOn(!settings.mute.value_or(false));
    game.scanMs = settings.scan.value_or(0);
    // The pictures are looked up beside the executable; where the system cannot tell its folder,
    // the game stops rather than read the pictures of whatever folder it was started from.
    try {
        ExecutablePath();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "count: the folder of the game cannot be found: %s\n", e.what());
        return 1;
    }
    TApplication application;
    try {
        application.Initialize();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", application.Title.c_str(), e.what());
        return 1;
    }
    int status = 0;
    try {
        const std::span<const std::uint8_t> icon = BuiltInBytes("app/count.bmp");
        application.SetIcon(icon.data(), icon.size());
        // A locked game is on the whole screen, for good.
        const bool locked = settings.kiosk.value_or(false);
        if (locked)
            application.Lock();
        if (locked || settings.fullscreen.value_or(false))
            application.StartFullScreen();
        application.CreateForm(Form1);
        application.CreateForm(Form2);
        application.CreateForm(Form3);
        application.Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", application.Title.c_str(), e.what());
        status = 1;
    }
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
    return status;
}
