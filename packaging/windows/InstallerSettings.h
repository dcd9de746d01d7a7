// The machine's settings file as the Windows installer writes it from its public properties
// (KIOSK, FULLSCREEN, MUTE, THEME, LIMIT), and how it later tells a file it wrote, unedited,
// from one an administrator wrote or changed. No Windows call in here.
#pragma once

#include <map>
#include <string>
#include <string_view>

// The text of the settings file for the properties given (name to value; a property with an
// empty value counts as not given): a comment naming where it came from, a line for each
// setting, and a last line that seals the rest. Empty when no property is given. When a value
// is none its setting takes, problem says so and the text is empty.
std::string InstallerSettingsText(const std::map<std::string, std::string>& properties,
                                  std::string& problem);

// Whether text is a settings file the installer wrote and nobody has changed since: its last
// line seals exactly what stands before it.
bool WrittenByInstallerUnedited(std::string_view text);
