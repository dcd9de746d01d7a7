// The language the numbers are spoken in, and the rule that chooses it. No window in here: the
// desktop's settings come in as lists of text, the folders as a question asked of the caller.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The game's own language, spoken where nothing else is asked for or has a voice.
inline constexpr const char* GameLanguage = "ru";

// The two-letter language code of a locale or a language tag, in lower case: "pt" for
// "pt_BR.UTF-8", "pt-BR" or "pt", "zh" for "zh_TW" or "zh-Hans-CN", "sr" for "sr@latin"; "" for
// "C", "POSIX", "C.UTF-8" and anything that does not begin with two or three letters.
std::string LanguageCode(std::string_view tag);

// The codes of the desktop's languages, in the order given, each once: every setting is a
// locale, a language tag or a colon-separated list of them (as LANGUAGE holds); settings that
// name no language are left out.
std::vector<std::string> DesktopLanguages(const std::vector<std::string>& settings);

// The language of the spoken numbers: the first of the codes asked for (the command line's,
// then the settings file's; "" where none is asked) and then the desktop's languages that has a
// folder of sounds, else the game's own language.
std::string ChooseSoundLanguage(const std::vector<std::string>& asked,
                                const std::vector<std::string>& desktop,
                                const std::function<bool(const std::string&)>& hasFolder);
