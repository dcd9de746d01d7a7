// The form toolkit on SDL's offscreen driver with the test clock.
#include "Forms.h"
#include "SdlEvents.h"
#include "SysUtils.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace ev = sdlevents;
using testfiles::TempDir;

namespace {

class Toolkit : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        app.Initialize();
        app.UseTestClock(1000);
        app.OnException = [this](const std::string& m) { errors.push_back(m); };
        app.CreateForm(form);
        form->SetClientWidth(200);
        form->SetClientHeight(100);
        form->Color = RGB(1, 2, 3);
    }

    // A control with a solid picture of one colour.
    TImage* AddImage(const std::string& name, TRect bounds, TColor colour) {
        TImage* image = form->AddControl<TImage>(name);
        image->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        const auto bmp = testfiles::Bmp24(bounds.Width(), bounds.Height(),
                                          [colour](int, int) { return colour; });
        image->LoadPicture(bmp.data(), bmp.size(), ".bmp");
        return image;
    }

    TApplication app;
    TForm* form = nullptr;
    std::vector<std::string> errors;
    std::vector<std::string> log;
};

std::string NameOf(TObject* o) {
    return dynamic_cast<TComponent*>(o)->Name;
}

} // namespace

TEST_F(Toolkit, MouseMovesReachTheTopmostVisibleControlOrTheBareForm) {
    TImage* below = AddImage("below", {10, 10, 60, 60}, clWhite);
    TImage* above = AddImage("above", {40, 10, 90, 60}, clRed);
    TImage* hidden = AddImage("hidden", {100, 10, 150, 60}, clBlack);
    hidden->Hide();
    for (TImage* c : {below, above, hidden})
        c->OnMouseMove = [this](TObject* s, int x, int y) {
            log.push_back(NameOf(s) + " " + std::to_string(x) + "," + std::to_string(y));
        };
    form->OnMouseMove = [this](TObject*, int x, int y) {
        log.push_back("form " + std::to_string(x) + "," + std::to_string(y));
    };
    form->Show();

    ev::Motion(form, 20, 20);  // below only
    ev::Motion(form, 50, 20);  // both: the later control lies on top
    ev::Motion(form, 120, 20); // hidden control: bare form
    ev::Motion(form, 5, 90);   // bare form
    app.ProcessMessages();
    EXPECT_EQ(log,
              (std::vector<std::string>{"below 10,10", "above 10,10", "form 120,20", "form 5,90"}));
}

TEST_F(Toolkit, AClickIsAPressAndReleaseOnOneControlAndADoubleClickCountsOnce) {
    TImage* a = AddImage("a", {0, 0, 50, 50}, clWhite);
    TImage* b = AddImage("b", {60, 0, 110, 50}, clWhite);
    for (TImage* c : {a, b})
        c->OnClick = [this](TObject* s) { log.push_back(NameOf(s)); };
    form->Show();

    ev::Click(form, 10, 10);    // a
    ev::Click(form, 10, 10, 2); // second press of a double-click: no new click
    ev::Button(form, SDL_MOUSEBUTTONDOWN, 10, 10, 1, SDL_BUTTON_LEFT);
    ev::Button(form, SDL_MOUSEBUTTONUP, 70, 10, 1, SDL_BUTTON_LEFT); // released elsewhere
    ev::Button(form, SDL_MOUSEBUTTONDOWN, 70, 10, 1, SDL_BUTTON_RIGHT);
    ev::Button(form, SDL_MOUSEBUTTONUP, 70, 10, 1, SDL_BUTTON_RIGHT); // right button
    ev::Click(form, 70, 10, 3);                                       // a third quick press
    app.ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST_F(Toolkit, CharacterKeysArePressesOtherKeysAreNot) {
    std::vector<char32_t> keys;
    form->OnKeyPress = [&](TObject*, char32_t& k) { keys.push_back(k); };
    form->Show();

    ev::Key(form, SDLK_a, "a");
    ev::Key(form, SDLK_SPACE, " ");
    ev::Key(form, SDLK_RETURN);
    ev::Key(form, SDLK_ESCAPE);
    ev::Key(form, SDLK_BACKSPACE);
    ev::Key(form, SDLK_TAB);
    ev::Key(form, SDLK_LEFT);
    ev::Key(form, SDLK_F1);
    ev::Key(form, SDLK_LSHIFT);
    ev::Key(form, SDLK_UNKNOWN, "ж");
    app.ProcessMessages();
    EXPECT_EQ(keys, (std::vector<char32_t>{U'a', U' ', 13, 27, 8, U'ж'}));
}

TEST_F(Toolkit, APaintFillsTheFormColourRunsOnPaintThenDrawsTheControls) {
    AddImage("pic", {20, 20, 40, 40}, clRed);
    form->OnPaint = [this](TObject*) {
        form->Canvas()->Brush.Color = clWhite;
        form->Canvas()->FillRect({10, 10, 50, 50});
    };
    form->Show();
    app.ProcessMessages();
    TCanvas& c = *form->Canvas();
    EXPECT_EQ(c.Pixel(5, 5), RGB(1, 2, 3));
    EXPECT_EQ(c.Pixel(12, 12), clWhite);
    EXPECT_EQ(c.Pixel(30, 30), clRed) << "controls lie over what OnPaint drew";

    // Drawing from a handler lasts until the next paint of that area.
    c.Brush.Color = clBlack;
    c.FillRect({0, 0, 200, 100});
    form->Repaint();
    EXPECT_EQ(c.Pixel(5, 5), RGB(1, 2, 3));
    EXPECT_EQ(c.Pixel(30, 30), clRed);
}

TEST_F(Toolkit, HidingAControlRepaintsOnlyItsArea) {
    TImage* marker = AddImage("marker", {20, 20, 30, 30}, clRed);
    form->Show();
    app.ProcessMessages();
    form->Canvas()->SetPixel(100, 50, clWhite); // drawn by a handler elsewhere
    marker->Hide();
    app.ProcessMessages();
    EXPECT_EQ(form->Canvas()->Pixel(25, 25), RGB(1, 2, 3));
    EXPECT_EQ(form->Canvas()->Pixel(100, 50), clWhite);
}

TEST_F(Toolkit, AHandlerThatThrowsReachesTheDefaultHandlerAndTheLoopGoesOn) {
    TImage* a = AddImage("a", {0, 0, 50, 50}, clWhite);
    a->OnClick = [](TObject*) { throw Exception("Cannot open file x.bmp."); };
    a->OnMouseMove = [this](TObject*, int, int) { log.push_back("moved"); };
    form->Show();
    ev::Click(form, 10, 10);
    ev::Motion(form, 10, 10);
    app.ProcessMessages();
    EXPECT_EQ(errors, std::vector<std::string>{"Cannot open file x.bmp."});
    EXPECT_EQ(log, std::vector<std::string>{"moved"});
}

TEST_F(Toolkit, ARecurringPaintFailureIsReportedOnceUntilAPaintSucceeds) {
    bool fail = true;
    form->OnPaint = [&](TObject*) {
        if (fail)
            throw Exception("Cannot open file 2.jpg.");
    };
    form->Show();
    for (int i = 0; i < 3; ++i)
        form->Repaint();
    EXPECT_EQ(errors.size(), 1u);
    fail = false;
    form->Repaint();
    fail = true;
    form->Repaint();
    EXPECT_EQ(errors.size(), 2u) << "after a clean paint the failure is news again";
}

TEST_F(Toolkit, TimersFireFromTheLoopClock) {
    TTimer timer;
    timer.Interval = 100;
    int fired = 0;
    timer.OnTimer = [&](TObject*) {
        ++fired;
        timer.SetEnabled(false);
    };
    timer.SetEnabled(true);
    app.ProcessMessages();
    EXPECT_EQ(fired, 0);
    app.WaitMessage(1000); // the test clock jumps to the timer's time
    EXPECT_EQ(GetTickCount(), 1100u);
    app.ProcessMessages();
    EXPECT_EQ(fired, 1);
}

TEST_F(Toolkit, TheTestClockWrapsLikeTheRealOne) {
    app.UseTestClock(0xFFFFFF00u);
    app.ProcessMessages();
    const std::uint32_t start = GetTickCount();
    app.WaitMessage(0x200);
    EXPECT_EQ(GetTickCount(), 0x100u);
    EXPECT_EQ(GetTickCount() - start, 0x200u);
}

TEST_F(Toolkit, AModalFormTakesTheInputUntilItCloses) {
    TForm* dialog = nullptr;
    app.CreateForm(dialog);
    TImage* a = AddImage("a", {0, 0, 50, 50}, clWhite);
    a->OnClick = [this](TObject*) { log.push_back("main form clicked"); };
    dialog->OnKeyPress = [&](TObject*, char32_t&) {
        log.push_back("key");
        dialog->Close();
    };
    form->Show();
    int step = 0;
    app.OnIdle = [&] {
        if (step++ == 0) {
            ev::Click(form, 10, 10); // ignored while the dialog is up
            ev::Key(dialog, SDLK_x, "x");
        }
    };
    dialog->ShowModal();
    EXPECT_FALSE(dialog->Visible());
    EXPECT_EQ(log, std::vector<std::string>{"key"});
}

TEST_F(Toolkit, TextIsDrawnInTheNamedFontWithAClearBrush) {
    TBitmap bitmap(300, 80);
    TCanvas& c = bitmap.Canvas();
    c.Brush.Color = clWhite;
    c.FillRect({0, 0, 300, 80});
    c.Font.Name = "Times New Roman";
    c.Font.SetSize(42);
    c.Font.Style = TFontStyle::fsBold;
    c.Brush.Style = TBrushStyle::bsClear;
    c.TextOut(0, 0, "Ошибка !");
    int dark = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 300; ++x)
            dark += c.Pixel(x, y) == clBlack;
    EXPECT_GT(dark, 500);
    EXPECT_GT(c.TextHeight("Ошибка !"), 50) << "42 points at 96 dpi are 56 pixels";
    EXPECT_EQ(c.Pixel(299, 79), clWhite) << "a clear brush leaves the background";
}

// ---- Loading files --------------------------------------------------------------------------

namespace {

std::string LoadError(const std::string& path) {
    try {
        TPicture picture;
        picture.LoadFromFile(path);
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(Loaders, ValidPicturesLoadByExtension) {
    const std::string res = std::string(COUNT_SOURCE_DIR) + "/screens/res/mainUnit/";
    const struct {
        const char* file;
        int width, height;
    } cases[] = {{"Imgavto.jpg", 69, 52}, {"Imgtank.bmp", 69, 52}, {"Imgfonar.bmp", 10, 5}};
    for (const auto& c : cases) {
        TPicture picture;
        picture.LoadFromFile(res + c.file);
        EXPECT_EQ(picture.Width(), c.width) << c.file;
        EXPECT_EQ(picture.Height(), c.height) << c.file;
    }
    TPicture marker;
    marker.LoadFromFile(res + "Imgfonar.bmp");
    EXPECT_EQ(marker.Bitmap().Canvas().Pixel(0, 0), RGB(192, 192, 192));
    EXPECT_EQ(marker.Bitmap().Canvas().Pixel(1, 1), RGB(0, 255, 0));
}

TEST(Loaders, FilesThatAreNoPicturesGiveOneClearErrorAtOnce) {
    TempDir dir;
    const std::string d = dir.str();
    const auto jpeg =
        testfiles::ReadFile(std::string(COUNT_SOURCE_DIR) + "/screens/res/mainUnit/Imgavto.jpg");
    std::filesystem::create_directories(d + "folder.jpg");
    ASSERT_EQ(mkfifo((d + "fifo.jpg").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", d + "zero.bmp");
    testfiles::WriteFile(d + "empty.jpg", {});
    testfiles::WriteFile(d + "text.bmp", {'h', 'e', 'l', 'l', 'o'});
    testfiles::WriteFile(d + "cut.jpg",
                         std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2));
    testfiles::WriteFile(d + "picture.gif", jpeg);
    {
        std::ofstream big(d + "big.jpg", std::ios::binary);
        big.seekp(static_cast<std::streamoff>(MaxPictureFileSize));
        big.put('\0');
    }
    // A JPEG header declaring 65500 x 65500: the frame size sits after SOF0's length, precision.
    std::vector<std::uint8_t> huge = jpeg;
    for (std::size_t i = 2; i + 8 < huge.size(); ++i) {
        if (huge[i] == 0xFF && (huge[i + 1] == 0xC0 || huge[i + 1] == 0xC2)) {
            huge[i + 5] = 0xFF, huge[i + 6] = 0xDC, huge[i + 7] = 0xFF, huge[i + 8] = 0xDC;
            break;
        }
    }
    testfiles::WriteFile(d + "huge.jpg", huge);
    std::vector<std::uint8_t> hugeBmp = testfiles::Bmp24(1, 1, [](int, int) { return 0u; });
    hugeBmp.resize(54);
    hugeBmp[18] = hugeBmp[19] = hugeBmp[22] = hugeBmp[23] = 0xFF;
    testfiles::WriteFile(d + "huge.bmp", hugeBmp);
    std::vector<std::uint8_t> palette = testfiles::Bmp24(2, 2, [](int, int) { return 0u; });
    palette[28] = 1;   // one bit per pixel ...
    palette[46] = 200; // ... but 200 palette entries
    testfiles::WriteFile(d + "palette.bmp", palette);

    const struct {
        const char* file;
        const char* says;
    } cases[] = {
        {"missing.jpg", "Cannot open file "},
        {"folder.jpg", "Cannot open file "},
        {"fifo.jpg", "Cannot open file "},
        {"zero.bmp", "Cannot open file "},
        {"empty.jpg", "cannot be shown"},
        {"text.bmp", "is not a Windows bitmap"},
        {"cut.jpg", "cannot be shown"},
        {"picture.gif", "is not a picture format"},
        {"big.jpg", "too large"},
        {"huge.jpg", "larger than a picture may be"},
        {"huge.bmp", "is not one a picture may have"},
        {"palette.bmp", "palette"},
    };
    for (const auto& c : cases) {
        const std::string error = LoadError(d + c.file);
        EXPECT_NE(error.find(c.says), std::string::npos) << c.file << ": " << error;
        EXPECT_NE(error.find(d + c.file), std::string::npos) << c.file << " names the file";
    }
    EXPECT_EQ(LoadError(d + "missing.jpg"), "Cannot open file " + d + "missing.jpg.");
}
