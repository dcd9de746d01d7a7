// The machine's settings file as the Windows installer writes it from its public properties:
// the text for each set of properties, read back by the game as the settings meant, values the
// settings do not take refused, and a file the installer wrote told from one changed since.
#include "InstallerSettings.h"
#include "Settings.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The settings the game takes from text, as "key=value" words, and its messages.
std::string AsTheGameReadsIt(const std::string& text, std::vector<std::string>& messages) {
    TSettings s;
    ReadSettingsText(text, "count.conf", s, [&](const std::string& m) { messages.push_back(m); });
    std::ostringstream out;
    if (s.kiosk)
        out << " kiosk=" << *s.kiosk;
    if (s.fullscreen)
        out << " fullscreen=" << *s.fullscreen;
    if (s.mute)
        out << " mute=" << *s.mute;
    if (s.theme)
        out << " theme=" << *s.theme;
    if (s.limit)
        out << " limit=" << *s.limit;
    const std::string words = out.str();
    return words.empty() ? words : words.substr(1);
}

TEST(InstallerSettings, ThePropertiesGivenBecomeTheSettingsTheGameReads) {
    const struct {
        std::map<std::string, std::string> properties;
        const char* read; // as the game reads the file; "" for no file
    } cases[] = {
        {{}, ""},
        {{{"KIOSK", ""}, {"THEME", ""}}, ""}, // given empty, as not given
        {{{"KIOSK", "1"}, {"MUTE", "1"}}, "kiosk=1 mute=1"},
        {{{"KIOSK", "0"}}, "kiosk=0"},
        {{{"FULLSCREEN", "yes"}, {"MUTE", "False"}}, "fullscreen=1 mute=0"},
        {{{"THEME", "PARS"}, {"LIMIT", "10"}}, "theme=pars limit=10"},
        {{{"KIOSK", "1"}, {"FULLSCREEN", "1"}, {"MUTE", "1"}, {"THEME", "mult"}, {"LIMIT", "5"}},
         "kiosk=1 fullscreen=1 mute=1 theme=mult limit=5"},
        {{{"ALLUSERS", "1"}, {"INSTALLDIR", "C:\\x"}}, ""}, // not settings
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.properties));
        std::string problem;
        const std::string text = InstallerSettingsText(c.properties, problem);
        EXPECT_EQ(problem, "");
        if (std::string(c.read).empty()) {
            EXPECT_EQ(text, "");
            continue;
        }
        std::vector<std::string> messages;
        EXPECT_EQ(AsTheGameReadsIt(text, messages), c.read);
        EXPECT_TRUE(messages.empty()) << messages.front();
        // In Windows' line ends, saying where it came from, sealed.
        EXPECT_NE(text.find("\r\n"), std::string::npos);
        EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
        EXPECT_NE(text.find("written by its installer"), std::string::npos);
        EXPECT_TRUE(WrittenByInstallerUnedited(text));
    }
}

TEST(InstallerSettings, AValueTheSettingsDoNotTakeIsRefused) {
    const struct {
        std::map<std::string, std::string> properties;
        const char* problem;
    } cases[] = {
        {{{"KIOSK", "2"}}, "KIOSK=2: KIOSK takes 1 or 0"},
        {{{"MUTE", "silent"}}, "MUTE=silent: MUTE takes 1 or 0"},
        {{{"THEME", "cars"}},
         "THEME=cars: THEME takes avto, avia, flot, vert, tank, pars, robo "
         "or mult"},
        {{{"THEME", "..\\..\\Windows"}},
         "THEME=..\\..\\Windows: THEME takes avto, avia, flot, "
         "vert, tank, pars, robo or mult"},
        {{{"KIOSK", "1"}, {"LIMIT", "7"}}, "LIMIT=7: LIMIT takes 5 or 10"},
        {{{"LIMIT", "10\r\nkiosk = false"}}, "LIMIT=10\r\nkiosk = false: LIMIT takes 5 or 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.properties));
        std::string problem;
        EXPECT_EQ(InstallerSettingsText(c.properties, problem), "");
        EXPECT_EQ(problem, c.problem);
    }
}

TEST(InstallerSettings, AFileChangedSinceTheInstallerWroteItIsToldApart) {
    std::string problem;
    const std::string written = InstallerSettingsText({{"KIOSK", "1"}, {"MUTE", "1"}}, problem);
    ASSERT_TRUE(WrittenByInstallerUnedited(written));
    const std::size_t kiosk = written.find("kiosk = true");
    ASSERT_NE(kiosk, std::string::npos);
    std::string changedValue = written;
    changedValue.replace(kiosk, 12, "kiosk = fals");
    std::string unixEnds;
    for (const char c : written)
        if (c != '\r')
            unixEnds += c;
    const std::string cases[] = {
        written + "limit = 10\r\n",                  // a line added after the seal
        "limit = 10\r\n" + written,                  // or before everything
        changedValue,                                // a value changed
        unixEnds,                                    // saved again with other line ends
        written.substr(0, written.size() - 2),       // its last line end taken away
        written.substr(0, written.rfind("# count")), // the seal taken away
        "kiosk = true\r\n",                          // an administrator's own file
        "",
    };
    for (const std::string& text : cases)
        EXPECT_FALSE(WrittenByInstallerUnedited(text)) << testing::PrintToString(text);
}

} // namespace
