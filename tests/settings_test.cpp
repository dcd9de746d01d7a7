// The settings a game starts with: lines of a settings file good and bad, the files read in
// their order with what stands in their place, where the files are looked for, the command line
// over them, and the main menu as the settings start it.
#include "ChildProcess.h"
#include "CommandLine.h"
#include "ScopedEnv.h"
#include "ScreenDriver.h"
#include "Settings.h"
#include "TestFiles.h"
#include "files/SysUtils.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

namespace fs = std::filesystem;
using childprocess::RunInChild;
using testfiles::TempDir;

namespace {

const std::string RepoDis = std::string(COUNT_SOURCE_DIR) + "/Dis/";

// The settings as one line of text, unset ones left out: "theme=pars limit=10 mute=true".
std::string Describe(const TSettings& s) {
    std::ostringstream out;
    if (s.theme)
        out << " theme=" << *s.theme;
    if (s.limit)
        out << " limit=" << *s.limit;
    if (s.mute)
        out << " mute=" << (*s.mute ? "true" : "false");
    if (s.fullscreen)
        out << " fullscreen=" << (*s.fullscreen ? "true" : "false");
    if (s.kiosk)
        out << " kiosk=" << (*s.kiosk ? "true" : "false");
    if (s.language)
        out << " language=" << *s.language;
    if (s.scan)
        out << " scan=" << *s.scan;
    const std::string text = out.str();
    return text.empty() ? text : text.substr(1);
}

struct Read {
    std::string settings;
    std::vector<std::string> messages;
};

Read ReadText(std::string_view text) {
    TSettings settings;
    Read read;
    ReadSettingsText(text, "count.conf", settings,
                     [&](const std::string& m) { read.messages.push_back(m); });
    read.settings = Describe(settings);
    return read;
}

TEST(SettingsText, GoodLinesAreTakenAndEachBadOneIsLeftOutWithOneMessage) {
    const struct {
        std::string text;
        const char* settings;
        std::vector<std::string> messages;
    } cases[] = {
        // Nothing to take.
        {"", "", {}},
        {"# a comment\n\n   \n\t\n", "", {}},
        // Every setting, spaces around "=" or none, the last line without its newline.
        {"theme = pars\nlimit = 10\nmute = true\nfullscreen = false\nkiosk = true",
         "theme=pars limit=10 mute=true fullscreen=false kiosk=true",
         {}},
        {"theme=robo\nlimit=5", "theme=robo limit=5", {}},
        // As Notepad writes it: a byte order mark, CR LF, capitals, a comment after the value.
        {"\xef\xbb\xbf  Theme  =  PARS  # sailing ships\r\nMute = Yes\r\n",
         "theme=pars mute=true",
         {}},
        {"mute = on\nfullscreen = 1", "mute=true fullscreen=true", {}},
        {"mute = off\nfullscreen = 0\n", "mute=false fullscreen=false", {}},
        {"mute = no", "mute=false", {}},
        // A language as its code, from a locale or a tag; the code's folder is asked for later.
        {"language = de", "language=de", {}},
        {"language = pt_BR.UTF-8\nlanguage = zh-Hant", "language=zh", {}},
        {"language = xx", "language=xx", {}},
        {"language = C",
         "",
         {"count.conf:1: language takes a language code, as de or zh, not \"C\"; the line is "
          "left out"}},
        {"language = ../de",
         "",
         {"count.conf:1: language takes a language code, as de or zh, not \"../de\"; the line "
          "is left out"}},
        // Scanning's pace in seconds (in milliseconds here), true for 1.5 s and false for none.
        {"scan = 2\n", "scan=2000", {}},
        {"scan = 1,5", "scan=1500", {}},
        {"scan = 0.5\nscan = 10", "scan=10000", {}},
        {"scan = true", "scan=1500", {}},
        {"Scan = Off", "scan=0", {}},
        {"scan = 0", "scan=0", {}},
        {"scan = 0.4\nscan = 11\nscan = 2 s",
         "",
         {"count.conf:1: scan takes the seconds the focus stays on each button, from 0.5 to 10 "
          "(as 2 or 1.5), or true or false, not \"0.4\"; the line is left out",
          "count.conf:2: scan takes the seconds the focus stays on each button, from 0.5 to 10 "
          "(as 2 or 1.5), or true or false, not \"11\"; the line is left out",
          "count.conf:3: scan takes the seconds the focus stays on each button, from 0.5 to 10 "
          "(as 2 or 1.5), or true or false, not \"2 s\"; the line is left out"}},
        // A later line over an earlier one.
        {"theme = pars\ntheme = avia\n", "theme=avia", {}},
        // Text in another script in a comment is UTF-8 like any other.
        {"# машинки для Маши\ntheme = avto\n", "theme=avto", {}},
        // A key that is no setting: that line alone is left out.
        {"fulscreen = true\nlimit = 10\n",
         "limit=10",
         {"count.conf:1: \"fulscreen\" is no setting; the settings are theme, limit, mute, "
          "fullscreen, kiosk, language and scan; the line is left out"}},
        {"limit = 10\nkiosk = ja\n",
         "limit=10",
         {"count.conf:2: kiosk takes true or false, not \"ja\"; the line is left out"}},
        // Values a key does not take.
        {"limit = 7\nmute = true",
         "mute=true",
         {"count.conf:1: limit takes 5 or 10, not \"7\"; the line is left out"}},
        {"limit = 10 10",
         "",
         {"count.conf:1: limit takes 5 or 10, not \"10 10\"; the line is left out"}},
        {"limit = 5.0",
         "",
         {"count.conf:1: limit takes 5 or 10, not \"5.0\"; the line is left out"}},
        {"limit =", "", {"count.conf:1: limit takes 5 or 10, not \"\"; the line is left out"}},
        {"mute = maybe",
         "",
         {"count.conf:1: mute takes true or false, not \"maybe\"; the line is left out"}},
        {"theme = cars",
         "",
         {"count.conf:1: theme takes avto, avia, flot, vert, tank, pars, robo or mult, not "
          "\"cars\"; the line is left out"}},
        // A theme is a name of the list, never a path to read.
        {"theme = ../../etc",
         "",
         {"count.conf:1: theme takes avto, avia, flot, vert, tank, pars, "
          "robo or mult, not \"../../etc\"; the line is left out"}},
        {"theme = /tmp/avto",
         "",
         {"count.conf:1: theme takes avto, avia, flot, vert, tank, pars, "
          "robo or mult, not \"/tmp/avto\"; the line is left out"}},
        // Lines that are no setting at all.
        {"fullscreen\nmute = true\n",
         "mute=true",
         {"count.conf:1: no \"=\" in \"fullscreen\": a setting is written key = value, as limit = "
          "10; the line is left out"}},
        {"[count]",
         "",
         {"count.conf:1: no \"=\" in \"[count]\": a setting is written key = value, "
          "as limit = 10; the line is left out"}},
        {"= 5",
         "",
         {"count.conf:1: \"\" is no setting; the settings are theme, limit, mute, "
          "fullscreen, kiosk, language and scan; the line is left out"}},
        // Bytes that are not UTF-8: a Latin-1 file, an overlong form, a surrogate, a cut
        // character; the good lines around them still apply.
        {"theme = pars\n# caf\xe9\nlimit = 10\n",
         "theme=pars limit=10",
         {"count.conf:2: not UTF-8 text; the line is left out"}},
        {"mute = true \xc0\xaf", "", {"count.conf:1: not UTF-8 text; the line is left out"}},
        {"# \xed\xa0\x80", "", {"count.conf:1: not UTF-8 text; the line is left out"}},
        {"limit = 10\n# \xd0", "limit=10", {"count.conf:2: not UTF-8 text; the line is left out"}},
        // What a message quotes can neither steer a terminal nor run on: control characters show
        // as '?', and a long key is cut after 40 bytes.
        {"\x1b[31mred = 1",
         "",
         {"count.conf:1: \"?[31mred\" is no setting; the settings are "
          "theme, limit, mute, fullscreen, kiosk, language and scan; the line is left out"}},
        {std::string(3, '\0') + "x = 1",
         "",
         {"count.conf:1: \"???x\" is no setting; the settings are theme, limit, mute, "
          "fullscreen, kiosk, language and scan; the line is left out"}},
        {std::string(100, 'k') + " = 1",
         "",
         {"count.conf:1: \"" + std::string(40, 'k') +
          "...\" is no setting; the settings are "
          "theme, limit, mute, fullscreen, kiosk, language and scan; the line is left out"}},
        // A cut through a two-byte letter leaves none of it.
        {"limit = " + std::string(39, 'x') + "\xd0\xb6",
         "",
         {"count.conf:1: limit takes 5 or 10, not \"" + std::string(39, 'x') +
          "...\"; the line is left out"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        const Read read = ReadText(c.text);
        EXPECT_EQ(read.settings, c.settings);
        EXPECT_EQ(read.messages, c.messages);
    }
}

TEST(SettingsText, AFileOfBadLinesTellsTenOfThemAndCountsTheRest) {
    std::string text;
    for (int i = 1; i <= 25; ++i)
        text += "line " + std::to_string(i) + "\n";
    text += "limit = 10\n";
    const Read read = ReadText(text);
    EXPECT_EQ(read.settings, "limit=10");
    ASSERT_EQ(read.messages.size(), 11u);
    EXPECT_EQ(read.messages[0].rfind("count.conf:1: ", 0), 0u) << read.messages[0];
    EXPECT_EQ(read.messages[9].rfind("count.conf:10: ", 0), 0u) << read.messages[9];
    EXPECT_EQ(read.messages[10], "count.conf: 15 more lines are left out");
}

TEST(SettingsText, TheExampleFileSetsNothingAndEverySettingOnceItsLinesAreTakenIn) {
    const std::vector<std::uint8_t> bytes =
        testfiles::ReadFile(std::string(COUNT_SOURCE_DIR) + "/packaging/count.conf");
    const std::string example(bytes.begin(), bytes.end());
    ASSERT_FALSE(example.empty());
    Read read = ReadText(example);
    EXPECT_EQ(read.settings, "");
    EXPECT_TRUE(read.messages.empty()) << read.messages.front();
    // Each setting stands in it as "#key = value", its value the one the game has unset; the
    // language, which is the desktop's unset, shows an example.
    const auto isSetting = [](const std::string& line) {
        const std::size_t key = line.find_first_not_of("abcdefghijklmnopqrstuvwxyz", 1);
        return line.size() > 1 && line[0] == '#' && key > 1 && key != std::string::npos &&
               line.compare(key, 3, " = ") == 0;
    };
    std::string taken;
    std::istringstream lines(example);
    for (std::string line; std::getline(lines, line);)
        taken += (isSetting(line) ? line.substr(1) : line) + "\n";
    read = ReadText(taken);
    EXPECT_EQ(read.settings,
              "theme=avto limit=5 mute=false fullscreen=false kiosk=false language=de scan=0");
    EXPECT_TRUE(read.messages.empty()) << read.messages.front();
}

// ---- Files ---------------------------------------------------------------------------------

struct FilesRead {
    std::string settings;
    std::vector<std::string> messages;
};

FilesRead ReadFiles(const std::vector<std::string>& paths) {
    TSettings settings;
    FilesRead read;
    ReadSettingsFiles(paths, settings, [&](const std::string& m) { read.messages.push_back(m); });
    read.settings = Describe(settings);
    return read;
}

void Write(const fs::path& path, const std::string& text) {
    testfiles::WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

TEST(SettingsFiles, EachFileIsReadOverTheOnesBeforeItAndWhatIsNoFileIsPassedOver) {
    TempDir dir;
    const std::string machine = dir.str() + "etc/count.conf";
    const std::string user = dir.str() + "home/count.conf";
    Write(machine, "theme = pars\nlimit = 10\nmute = true\n");
    Write(user, "limit = 5\nfullscreen = true\n");
    const std::string missing = dir.str() + "nowhere/count.conf";

    // The user's over the machine's; a file that is not there is no matter.
    FilesRead read = ReadFiles({missing, machine, user});
    EXPECT_EQ(read.settings, "theme=pars limit=5 mute=true fullscreen=true");
    EXPECT_TRUE(read.messages.empty()) << read.messages.front();

    // A folder in the user's file's place: one message, and the machine's file applies.
    const std::string folder = dir.str() + "folder/count.conf";
    fs::create_directories(folder);
    read = ReadFiles({machine, folder});
    EXPECT_EQ(read.settings, "theme=pars limit=10 mute=true");
    EXPECT_EQ(read.messages, std::vector<std::string>{
                                 folder + " is a folder, not a settings file; it is passed over"});

    // A file of megabytes is no settings file: none of it is taken, even a good line at its end.
    const std::string large = dir.str() + "large/count.conf";
    Write(large, std::string(3 << 20, '#') + "\nlimit = 5\n");
    read = ReadFiles({machine, large});
    EXPECT_EQ(read.settings, "theme=pars limit=10 mute=true");
    EXPECT_EQ(read.messages,
              std::vector<std::string>{large + " is larger than 64 KiB, too large for a settings "
                                               "file; none of it is taken"});
    // 64 KiB itself is read whole.
    const std::string full = dir.str() + "full/count.conf";
    const std::string last = "limit = 5\n";
    Write(full, std::string(64 * 1024 - last.size() - 1, '#') + "\n" + last);
    ASSERT_EQ(fs::file_size(full), 64u * 1024);
    read = ReadFiles({machine, full});
    EXPECT_EQ(read.settings, "theme=pars limit=5 mute=true");
    EXPECT_TRUE(read.messages.empty()) << read.messages.front();

    // A FIFO is passed over at once, never waited on; so is a link to nothing.
    const std::string fifo = dir.str() + "fifo/count.conf";
    fs::create_directories(dir.path() / "fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string dangling = dir.str() + "dangling/count.conf";
    fs::create_directories(dir.path() / "dangling");
    fs::create_symlink(dir.path() / "nothing", dangling);
    read = ReadFiles({fifo, dangling, machine});
    EXPECT_EQ(read.settings, "theme=pars limit=10 mute=true");
    EXPECT_EQ(read.messages,
              (std::vector<std::string>{fifo + " is not a plain file; it is passed over",
                                        dangling + " is not a plain file; it is passed over"}));

    // A bad line names the file it is in.
    const std::string typo = dir.str() + "typo/count.conf";
    Write(typo, "\nfulscreen = true\n");
    read = ReadFiles({typo});
    ASSERT_EQ(read.messages.size(), 1u);
    EXPECT_EQ(read.messages[0].rfind(typo + ":2: \"fulscreen\" is no setting", 0), 0u)
        << read.messages[0];
}

// Read by a user without privileges, in a child process that drops them when run as root: root
// reads any file. The child reports back whether it ran, the settings taken, then the messages.
TEST(SettingsFiles, AFileThatCannotBeReadIsOneMessage) {
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    const std::string locked = dir.str() + "count.conf";
    Write(locked, "limit = 10\n");
    fs::permissions(locked, fs::perms::none);

    std::string text;
    ASSERT_NO_FATAL_FAILURE(RunInChild(
        [&] {
            if (!childprocess::DropRoot())
                return std::string("skip: root cannot become nobody here\n");
            if (FILE* f = std::fopen(locked.c_str(), "rb")) {
                std::fclose(f);
                return std::string("skip: this user reads files without permission\n");
            }
            const FilesRead read = ReadFiles({locked});
            std::string report = "ran\n" + read.settings + "\n";
            for (const std::string& m : read.messages)
                report += m + "\n";
            return report;
        },
        text));

    std::istringstream lines(text);
    std::string kind, settings;
    std::getline(lines, kind);
    if (kind.starts_with("skip: "))
        GTEST_SKIP() << kind.substr(6);
    ASSERT_EQ(kind, "ran");
    std::getline(lines, settings);
    std::vector<std::string> messages;
    for (std::string m; std::getline(lines, m);)
        messages.push_back(m);
    EXPECT_EQ(settings, "");
    EXPECT_EQ(messages, std::vector<std::string>{"Cannot open file " + locked +
                                                 ". Its settings are not taken."});
}

TEST(SettingsFiles, AreLookedForInTheXdgFoldersTheMachinesFirst) {
    const struct {
        const char* configDirs;
        const char* configHome;
        const char* home;
        std::vector<std::string> files;
    } cases[] = {
        {nullptr,
         nullptr,
         "/home/anna",
         {"/etc/xdg/count/count.conf", "/home/anna/.config/count/count.conf"}},
        {"",
         "",
         "/home/anna",
         {"/etc/xdg/count/count.conf", "/home/anna/.config/count/count.conf"}},
        // The first folder of the list is the most important: it is read last of them.
        {"/school:/etc/xdg",
         "/cfg",
         "/home/anna",
         {"/etc/xdg/count/count.conf", "/school/count/count.conf", "/cfg/count/count.conf"}},
        // Relative folders are left out, and a folder named twice is read once.
        {"etc:/etc/xdg/:/etc/xdg",
         "config",
         "/home/anna",
         {"/etc/xdg/count/count.conf", "/home/anna/.config/count/count.conf"}},
        {"relative", nullptr, "/home/anna", {"/home/anna/.config/count/count.conf"}},
        // Without a home folder only the machine's.
        {nullptr, nullptr, nullptr, {"/etc/xdg/count/count.conf"}},
        {nullptr, "/cfg", nullptr, {"/etc/xdg/count/count.conf", "/cfg/count/count.conf"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("XDG_CONFIG_DIRS=") + (c.configDirs ? c.configDirs : "(unset)") +
                     " XDG_CONFIG_HOME=" + (c.configHome ? c.configHome : "(unset)") +
                     " HOME=" + (c.home ? c.home : "(unset)"));
        ScopedEnv dirs("XDG_CONFIG_DIRS", c.configDirs);
        ScopedEnv configHome("XDG_CONFIG_HOME", c.configHome);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(SettingsFiles("count"), c.files);
    }
}

// ---- The command line ----------------------------------------------------------------------

TEST(SettingsCommandLine, TakesAnOptionForEachSettingAndRefusesEverythingElse) {
    using TAsk = TCommandLine::TAsk;
    const struct {
        std::vector<const char*> arguments;
        TAsk ask;
        const char* settings; // or the mistake
    } cases[] = {
        {{}, TAsk::Play, ""},
        {{"--fullscreen"}, TAsk::Play, "fullscreen=true"},
        {{"--mute"}, TAsk::Play, "mute=true"},
        {{"--mute=no"}, TAsk::Play, "mute=false"},
        {{"--fullscreen=false", "--mute"}, TAsk::Play, "mute=true fullscreen=false"},
        {{"--theme=pars", "--limit=10"}, TAsk::Play, "theme=pars limit=10"},
        {{"--theme", "mult", "--limit", "5"}, TAsk::Play, "theme=mult limit=5"},
        {{"--kiosk"}, TAsk::Play, "kiosk=true"},
        {{"--limit=5", "--limit=10"}, TAsk::Play, "limit=10"},
        // --help and --version anywhere answer, the first of them winning.
        {{"--help"}, TAsk::Help, ""},
        {{"-h"}, TAsk::Help, ""},
        {{"--version"}, TAsk::Version, ""},
        {{"-v"}, TAsk::Version, ""},
        {{"--fulscreen", "--help"}, TAsk::Help, ""},
        {{"--version", "--help"}, TAsk::Version, ""},
        // Everything else is a mistake, said in a line.
        {{"--fulscreen"}, TAsk::Mistake, "unknown option \"--fulscreen\""},
        {{"--Mute"}, TAsk::Mistake, "unknown option \"--Mute\""},
        {{"--mute", "--helpme"}, TAsk::Mistake, "unknown option \"--helpme\""},
        {{"--help=me"}, TAsk::Mistake, "unknown option \"--help\""},
        {{"-m"}, TAsk::Mistake, "unknown option \"-m\""},
        {{"-hv"}, TAsk::Mistake, "unknown option \"-hv\""},
        {{"-V"}, TAsk::Mistake, "unknown option \"-V\""},
        {{"--"}, TAsk::Mistake, "unknown option \"--\""},
        {{"photo.jpg"}, TAsk::Mistake, "\"photo.jpg\": count takes options only"},
        {{"help"}, TAsk::Mistake, "\"help\": count takes options only"},
        {{"--limit=7"}, TAsk::Mistake, "--limit takes 5 or 10, not \"7\""},
        {{"--limit"}, TAsk::Mistake, "--limit needs a value, as --limit=5|10"},
        {{"--mute=maybe"}, TAsk::Mistake, "--mute takes true or false, not \"maybe\""},
        {{"--mute", "false"}, TAsk::Mistake, "\"false\": count takes options only"},
        // --scan alone is 1.5 s; a pace of its own comes after "=".
        {{"--scan"}, TAsk::Play, "scan=1500"},
        {{"--scan", "--mute"}, TAsk::Play, "mute=true scan=1500"},
        {{"--scan=2"}, TAsk::Play, "scan=2000"},
        {{"--scan=false"}, TAsk::Play, "scan=0"},
        {{"--scan", "2"}, TAsk::Mistake, "\"2\": count takes options only"},
        {{"--scan=0.2"},
         TAsk::Mistake,
         "--scan takes the seconds the focus stays on each button, from 0.5 to 10 (as 2 or 1.5), "
         "or true or false, not \"0.2\""},
        {{"--theme=../../etc"},
         TAsk::Mistake,
         "--theme takes avto, avia, flot, vert, tank, pars, robo or mult, not \"../../etc\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        std::vector<const char*> argv{"count"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const TCommandLine line = ReadCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(line.ask, c.ask);
        if (c.ask == TAsk::Mistake)
            EXPECT_EQ(line.mistake, c.settings);
        else
            EXPECT_EQ(Describe(line.settings), c.settings);
    }
}

TEST(SettingsCommandLine, WinsOverTheFilesSettingBySetting) {
    TSettings files;
    ReadSettingsText("theme = pars\nlimit = 10\nmute = true\n", "count.conf", files,
                     [](const std::string& m) { ADD_FAILURE() << m; });
    const char* argv[] = {"count", "--limit=5", "--mute=false", "--fullscreen"};
    PutOver(ReadCommandLine(4, argv).settings, files);
    EXPECT_EQ(Describe(files), "theme=pars limit=5 mute=false fullscreen=true");
}

TEST(SettingsCommandLine, TheUsageNamesEveryOptionAndTheFilesWithinEightyColumns) {
    const std::string usage = UsageText();
    for (const char* named :
         {"--theme=NAME", "--limit=5|10", "--mute", "--fullscreen", "--kiosk", "--scan[=SECONDS]",
          "--help", "--version", "holding the menu's Exit (the cross) for 3 seconds",
          "Tab move the focus", "Space or Enter", "/etc/xdg/count/count.conf",
          "~/.config/count/count.conf", "XDG_CONFIG_DIRS", "XDG_CONFIG_HOME", "avto (cars)",
          "mult (cartoon", "F11"})
        EXPECT_NE(usage.find(named), std::string::npos) << named << " in\n" << usage;
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << line;
    EXPECT_EQ(usage.back(), '\n');
}

// ---- The main menu at start ----------------------------------------------------------------

// The main menu started with settings; they are put back as no settings when it goes.
class MenuWithSettings : public ScreenDriver {
public:
    explicit MenuWithSettings(const TSettings& settings)
        : ScreenDriver((startSettings = settings, RepoDis)) {}
    ~MenuWithSettings() { startSettings = {}; }
    MenuWithSettings(const MenuWithSettings&) = delete;
    MenuWithSettings& operator=(const MenuWithSettings&) = delete;
};

TEST(SettingsAtStart, ChooseTheThemeAndTheLimitAsTheirClicksWouldAndNoneLeavesTheMenuAsEver) {
    const struct {
        std::optional<std::string> theme;
        std::optional<int> limit;
        const char* expectedTheme;
        int markerLeft;
        int expectedLimit;
        // The files drawn on the 5 and 10 buttons 100 ms after start, or nullptr where the
        // button's own picture stays.
        const char* fiveLook;
        const char* tenLook;
    } cases[] = {
        {std::nullopt, std::nullopt, "avto", 56, 5, nullptr, nullptr},
        {"pars", 10, "pars", 496, 10, "main/dn5.bmp", "main/up10.bmp"},
        {"mult", 5, "mult", 672, 5, "main/up5.bmp", "main/dn10.bmp"},
        {"robo", std::nullopt, "robo", 584, 5, nullptr, nullptr},
        {std::nullopt, 10, "avto", 56, 10, "main/dn5.bmp", "main/up10.bmp"},
    };
    const auto builtIn = [](const std::string& name) {
        return LoadPicture(std::string(COUNT_SOURCE_DIR) + "/screens/res/mainUnit/" + name);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expectedTheme + std::string(" ") + std::to_string(c.expectedLimit));
        TSettings settings;
        settings.theme = c.theme;
        settings.limit = c.limit;
        MenuWithSettings menu(settings);
        EXPECT_EQ(game.theme, c.expectedTheme);
        EXPECT_EQ(game.piccount, 12);
        EXPECT_EQ(game.limit, c.expectedLimit);
        EXPECT_EQ(Form1->Imgfonar->Left(), c.markerLeft);
        EXPECT_EQ(Form1->Imgfonar->Top(), 48);
        TCanvas& canvas = *Form1->Canvas();
        EXPECT_EQ(canvas.Pixel(c.markerLeft + 4, 50), RGB(0, 255, 0)) << "the marker shows";
        // The answer zones fit the limit from the first frame; with no limit set all ten are
        // there, as before any range is clicked.
        for (int i = 6; i <= 10; ++i)
            EXPECT_EQ(Form2->Img[static_cast<std::size_t>(i - 1)]->Visible(),
                      !c.limit || *c.limit == 10)
                << "zone " << i;
        // 100 ms on, a limit set shows on its buttons; without one they keep their own look.
        menu.app.WaitMessage(1000);
        menu.app.ProcessMessages();
        EXPECT_EQ(Mismatches(canvas, geometry::FiveButton,
                             c.fiveLook ? LoadPicture(RepoDis + c.fiveLook) : builtIn("Img5.bmp"),
                             Corner(geometry::FiveButton)),
                  0);
        EXPECT_EQ(Mismatches(canvas, geometry::TenButton,
                             c.tenLook ? LoadPicture(RepoDis + c.tenLook) : builtIn("Img10.bmp"),
                             Corner(geometry::TenButton)),
                  0);
        EXPECT_TRUE(menu.errors.empty()) << menu.errors.front();
    }
}

} // namespace
