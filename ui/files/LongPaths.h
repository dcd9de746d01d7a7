// Windows paths longer than the plain file functions of Windows take, and the form of them
// that those functions read at any length.
#pragma once

#include <cstddef>
#include <string>

// The length in UTF-16 units from which a path is handed to Windows in its extended-length
// form: MAX_PATH (260) less the 12 that a folder's path must leave for a name below it.
inline constexpr std::size_t PlainPathLimit = 248;

// The extended-length form ("\\?\C:\..." or "\\?\UNC\server\share\...") of a full Windows
// path. That form is taken literally, so slashes become backslashes, empty and "." parts go
// and ".." parts take away the part before them. A path already in that form or a device path,
// and one that does not start at a drive or a share, come back as they were.
std::wstring ExtendedLengthPath(const std::wstring& fullPath);
