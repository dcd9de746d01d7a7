// Paths and files for the game and the toolkit, with the errors they throw (base/Errors.h) and
// UTF-8 (base/Utf8.h). No window in here.
#pragma once

#include "base/Errors.h"
#include "base/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The separator of folder names on this platform.
#ifdef _WIN32
inline constexpr char PathDelim = '\\';
#else
inline constexpr char PathDelim = '/';
#endif

// The largest file that the loaders accept as a picture.
inline constexpr std::size_t MaxPictureFileSize = 64u << 20;

// Full path of the running executable, links resolved, however long it is. Throws Exception
// naming the reason when the system cannot tell it.
std::string ExecutablePath();

// Opens each of the standard descriptors 0, 1 and 2 that is closed on the null device, so that
// no descriptor opened later (a display connection, a font file) takes its number and receives
// what is written to stderr. Called first thing in main; does nothing on Windows.
void OpenClosedStandardDescriptors();

// The folder part of a path, including its trailing separator ("" when there is none).
std::string ExtractFilePath(const std::string& path);

// The extension of a path's last name, with its dot ("" when there is none).
std::string ExtractFileExt(const std::string& path);

// True when a regular file exists at path (folders do not count).
bool FileExists(const std::string& path);

// True when a folder exists at path (links to one count).
bool FolderExists(const std::string& path);

// The folders, each ending in its separator, where a user and then the machine keep data of
// their own for the program named program, most important first: on Linux program/ in
// $XDG_DATA_HOME (~/.local/share when unset, empty or relative; left out where there is no
// home folder), then in each folder of $XDG_DATA_DIRS (/usr/local/share and /usr/share when
// unset or empty), relative ones left out; on Windows %APPDATA%\program\, then
// %ProgramData%\program\; none in the browser.
std::vector<std::string> DataFolders(const std::string& program);

// The settings files of the program named program, in the order they are read, each over those
// before it: on Linux program/program.conf in each folder of $XDG_CONFIG_DIRS (/etc/xdg when
// that is unset or empty), the last first, then in $XDG_CONFIG_HOME (~/.config when unset,
// empty or relative), a relative folder in either left out; on Windows
// %ProgramData%\program\program.conf, then the same in %APPDATA%; none in the browser.
std::vector<std::string> SettingsFiles(const std::string& program);

// The number of entries of a folder whose names match pattern and do not match except ("" for
// none): '*' stands for any run of characters and '?' for one. Every kind of entry counts; a
// missing folder gives 0.
int CountMatchingEntries(const std::string& folder, const std::string& pattern,
                         const std::string& except = {});

// Calls visit with the name of each entry of a folder, every kind of entry, without "." and
// "..", in the order the system lists them, one name at a time; nothing when the folder cannot
// be read.
void ForEachFolderEntry(const std::string& folder,
                        const std::function<void(std::string_view name)>& visit);

// The folder's entry of that name, of any kind (a dangling link too), found in one look-up
// without listing the folder: its name as the folder holds it, compared as the file system
// compares names (exactly on POSIX systems, letter case ignored on Windows); "" when none.
std::string EntryNamed(const std::string& folder, const std::string& name);

// The name of the folder's entry that equals name with letter case ignored, as MatchesPattern
// compares: name itself when an entry has exactly that name, else the first such name in byte
// order; "" when there is none. Every kind of entry counts, as in CountMatchingEntries.
std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name);

// What tells one version of a file from another: its size, when it was last written and when it
// last changed in any way (written, its permissions or times set), in the system's own units, and
// which file it is (device and inode, or volume and file index on Windows), so that a file
// renamed over it is another. A time or an identity the file system does not keep is 0.
struct TFileStamp {
    std::uint64_t size = 0;
    std::int64_t written = 0;
    std::int64_t changed = 0;
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool operator==(const TFileStamp&) const = default;
};

// Whether a copy of a file taken when its stamp was held is still the file whose stamp is now:
// the stamps are the same, and the file system keeps change times (without them a file rewritten
// with its old time of writing put back could not be told, so nothing held is taken for it).
bool SameVersion(const TFileStamp& held, const TFileStamp& now);

// The stamp of the regular file at path; nothing when there is none. Throws EFOpenError when
// its folder does not answer, as the other file functions do.
std::optional<TFileStamp> FileStampOf(const std::string& path);
// The stamps of the files at paths, in their order, as FileStampOf gives each; the files of
// one folder are looked at in one call. Throws EFOpenError when a folder does not answer.
std::vector<std::optional<TFileStamp>> FileStampsOf(const std::vector<std::string>& paths);

// Reads a whole regular file of at most maxSize bytes. Never blocks on a FIFO or device;
// throws EFOpenError with "Cannot open file <path>." when the file cannot be read.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path,
                                        std::size_t maxSize = MaxPictureFileSize);

// True when name matches a pattern of literal characters, '*' and '?', letter case ignored.
bool MatchesPattern(std::string_view name, std::string_view pattern);
