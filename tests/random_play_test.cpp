// Seeded random play: whole games on the offscreen driver driven by a stream of pointer moves,
// clicks and keys that favours the controls, with the rules of the game state checked after
// every event. COUNT_RANDOM_EVENTS sets the length of the run (a few thousand by default).
// Also the endurance run the leak check uses: many paints of each screen and a played game.
#include "ScreenDriver.h"
#include "files/SysUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <random>

namespace ev = sdlevents;

namespace {

const std::string RepoDis = std::string(COUNT_SOURCE_DIR) + "/Dis/";

long FromEnvironment(const char* name, long fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atol(value) : fallback;
}

struct Tally {
    long events = 0, sessions = 0, tasks = 0, rewards = 0;
};

// One player at one game: picks an event whenever the loop would wait, after checking the rules.
class RandomPlayer {
public:
    RandomPlayer(ScreenDriver& d, std::uint64_t seed, long budget, Tally& tally)
        : d_(d), rng_(seed), budget_(budget), tally_(tally) {}

    // Checks the state, then pushes the next event or ends the game when the budget is spent.
    void Step() {
        if (!d_.app.Terminated() && (!RulesHold() || tally_.events >= budget_))
            d_.app.Terminate();
        if (d_.app.Terminated()) {
            // The game is over; time still passes, so an error pause under way (0.9 s) ends.
            d_.clock.Advance(900);
            return;
        }
        // A person needs a moment between two actions; the error pause and the timer see it.
        d_.clock.Advance(Pick(20, 700));
        limitBefore_ = game.limit;
        objcountBefore_ = game.objcount;
        wasReward_ = Form3->Visible();
        taskMayStart_ = false;
        TForm* form = d_.app.ActiveForm();
        if (form == Form1)
            OnMenu();
        else if (form == Form2)
            OnTask();
        else
            OnReward();
        ++tally_.events;
    }

    std::string failure;

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    bool Chance(int percent) { return Pick(1, 100) <= percent; }
    TPoint Inside(const TControl* c) {
        return {c->Left() + Pick(0, c->Width() - 1), c->Top() + Pick(0, c->Height() - 1)};
    }
    TPoint Anywhere() { return {Pick(0, 799), Pick(0, 599)}; }

    void Click(TForm* form, TPoint p) {
        // A quick second press pairs with the one before only on the same control; a click on
        // Play, or anywhere on the reward, may start a task.
        const int clicks = Chance(5) ? 2 : 1;
        if ((form == Form1 && Form1->ControlAt(p.X, p.Y) == Form1->Imgplay) || form == Form3)
            taskMayStart_ = true;
        Note(form, (clicks == 2 ? "double-click " : "click ") + At(form, p));
        ev::Click(form, p.X, p.Y, clicks);
    }
    void Move(TForm* form, TPoint p) {
        Note(form, "move " + At(form, p));
        ev::Motion(form, p.X, p.Y);
    }
    void Key(TForm* form, SDL_Keycode sym, const char* text = nullptr) {
        Note(form, "key " + std::to_string(sym) + (text ? std::string(" \"") + text + "\"" : ""));
        ev::Key(sym, text);
    }
    static std::string At(TForm* form, TPoint p) {
        const TControl* c = form->ControlAt(p.X, p.Y);
        return std::to_string(p.X) + "," + std::to_string(p.Y) + (c ? " on " + c->Name : "");
    }
    // Keeps the last events, to tell what led to a broken rule.
    void Note(TForm* form, const std::string& what) {
        const char* screen = form == Form1 ? "menu" : form == Form2 ? "task" : "reward";
        recent_.push_back(screen + (": " + what) + " (limit " + std::to_string(game.limit) +
                          ", objcount " + std::to_string(game.objcount) + ")");
        if (recent_.size() > 12)
            recent_.pop_front();
    }

    void OnMenu() {
        TImage* themes[] = {Form1->Imgavto, Form1->Imgavia, Form1->Imgflot, Form1->Imgvert,
                            Form1->Imgtank, Form1->Imgpars, Form1->Imgrobo, Form1->Imgmult};
        const int roll = Pick(1, 100);
        if (roll <= 20)
            Click(Form1, Inside(themes[Pick(0, 7)]));
        else if (roll <= 35)
            Click(Form1, Inside(Chance(50) ? Form1->Img5 : Form1->Img10));
        else if (roll <= 60)
            Click(Form1, Inside(Form1->Imgplay));
        else if (roll <= 61)
            Click(Form1, Inside(Form1->Imgexit)); // ends this game
        else if (roll <= 75)
            Move(Form1, Inside(Chance(50) ? Form1->Imgplay : Form1->Imgexit));
        else if (roll <= 88)
            Move(Form1, Anywhere());
        else if (roll <= 96) {
            const TPoint p = Anywhere();
            if (Form1->ControlAt(p.X, p.Y) != Form1->Imgexit)
                Click(Form1, p);
            else
                Move(Form1, p);
        } else
            AnyKey(Form1);
    }

    void OnTask() {
        const int roll = Pick(1, 100);
        if (roll <= 20 && game.objcount >= 1)
            Click(Form2, Inside(Form2->Img[static_cast<std::size_t>(game.objcount - 1)]));
        else if (roll <= 55)
            Click(Form2, Inside(Form2->Img[static_cast<std::size_t>(Pick(0, 9))]));
        else if (roll <= 63)
            Click(Form2, Inside(Form2->Imgexit));
        else if (roll <= 75)
            Move(Form2, Inside(Form2->Imgexit));
        else if (roll <= 88)
            Move(Form2, Anywhere());
        else if (roll <= 93)
            Click(Form2, Anywhere());
        else if (roll <= 96)
            NumberKey();
        else
            AnyKey(Form2);
    }

    // A number key answers on the task screen as a click on its zone does.
    void NumberKey() {
        static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        const int digit = Pick(0, 9);
        if (Chance(50))
            Key(Form2, SDLK_0 + digit, digits[digit]);
        else
            Key(Form2, digit == 0 ? SDLK_KP_0 : SDLK_KP_1 + digit - 1);
    }

    void OnReward() {
        const int roll = Pick(1, 100);
        if (roll <= 45)
            CharacterKey();
        else if (roll <= 75)
            AnyKey(Form3);
        else if (roll <= 90)
            Click(Form3, Anywhere());
        else
            Move(Form3, Anywhere());
    }

    void CharacterKey() {
        static const char* const texts[] = {"a", "z", "5", " ", "ж", "?"};
        taskMayStart_ = true;
        switch (Pick(0, 3)) {
        case 0:
            Key(Form3, SDLK_RETURN);
            break;
        case 1:
            Key(Form3, SDLK_ESCAPE);
            break;
        default:
            Key(Form3, SDLK_a, texts[Pick(0, 5)]);
        }
    }

    // A key that types no character: the reward stays, other screens ignore it.
    void AnyKey(TForm* form) {
        static const SDL_Keycode keys[] = {SDLK_LEFT, SDLK_UP, SDLK_F1, SDLK_TAB, SDLK_LSHIFT};
        Key(form, keys[Pick(0, 4)]);
    }

    bool Fail(const std::string& what) {
        failure = "after event " + std::to_string(tally_.events) + ": " + what + "; last events:";
        for (const std::string& e : recent_)
            failure += "\n  " + e;
        return false;
    }

    bool RulesHold() {
        if (!d_.errors.empty())
            return Fail("message " + d_.errors.front());
        if (game.limit != SmallLimit && game.limit != LargeLimit)
            return Fail("limit " + std::to_string(game.limit));
        if (taskMayStart_) {
            limitAtTask_ = limitBefore_;
            tally_.tasks += game.objcount != objcountBefore_ || Form2->Visible();
        } else if (game.objcount != objcountBefore_) {
            return Fail("objcount changed without a task start");
        }
        if (wasReward_ && !Form3->Visible())
            ++tally_.rewards;
        wasReward_ = Form3->Visible();
        if (game.objcount != 0 && (game.objcount < 1 || game.objcount > limitAtTask_))
            return Fail("objcount " + std::to_string(game.objcount) + " under limit " +
                        std::to_string(limitAtTask_));
        if (game.piccount > 0 ? game.picnumber < 1 || game.picnumber > game.piccount
                              : game.picnumber != 1)
            return Fail("picnumber " + std::to_string(game.picnumber) + " of " +
                        std::to_string(game.piccount));
        objcountBefore_ = game.objcount;
        taskMayStart_ = false;
        return true;
    }

    ScreenDriver& d_;
    std::mt19937_64 rng_;
    long budget_;
    Tally& tally_;
    int limitBefore_ = SmallLimit, limitAtTask_ = SmallLimit, objcountBefore_ = 0;
    bool taskMayStart_ = false, wasReward_ = false;
    std::deque<std::string> recent_;
};

// Runs the loop as the program does, without showing the menu a second time.
void RunLoop(ScreenDriver& d) {
    while (!d.app.Terminated()) {
        d.app.ProcessMessages();
        if (d.app.Terminated())
            break;
        d.app.WaitMessage(UINT32_MAX);
    }
}

} // namespace

TEST(RandomPlay, TheStateKeepsToItsRulesThroughWholeGames) {
    const long budget = FromEnvironment("COUNT_RANDOM_EVENTS", 3000);
    const auto seed = static_cast<std::uint64_t>(FromEnvironment("COUNT_RANDOM_SEED", 2026));
    Tally tally;
    while (tally.events < budget) {
        const std::uint64_t gameSeed = seed * 1000 + static_cast<std::uint64_t>(tally.sessions);
        ScreenDriver d(RepoDis, gameSeed);
        RandomPlayer player(d, gameSeed, budget, tally);
        d.clock.OnIdle = [&] { player.Step(); };
        ++tally.sessions;
        RunLoop(d);
        ASSERT_EQ(player.failure, "") << "game seed " << gameSeed;
    }
    std::printf("random play: %ld events in %ld games, %ld tasks, %ld rewards closed\n",
                tally.events, tally.sessions, tally.tasks, tally.rewards);
    EXPECT_GT(tally.rewards, 0) << "the stream reaches the reward screen";
}

// Many paints of each screen, then a game played through: what the leak check runs under
// valgrind. COUNT_ENDURANCE_PAINTS sets the paints per screen.
TEST(Endurance, ManyPaintsOfEachScreenAndAPlayedGame) {
    const long paints = FromEnvironment("COUNT_ENDURANCE_PAINTS", 30);
    ScreenDriver d(RepoDis);
    for (long i = 0; i < paints; ++i)
        Form1->Repaint();
    d.Play();
    for (long i = 0; i < paints; ++i)
        Form2->Repaint();
    long rewardPaints = 0;
    d.steps.push_back([&] {
        for (; rewardPaints < paints; ++rewardPaints)
            Form3->Repaint();
        d.PressKey(SDLK_SPACE, " ");
    });
    d.Click(Form2, ScreenDriver::Zone(game.objcount));
    EXPECT_EQ(rewardPaints, paints);
    d.Click(Form2, ScreenDriver::Zone(game.objcount == 1 ? 2 : 1)); // a wrong answer
    d.steps.push_back([&d] { d.PressKey(SDLK_RETURN); });
    d.Click(Form2, ScreenDriver::Zone(game.objcount)); // and a right one
    d.ExitTask();
    d.Click(Form1, ScreenDriver::CentreOf(Form1->Imgexit));
    EXPECT_TRUE(d.app.Terminated());
    EXPECT_EQ(game.picnumber, 3);
    EXPECT_TRUE(d.errors.empty()) << d.errors.front();
    std::printf("endurance: %ld paints of each screen and a game\n", paints);
}
