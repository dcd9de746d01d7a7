// What the game plays, on SDL's dummy audio device with the test clock: a clip on every click of
// a number, right or wrong, and none on hover; the device opened once the task screen is up;
// the M key turning the sound off and on where it is taken; the sounds of the desktop's language.
#include "ClickFlood.h"
#include "ScreenDriver.h"
#include "SdlEvents.h"
#include "sound/Sound.h"
#include "sound/SoundFiles.h"

#include <gtest/gtest.h>

namespace ev = sdlevents;

namespace {

const std::string RepoDis = std::string(COUNT_SOURCE_DIR) + "/Dis/";

class GameSound : public ::testing::Test, public ScreenDriver {
protected:
    GameSound() : ScreenDriver(RepoDis) { SetSoundOn(true); }
    // Plays, and waits for the device that the task screen's showing began to open, as it is
    // open long before a child's first click.
    void PlayWithSound() {
        Play();
        app.WaitMessage(0);
        ASSERT_TRUE(OpenSoundDevice());
    }
    ~GameSound() override { CloseSoundDevice(); }

    // Types a character as a key press does, and lets the loop handle it.
    void Type(SDL_Keycode sym, const char* text) {
        PressKey(sym, text);
        app.ProcessMessages();
    }
    int WrongZone() const { return game.objcount == 1 ? 2 : 1; }
};

} // namespace

TEST_F(GameSound, TheDeviceOpensOnceTheTaskScreenIsUpNotBefore) {
    app.WaitMessage(0);
    EXPECT_FALSE(SoundDeviceAsked()) << "the main menu needs no sound";
    Play();
    EXPECT_FALSE(SoundDeviceAsked()) << "the task screen's frame comes first";
    app.WaitMessage(0);
    EXPECT_TRUE(SoundDeviceAsked());
    EXPECT_TRUE(OpenSoundDevice());
}

TEST_F(GameSound, TheDeviceClosesOnTheWayBackToTheMenuAndOpensOnTheNextPlay) {
    PlayWithSound();
    ExitTask();
    EXPECT_FALSE(SoundDeviceAsked()) << "an idle menu keeps no device open";
    Play();
    app.WaitMessage(0);
    EXPECT_TRUE(OpenSoundDevice());
    const std::uint64_t start = SoundClipsStarted();
    Click(Form2, Zone(WrongZone()));
    EXPECT_EQ(SoundClipsStarted(), start + 1);
}

TEST_F(GameSound, WithTheSoundOffTheDeviceIsNotOpened) {
    SetSoundOn(false);
    Play();
    app.WaitMessage(0);
    Click(Form2, Zone(WrongZone()));
    EXPECT_FALSE(SoundDeviceAsked());
}

TEST_F(GameSound, EveryClickOnANumberPlaysOneClipAndHoverNone) {
    PlayWithSound();
    const std::uint64_t start = SoundClipsStarted();
    Move(Form2, Zone(3));
    Move(Form2, ScreenDriver::CentreOf(Form2->Imgexit));
    Move(Form2, {300, 100});
    EXPECT_EQ(SoundClipsStarted(), start);

    Click(Form2, Zone(WrongZone()));
    EXPECT_EQ(SoundClipsStarted(), start + 1);
    steps.push_back([&] { PressKey(SDLK_SPACE, " "); });
    Click(Form2, Zone(game.objcount));
    EXPECT_EQ(SoundClipsStarted(), start + 2);
    EXPECT_FALSE(Form3->Visible());
}

// Each answer says the number clicked, then the cheer for a right one or the soft sound for a
// wrong one: in that order, one clip for each answer, and nothing for a click elsewhere.
TEST_F(GameSound, EachAnswerSaysItsNumberThenHowItWent) {
    game.askedLanguages = {"ru"};
    game.ChooseLanguage({});
    const std::string sounds = RepoDis + "zvuk/ru/";
    std::vector<std::vector<std::string>> played;
    RecordSoundsPlayed(&played);
    PlayWithSound();
    const int right = game.objcount;
    const int wrong = right > 1 ? right - 1 : 2; // a number beside the right one
    Click(Form2, Zone(wrong));
    Click(Form2, {300, 100}); // the task's bare background
    steps.push_back([&] { PressKey(SDLK_SPACE, " "); });
    Click(Form2, Zone(right));
    const std::vector<std::vector<std::string>> expected{
        {sounds + std::to_string(wrong) + ".ogg", RepoDis + "zvuk/wrong.ogg"},
        {sounds + std::to_string(right) + ".ogg", RepoDis + "zvuk/right.ogg"},
    };
    EXPECT_EQ(played, expected);
    RecordSoundsPlayed(nullptr);
}

TEST_F(GameSound, AFloodOfClicksInOnePauseSpeaksEachAndKeepsMemoryFlat) {
    PlayWithSound();
    const std::uint64_t started = SoundClipsStarted();
    // One click first, so that what the sound keeps of its files is counted before the flood.
    Click(Form2, Zone(WrongZone()));
    const long residentBefore = ResidentKb();
    EXPECT_EQ(ClickThroughFlood(*this, Form2, Zone(WrongZone()), FloodClicks), FloodClicks);
    EXPECT_EQ(SoundClipsStarted(), started + 2 + FloodClicks)
        << "each click cuts off the one before";
    EXPECT_LT(ResidentKb() - residentBefore, FloodSlackKb) << "kilobytes more after the flood";
}

TEST_F(GameSound, TheMKeyTurnsTheSoundOffAndOnOnTheMenuAndTheTaskScreen) {
    struct Case {
        SDL_Keycode sym;
        const char* text;
    };
    // The M key on a Latin and on a Russian layout, with and without Shift.
    const Case keys[] = {{SDLK_m, "m"}, {SDLK_m, "M"}, {SDLK_m, "ь"}, {SDLK_m, "Ь"}};
    for (const Case& key : keys) {
        SCOPED_TRACE(key.text);
        Type(key.sym, key.text);
        EXPECT_FALSE(SoundOn());
        Type(key.sym, key.text);
        EXPECT_TRUE(SoundOn());
    }
    Type(SDLK_n, "n");
    EXPECT_TRUE(SoundOn()) << "no other key changes the sound";

    PlayWithSound();
    Type(SDLK_m, "m");
    EXPECT_FALSE(SoundOn());
    const std::uint64_t start = SoundClipsStarted();
    Click(Form2, Zone(WrongZone()));
    EXPECT_EQ(SoundClipsStarted(), start) << "silent while the sound is off";
    Type(SDLK_m, "m");
    EXPECT_TRUE(SoundOn());
    Click(Form2, Zone(WrongZone()));
    EXPECT_EQ(SoundClipsStarted(), start + 1);
}

// Started silent (--mute, or M on the menu), the task screen opens no device; M there turns the
// sound on and opens it at once, so that the very next answer is heard.
TEST_F(GameSound, MTurningTheSoundOnOnTheTaskScreenOpensTheDeviceForTheNextAnswer) {
    SetSoundOn(false);
    Play();
    app.WaitMessage(0);
    ASSERT_FALSE(SoundDeviceAsked());
    Type(SDLK_m, "m");
    ASSERT_TRUE(SoundOn());
    app.WaitMessage(0);
    EXPECT_TRUE(SoundDeviceAsked()) << "the device is asked for as the loop next waits";
    // A child's next click comes a moment later; by then the device that was asked for is open.
    for (int i = 0; i < 400 && !SoundDeviceOpen(); ++i)
        SDL_Delay(5);
    const std::uint64_t start = SoundClipsStarted();
    Click(Form2, Zone(WrongZone()));
    EXPECT_EQ(SoundClipsStarted(), start + 1) << "the next answer is heard";
}

TEST_F(GameSound, OnTheRewardScreenMGoesOnAsAnyKeyAndLeavesTheSoundAsItIs) {
    Play();
    const int picture = game.picnumber;
    steps.push_back([&] { PressKey(SDLK_m, "m"); });
    Click(Form2, Zone(game.objcount));
    EXPECT_FALSE(Form3->Visible());
    EXPECT_EQ(game.picnumber, picture + 1);
    EXPECT_TRUE(SoundOn());
}

// The focus on the task screen, moved by scanning or by a key, says each number it comes to,
// the clip of one cut off by the next; Exit says nothing.
TEST_F(GameSound, TheFocusSaysEachNumberItComesToAndNothingOnExit) {
    constexpr std::uint32_t scanMs = 1500;
    game.askedLanguages = {"ru"};
    game.ChooseLanguage({});
    const std::string sounds = RepoDis + "zvuk/ru/";
    const auto clip = [&](int number) {
        return std::vector<std::string>{sounds + std::to_string(number) + ".ogg"};
    };
    game.scanMs = scanMs;
    PlayWithSound();
    std::vector<std::vector<std::string>> played;
    RecordSoundsPlayed(&played);
    // From 1: on to 2, 3, 4, 5, Exit and 1 again, a clip at each step but Exit's.
    std::vector<std::uint64_t> clips;
    for (int step = 0; step < 6; ++step) {
        const std::uint64_t before = SoundClipsStarted();
        const std::uint32_t end = GetTickCount() + scanMs;
        while (GetTickCount() != end) {
            app.WaitMessage(end - GetTickCount());
            app.ProcessMessages();
        }
        clips.push_back(SoundClipsStarted() - before);
    }
    EXPECT_EQ(clips, (std::vector<std::uint64_t>{1, 1, 1, 1, 0, 1}));
    EXPECT_EQ(played,
              (std::vector<std::vector<std::string>>{clip(2), clip(3), clip(4), clip(5), clip(1)}));

    // Without scanning, the arrows and Tab say the numbers as they move the focus.
    game.scanMs = 0;
    Type(SDLK_ESCAPE, nullptr);
    PlayWithSound();
    Settle();
    played.clear();
    for (SDL_Keycode key : {SDLK_TAB, SDLK_RIGHT, SDLK_LEFT, SDLK_LEFT}) // 1, 2, 1, Exit
        Type(key, nullptr);
    EXPECT_EQ(played, (std::vector<std::vector<std::string>>{clip(1), clip(2), clip(1)}));
    RecordSoundsPlayed(nullptr);
}

// The desktop's languages as the environment gives them, over the game's own folders.
TEST(SoundLanguage, TheDesktopsFirstLanguageWithAVoice) {
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lang;
        const char* folder;
    };
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "de"}, {"xx:uk", nullptr, "en_GB.UTF-8", "uk"},
        {nullptr, "C", "pt_BR.UTF-8", "pt"},     {nullptr, "ja_JP.UTF-8", nullptr, "ru"},
        {nullptr, nullptr, nullptr, "ru"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        unsetenv("LC_MESSAGES");
        for (const auto& [name, value] :
             {std::pair{"LANGUAGE", c.language}, {"LC_ALL", c.lcAll}, {"LANG", c.lang}}) {
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
        GameState state;
        state.basedir = RepoDis;
        EXPECT_TRUE(state.ChooseLanguage(UserInterfaceLanguages()).empty());
        EXPECT_EQ(state.language, c.folder);
        EXPECT_EQ(state.SoundPath("3"), RepoDis + "zvuk/" + c.folder + "/3.ogg");
    }
}

TEST(SoundLanguage, TheGamesOwnSoundsAreFoundInEveryLanguage) {
    GameState state;
    state.basedir = RepoDis;
    for (const std::string& language : state.SoundLanguages()) {
        state.askedLanguages = {language};
        EXPECT_TRUE(state.ChooseLanguage({}).empty());
        for (int i = 1; i <= 10; ++i)
            EXPECT_TRUE(FileExists(state.SoundPath(std::to_string(i)))) << language << " " << i;
        EXPECT_EQ(state.SoundPath("right"), RepoDis + "zvuk/right.ogg");
        EXPECT_EQ(state.SoundPath("wrong"), RepoDis + "zvuk/wrong.ogg");
    }
}
