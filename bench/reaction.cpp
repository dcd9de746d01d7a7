// How fast the game answers a child, read off the X server's screen beside the floor program:
// from a click on the right number until the reward picture is on screen, and from a key on
// the reward until the next task is on screen. The game and the floor run at once, each on a
// display of its own, and take turns round by round, so both meet the same load. Clicks and
// keys go in through the XTest extension, as from a real mouse and keyboard; nothing the
// programs say about their frames plays a part.
//
// Usage: reaction <Dis folder> <rounds> <game display> <floor display> <game> <floor>
// The game is started with no argument; the floor with the menu picture, the reward picture,
// the task background, its patch and the icon sheet. Prints one line a round,
//   round <n> click <game ms> <floor ms> key <game ms> <floor ms>
// and exits with 2 when it cannot measure.
#include "Geometry.h"
#include "XScreen.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int StageWidth = 800, StageHeight = 600;
constexpr double WaitS = 5.0;      // for a screen to show
constexpr long PollUs = 50;        // pause between two reads of the screen
constexpr int RewardPictures = 12; // in the cars theme, shown in turn
constexpr int SettleUs = 40000;    // after a pointer move and between two measurements
// Clicks further apart than this are no double-click (SDL counts 500 ms), and a screen come on
// top this long ago takes presses, of a button or a key (the game ignores them for 0.5 s, as
// stray presses of small hands).
constexpr std::int64_t PressGapNs = 600000000;

// Stage areas: the reward is checked in the middle of the screen, the task on the row of
// numbers (which no reward picture shows), the count on the field of the objects.
struct Area {
    int left, top, width, height, step;
};
constexpr Area RewardArea{200, 150, 301, 181, 20};
constexpr Area NumbersArea{60, 400, 331, 56, 10};
constexpr Area ObjectField{70, 60, 410, 260, 4};

// Where each count's objects lie at limit 5: the top-left corners of their squares.
std::vector<std::vector<std::pair<int, int>>> LimitFiveLayouts() {
    std::vector<std::vector<std::pair<int, int>>> layouts;
    for (int n = 1; n <= geometry::LargeObjectsUpTo; ++n) {
        const std::string_view layout = geometry::ObjectLayouts[static_cast<std::size_t>(n - 1)];
        std::vector<std::pair<int, int>> corners;
        for (std::size_t i = 0; i + 6 <= layout.size(); i += 6)
            corners.emplace_back(std::stoi(std::string(layout.substr(i, 3))),
                                 std::stoi(std::string(layout.substr(i + 3, 3))));
        layouts.push_back(corners);
    }
    return layouts;
}
const std::vector<std::vector<std::pair<int, int>>> Layouts = LimitFiveLayouts();
constexpr int ObjectSide = geometry::LargeObjectSize;

std::vector<pid_t> started;

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "reaction: %s\n", message.c_str());
    for (pid_t pid : started) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    std::exit(2);
}

using rgbpicture::Close;
using rgbpicture::Picture;
using xscreen::NowNs;
using xscreen::PauseUs;

Picture DecodeJpeg(const std::string& path) {
    const std::vector<unsigned char> data = rgbpicture::ReadBytes(path);
    if (!rgbpicture::LooksLikeJpeg(data))
        Fail(path + " is no JPEG picture");
    Picture picture = rgbpicture::DecodeJpeg(data);
    if (picture.width < StageWidth || picture.height < StageHeight)
        Fail(path + " is smaller than the stage");
    return picture;
}

// An area of the stage read off the screen, at the stage's own coordinates.
class ScreenArea {
public:
    ScreenArea(Display* display, int originX, int originY, const Area& area)
        : area_(area),
          screen_(display, originX + area.left, originY + area.top, area.width, area.height) {}

    void Read() { screen_.Read(); }

    // The colour at stage point (x, y), which must lie in the area, as last read.
    rgbpicture::Rgb At(int x, int y) const { return screen_.At(x - area_.left, y - area_.top); }

    // Whether the area as last read shows the picture at every sample point.
    bool Shows(const Picture& picture) const {
        for (int y = area_.top; y < area_.top + area_.height; y += area_.step) {
            for (int x = area_.left; x < area_.left + area_.width; x += area_.step) {
                if (!Close(At(x, y), picture.At(x, y)))
                    return false;
            }
        }
        return true;
    }

    const Area& area() const { return area_; }

private:
    Area area_;
    xscreen::ScreenArea screen_;
};

// One program on its display, and the areas of its stage that are read.
class Side {
public:
    Side(const char* name, const char* displayName, std::vector<std::string> command)
        : name_(name), display_(XOpenDisplay(displayName)) {
        if (!display_)
            Fail(std::string("the display ") + displayName + " cannot be opened");
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display_.get(), &event, &error, &major, &minor))
            Fail("the X server has no XTest extension");
        const int screen = DefaultScreen(display_.get());
        originX_ = (DisplayWidth(display_.get(), screen) - StageWidth) / 2;
        originY_ = (DisplayHeight(display_.get(), screen) - StageHeight) / 2;
        reward_ = std::make_unique<ScreenArea>(display_.get(), originX_, originY_, RewardArea);
        numbers_ = std::make_unique<ScreenArea>(display_.get(), originX_, originY_, NumbersArea);
        field_ = std::make_unique<ScreenArea>(display_.get(), originX_, originY_, ObjectField);

        const pid_t pid = fork();
        if (pid < 0)
            Fail(std::string("fork: ") + std::strerror(errno));
        if (pid == 0) {
            setenv("DISPLAY", displayName, 1);
            unsetenv("SDL_VIDEODRIVER");
            unsetenv("GDK_SCALE");
            dup2(STDERR_FILENO, STDOUT_FILENO);
            std::vector<char*> argv;
            for (std::string& word : command)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        started.push_back(pid);
        pid_ = pid;
    }

    const char* name() const { return name_; }

    // Waits until the area shows the picture; the nanoseconds from `since` until it did.
    std::int64_t WaitFor(ScreenArea& area, const Picture& picture, std::int64_t since,
                         const char* what) {
        const std::int64_t deadline = NowNs() + static_cast<std::int64_t>(WaitS * 1e9);
        for (;;) {
            area.Read();
            const std::int64_t now = NowNs();
            if (area.Shows(picture)) {
                lastShown_ = now;
                return now - since;
            }
            if (int status = 0; waitpid(pid_, &status, WNOHANG) == pid_)
                Fail(std::string("the ") + name_ + " ended " +
                     (WIFSIGNALED(status) ? "on signal " + std::to_string(WTERMSIG(status))
                                          : "with status " + std::to_string(WEXITSTATUS(status))) +
                     " while " + what + " was awaited");
            if (now > deadline)
                Fail(std::string("the ") + name_ + " did not show " + what + " within 5 s");
            PauseUs(PollUs);
        }
    }

    void MoveTo(int x, int y) {
        XTestFakeMotionEvent(display_.get(), DefaultScreen(display_.get()), originX_ + x,
                             originY_ + y, CurrentTime);
        XSync(display_.get(), False);
        PauseUs(SettleUs);
    }

    // A click at a stage point; the clock read just before the button goes up.
    std::int64_t Click(int x, int y) {
        WaitPressGap();
        MoveTo(x, y);
        XTestFakeButtonEvent(display_.get(), 1, True, CurrentTime);
        XSync(display_.get(), False);
        PauseUs(2000);
        const std::int64_t at = NowNs();
        XTestFakeButtonEvent(display_.get(), 1, False, CurrentTime);
        XFlush(display_.get());
        lastPress_ = at;
        return at;
    }

    // Presses the key of a letter; the clock read just before it goes down.
    std::int64_t PressKey() {
        WaitPressGap();
        const KeyCode code = XKeysymToKeycode(display_.get(), XK_a);
        const std::int64_t at = NowNs();
        XTestFakeKeyEvent(display_.get(), code, True, CurrentTime);
        XFlush(display_.get());
        lastPress_ = at;
        return at;
    }

    // Waits until the last press and the screen last awaited are PressGapNs behind.
    void WaitPressGap() const {
        const std::int64_t since = NowNs() - std::max(lastPress_, lastShown_);
        if (since < PressGapNs)
            PauseUs(static_cast<long>((PressGapNs - since) / 1000));
    }

    void ReleaseKey() {
        XTestFakeKeyEvent(display_.get(), XKeysymToKeycode(display_.get(), XK_a), False,
                          CurrentTime);
        XSync(display_.get(), False);
    }

    // The count of the task shown: the layout whose squares hold everything of the object field
    // that is not the background, and something in each square.
    int TaskCount(const Picture& background) {
        field_->Read();
        const Area& f = field_->area();
        for (int n = 1; n <= static_cast<int>(Layouts.size()); ++n) {
            const auto& squares = Layouts[static_cast<std::size_t>(n - 1)];
            std::vector<int> inSquare(squares.size(), 0);
            bool outside = false;
            for (int y = f.top; y < f.top + f.height && !outside; y += f.step) {
                for (int x = f.left; x < f.left + f.width; x += f.step) {
                    if (Close(field_->At(x, y), background.At(x, y)))
                        continue;
                    std::size_t i = 0;
                    while (i < squares.size() &&
                           !(x >= squares[i].first && x < squares[i].first + ObjectSide &&
                             y >= squares[i].second && y < squares[i].second + ObjectSide))
                        ++i;
                    if (i == squares.size()) {
                        outside = true;
                        break;
                    }
                    ++inSquare[i];
                }
            }
            bool all = !outside;
            for (int seen : inSquare)
                all = all && seen > 0;
            if (all)
                return n;
        }
        Fail(std::string("the ") + name_ + "'s task shows no count from 1 to 5");
    }

    ScreenArea& reward() { return *reward_; }
    ScreenArea& numbers() { return *numbers_; }

private:
    const char* name_;
    xscreen::DisplayPtr display_;
    int originX_ = 0, originY_ = 0;
    std::unique_ptr<ScreenArea> reward_, numbers_, field_;
    pid_t pid_ = 0;
    std::int64_t lastPress_ = 0, lastShown_ = 0;
};

double Ms(std::int64_t ns) {
    return static_cast<double>(ns) / 1e6;
}

} // namespace

int main(int argc, char** argv) try {
    if (argc != 7) {
        std::fprintf(stderr, "usage: reaction <Dis folder> <rounds> <game display> "
                             "<floor display> <game> <floor>\n");
        return 2;
    }
    const std::string dis = std::string(argv[1]) + "/";
    const int rounds = std::atoi(argv[2]);
    const Picture menu = DecodeJpeg(dis + "main/main.jpg");
    const Picture task = DecodeJpeg(dis + "main/2.jpg");
    std::vector<Picture> rewards;
    for (int i = 1; i <= RewardPictures; ++i)
        rewards.push_back(DecodeJpeg(dis + "avto/" + std::to_string(i) + ".jpg"));

    Side game("game", argv[3], {argv[5]});
    Side floor("floor", argv[4],
               {argv[6], dis + "main/main.jpg", dis + "avto/1.jpg", dis + "main/2.jpg",
                dis + "main/zapl.jpg", dis + "main/icons.bmp"});
    const std::int64_t start = NowNs();
    game.WaitFor(game.reward(), menu, start, "the menu");
    floor.WaitFor(floor.reward(), menu, start, "the menu");
    // Play on the menu; a key brings the floor's task screen.
    const TRect play = geometry::Play;
    game.WaitFor(game.numbers(), task,
                 game.Click(play.Left + play.Width() / 2, play.Top + play.Height() / 2),
                 "the task");
    floor.WaitFor(floor.numbers(), task, floor.PressKey(), "the task");
    floor.ReleaseKey();

    for (int round = 0; round < rounds; ++round) {
        const int count = game.TaskCount(task);
        const TRect zone = geometry::AnswerZone(count);
        const int x = zone.Left + zone.Width() / 2, y = zone.Top + zone.Height() / 2;
        Side* order[2] = {&game, &floor};
        if (round % 2 == 1)
            std::swap(order[0], order[1]);
        double click[2] = {}, key[2] = {};
        for (Side* side : order) {
            const Picture& reward = side == &game
                                        ? rewards[static_cast<std::size_t>(round % RewardPictures)]
                                        : rewards[0];
            click[side == &floor] =
                Ms(side->WaitFor(side->reward(), reward, side->Click(x, y), "the reward"));
            PauseUs(SettleUs);
        }
        for (Side* side : order) {
            key[side == &floor] =
                Ms(side->WaitFor(side->numbers(), task, side->PressKey(), "the next task"));
            side->ReleaseKey();
            PauseUs(SettleUs);
        }
        std::printf("round %d count %d click %.3f %.3f key %.3f %.3f\n", round + 1, count, click[0],
                    click[1], key[0], key[1]);
        std::fflush(stdout);
    }
    for (pid_t pid : started) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return 0;
} catch (const xscreen::ScreenError& e) {
    Fail(e.what());
}
