#include "Unit3.h"

#include "Geometry.h"
#include "mainUnit.h"

TForm3* Form3 = nullptr;

TForm3::TForm3() {
    Caption = "Form3";
    KeyPreview = true;
    SetClientWidth(536);
    SetClientHeight(348);
    OnShow = [this](TObject* s) { FormShow(s); };
    OnPaint = [this](TObject* s) { FormPaint(s); };
    OnKeyPress = [this](TObject* s, char32_t& key) { FormKeyPress(s, key); };
    OnKeyDown = [this](TObject* s, TKey& key, bool shift) { FormKeyDown(s, key, shift); };
    OnClick = [this](TObject* s) { FormClick(s); };

    TaskAhead.Name = "TaskAhead";
    TaskAhead.Interval = 100;
    TaskAhead.OnTimer = [this](TObject* s) { TaskAheadTimer(s); };
}

void TForm3::FormShow(TObject*) {
    SetClientWidth(geometry::ScreenWidth);
    SetClientHeight(geometry::ScreenHeight);
}

void TForm3::FormPaint(TObject*) {
    Form1->pokaz();
    TaskAhead.SetEnabled(true);
}

void TForm3::TaskAheadTimer(TObject*) {
    TaskAhead.SetEnabled(false);
    std::vector<std::string> pictures{game.MainFile("2.jpg")};
    if (game.limit == SmallLimit)
        pictures.push_back(game.MainFile("zapl.jpg"));
    ReadPicturesAhead(pictures);
}

void TForm3::FormKeyPress(TObject*, char32_t&) {
    dalee();
}

void TForm3::FormKeyDown(TObject*, TKey& Key, bool) {
    if (game.scanMs > 0) {
        Key = TKey::None;
        dalee();
    }
}

void TForm3::FormClick(TObject*) {
    dalee();
}

void TForm3::dalee() {
    TaskAhead.SetEnabled(false);
    game.AdvancePicture();
    Form1->pusk();
    Close();
}
