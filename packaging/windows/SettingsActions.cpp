// The Windows installer's own actions on the machine's settings file, in a DLL that Windows
// Installer runs and that is never installed (count.wxs names its entry points):
//   CheckSettings   (at once, while installing) reads the public properties KIOSK, FULLSCREEN,
//                   MUTE, THEME and LIMIT, refuses a value their settings do not take, and hands
//                   the file's text and place to WriteSettings: the properties' text, or without
//                   any, the text of the file there when the installer wrote it unedited;
//   WriteSettings   (deferred) writes %ProgramData%\count\count.conf, unless no property was
//                   given or the file there is not one the installer wrote and nobody changed;
//   RemoveSettings  (deferred, on removal) deletes the file when it is still as the installer
//                   wrote it, and its folder when that is then empty.
#include "InstallerSettings.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace {

std::wstring Wide(const std::string& text) {
    if (text.empty())
        return {};
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::string Narrow(const std::wstring& text) {
    if (text.empty())
        return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                        nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n,
                          nullptr, nullptr);
    return narrow;
}

// A property of the install, or the data Windows Installer hands a deferred action
// ("CustomActionData").
std::wstring Property(MSIHANDLE install, const wchar_t* name) {
    DWORD size = 0;
    wchar_t none[1] = L"";
    if (::MsiGetPropertyW(install, name, none, &size) != ERROR_MORE_DATA)
        return {};
    std::wstring value(size + 1, L'\0');
    size = static_cast<DWORD>(value.size());
    if (::MsiGetPropertyW(install, name, value.data(), &size) != ERROR_SUCCESS)
        return {};
    value.resize(size);
    return value;
}

// Writes a line to the install's log (msiexec /l*v), or shows it as the install's error.
void Tell(MSIHANDLE install, const std::wstring& text, bool error) {
    const MSIHANDLE record = ::MsiCreateRecord(1);
    ::MsiRecordSetStringW(record, 0, text.c_str());
    const int kind = error ? static_cast<int>(INSTALLMESSAGE_ERROR) | MB_OK
                           : static_cast<int>(INSTALLMESSAGE_INFO);
    ::MsiProcessMessage(install, static_cast<INSTALLMESSAGE>(kind), record);
    ::MsiCloseHandle(record);
}

struct HandleCloser {
    void operator()(HANDLE h) const { ::CloseHandle(h); }
};
using FileHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// The whole of a file of at most 64 KiB; nothing when there is none or it cannot be read.
std::optional<std::string> ReadSmallFile(const std::wstring& path) {
    FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        file.release();
        return std::nullopt;
    }
    std::string text(64 * 1024 + 1, '\0');
    DWORD read = 0;
    if (!::ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr))
        return std::nullopt;
    text.resize(read);
    return text;
}

bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The folder part of a path, without its last separator.
std::wstring FolderOf(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

// Writes text to path through a file beside it, so that the settings file is never found half
// written; false when it cannot.
bool WriteWhole(const std::wstring& path, const std::string& text) {
    const std::wstring folder = FolderOf(path);
    if (!folder.empty() && !Exists(folder) && !::CreateDirectoryW(folder.c_str(), nullptr))
        return false;
    const std::wstring beside = path + L".new";
    {
        FileHandle file(::CreateFileW(beside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.get() == INVALID_HANDLE_VALUE) {
            file.release();
            return false;
        }
        DWORD written = 0;
        if (!::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written,
                         nullptr) ||
            written != text.size()) {
            file.reset();
            ::DeleteFileW(beside.c_str());
            return false;
        }
    }
    if (!::MoveFileExW(beside.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        ::DeleteFileW(beside.c_str());
        return false;
    }
    return true;
}

} // namespace

extern "C" __declspec(dllexport) UINT __stdcall CheckSettings(MSIHANDLE install) {
    std::map<std::string, std::string> properties;
    for (const wchar_t* name : {L"KIOSK", L"FULLSCREEN", L"MUTE", L"THEME", L"LIMIT"})
        properties[Narrow(name)] = Narrow(Property(install, name));
    std::string problem;
    const std::string text = InstallerSettingsText(properties, problem);
    if (!problem.empty()) {
        Tell(install, L"count cannot be set up so: " + Wide(problem) + L".", true);
        return ERROR_INSTALL_FAILURE;
    }
    // What the deferred action is handed: the file's place, a line end, and its text.
    const std::wstring file = Property(install, L"CommonAppDataFolder") + L"count\\count.conf";
    std::string written = text;
    // Given no property, a file the installer wrote is written again as it is: an update removes
    // the older version, whose removal may take the file with it, before this one installs.
    if (written.empty()) {
        const std::optional<std::string> there = ReadSmallFile(file);
        if (there && WrittenByInstallerUnedited(*there))
            written = *there;
    }
    ::MsiSetPropertyW(install, L"WriteSettings", (file + L"\n" + Wide(written)).c_str());
    return ERROR_SUCCESS;
}

extern "C" __declspec(dllexport) UINT __stdcall WriteSettings(MSIHANDLE install) {
    const std::wstring data = Property(install, L"CustomActionData");
    const std::size_t cut = data.find(L'\n');
    if (cut == std::wstring::npos || cut + 1 == data.size())
        return ERROR_SUCCESS; // no property given: whatever is there stays
    const std::wstring path = data.substr(0, cut);
    const std::string text = Narrow(data.substr(cut + 1));
    if (Exists(path)) {
        const std::optional<std::string> there = ReadSmallFile(path);
        if (!there || !WrittenByInstallerUnedited(*there)) {
            Tell(install,
                 L"count: " + path +
                     L" was written or changed by someone else: it is kept as it "
                     L"is, and the properties given are not written.",
                 false);
            return ERROR_SUCCESS;
        }
    }
    if (!WriteWhole(path, text)) {
        Tell(install, L"count's settings cannot be written to " + path + L".", true);
        return ERROR_INSTALL_FAILURE;
    }
    return ERROR_SUCCESS;
}

extern "C" __declspec(dllexport) UINT __stdcall RemoveSettings(MSIHANDLE install) {
    const std::wstring path = Property(install, L"CustomActionData");
    if (path.empty() || !Exists(path))
        return ERROR_SUCCESS;
    const std::optional<std::string> there = ReadSmallFile(path);
    if (!there || !WrittenByInstallerUnedited(*there)) {
        Tell(install, L"count: " + path + L" was changed since it was installed: it is kept.",
             false);
        return ERROR_SUCCESS;
    }
    ::DeleteFileW(path.c_str());
    // Only an empty folder goes.
    ::RemoveDirectoryW(FolderOf(path).c_str());
    return ERROR_SUCCESS;
}
