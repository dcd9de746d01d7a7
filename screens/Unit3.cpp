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
    OnClick = [this](TObject* s) { FormClick(s); };
}

void TForm3::FormShow(TObject*) {
    SetClientWidth(geometry::ScreenWidth);
    SetClientHeight(geometry::ScreenHeight);
}

void TForm3::FormPaint(TObject*) {
    Form1->pokaz();
}

void TForm3::FormKeyPress(TObject*, char32_t&) {
    dalee();
}

void TForm3::FormClick(TObject*) {
    dalee();
}

void TForm3::dalee() {
    game.AdvancePicture();
    Form1->pusk();
    Close();
}
