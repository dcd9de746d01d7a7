// File access on Windows. Paths are UTF-8 everywhere in the program and wide here, since the
// narrow file functions of Windows read a path in the local code page, not in UTF-8. A path
// too long for the plain calls is handed over in its extended-length form, so that the game
// and its pictures may lie below a folder of any depth, as on a deep school share.
#include "files/SysUtils.h"

#include "files/FileCalls.h"
#include "files/LongPaths.h"
#include "files/Utf8_windows.h"

#include <shlobj.h>

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>

namespace {

struct HandleCloser {
    void operator()(HANDLE h) const { ::CloseHandle(h); }
};
using FileHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

struct FindCloser {
    void operator()(HANDLE h) const { ::FindClose(h); }
};
using FindHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, FindCloser>;

[[noreturn]] void CannotOpen(const std::string& path) {
    throw EFOpenError("Cannot open file " + path + ".");
}

} // namespace

std::wstring SystemPath(const std::string& path) {
    const std::wstring wide = Widen(path);
    if (wide.size() < PlainPathLimit)
        return wide;
    // The extended form is taken literally: the path is made full against the working folder
    // first, as the plain calls would.
    const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return wide;
    std::wstring full(size, L'\0');
    const DWORD n = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (n == 0 || n >= size)
        return wide;
    full.resize(n);
    return ExtendedLengthPath(full);
}

std::string ExecutablePath() {
    // Paths may be longer than MAX_PATH; grow until the whole name fits.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            throw Exception("the system gives no path for the program (error " +
                            std::to_string(::GetLastError()) + ")");
        if (n < buffer.size()) {
            buffer.resize(n);
            return Narrow(buffer.c_str());
        }
        buffer.resize(buffer.size() * 2);
    }
}

// A program of the Windows subsystem has no standard descriptors that another file could take.
void OpenClosedStandardDescriptors() {}

namespace {

// A folder Windows knows, as a UTF-8 path with its trailing separator; "" when it has none.
std::string KnownFolder(const KNOWNFOLDERID& id) {
    PWSTR path = nullptr;
    std::string folder;
    if (::SHGetKnownFolderPath(id, 0, nullptr, &path) == S_OK && path && path[0])
        folder = Narrow(path) + "\\";
    ::CoTaskMemFree(path);
    return folder;
}

} // namespace

std::vector<std::string> SettingsFiles(const std::string& program) {
    std::vector<std::string> files;
    for (const KNOWNFOLDERID* id : {&FOLDERID_ProgramData, &FOLDERID_RoamingAppData}) {
        if (const std::string folder = KnownFolder(*id); !folder.empty())
            files.push_back(folder + program + "\\" + program + ".conf");
    }
    return files;
}

std::vector<std::string> DataFolders(const std::string& program) {
    std::vector<std::string> folders;
    for (const KNOWNFOLDERID* id : {&FOLDERID_RoamingAppData, &FOLDERID_ProgramData}) {
        if (const std::string folder = KnownFolder(*id); !folder.empty())
            folders.push_back(folder + program + "\\");
    }
    return folders;
}

namespace {

// The system's calls, each made at once on the calling thread.
class WindowsFileCalls : public TFileCalls {
public:
    bool FileExists(const std::string& path) override {
        const DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }

    std::optional<TFileStamp> Stamp(const std::string& path) override {
        // Opened for its attributes only, sharing everything: no one's use of the file is
        // disturbed, and a folder opens too (to be refused).
        const HANDLE file =
            ::CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return std::nullopt;
        BY_HANDLE_FILE_INFORMATION info{};
        FILE_BASIC_INFO basic{};
        const bool known = ::GetFileInformationByHandle(file, &info) &&
                           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        // FAT and exFAT keep no change time: it stays 0.
        if (known && !::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic))
            basic.ChangeTime.QuadPart = 0;
        ::CloseHandle(file);
        if (!known)
            return std::nullopt;
        return TFileStamp{
            (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow,
            static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                      info.ftLastWriteTime.dwLowDateTime),
            static_cast<std::int64_t>(basic.ChangeTime.QuadPart), info.dwVolumeSerialNumber,
            (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    }

    bool FolderExists(const std::string& path) override {
        const DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }

    void ForEachEntry(const std::string& folder,
                      const std::function<bool(std::string_view name)>& visit) override {
        std::string all = folder;
        if (!all.empty() && all.back() != '\\' && all.back() != '/')
            all += '\\';
        all += '*';
        WIN32_FIND_DATAW entry{};
        FindHandle find(::FindFirstFileW(SystemPath(all).c_str(), &entry));
        if (find.get() == INVALID_HANDLE_VALUE) {
            find.release();
            return;
        }
        do {
            const std::string name = Narrow(entry.cFileName);
            if (name != "." && name != ".." && !visit(name))
                return;
        } while (::FindNextFileW(find.get(), &entry));
    }

    std::string EntryNamed(const std::string& folder, const std::string& name) override {
        if (name.empty() || name == "." || name == ".." ||
            name.find_first_of("\\/*?") != std::string::npos)
            return {};
        std::string path = folder;
        if (!path.empty() && path.back() != '\\' && path.back() != '/')
            path += '\\';
        // A search for a name without wildcards finds that one entry, and gives its name in the
        // letter case the folder holds.
        WIN32_FIND_DATAW entry{};
        FindHandle find(::FindFirstFileW(SystemPath(path + name).c_str(), &entry));
        if (find.get() == INVALID_HANDLE_VALUE) {
            find.release();
            return {};
        }
        return Narrow(entry.cFileName);
    }

    std::size_t ReadFile(const std::string& path,
                         const std::function<std::uint8_t*(std::uint64_t size)>& into) override {
        FileHandle file(::CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.get() == INVALID_HANDLE_VALUE) {
            file.release();
            CannotOpen(path);
        }
        // Only a file on disk is read: pipes, consoles and devices could block or never end.
        BY_HANDLE_FILE_INFORMATION info{};
        if (::GetFileType(file.get()) != FILE_TYPE_DISK ||
            !::GetFileInformationByHandle(file.get(), &info) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            CannotOpen(path);
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart < 0)
            CannotOpen(path);
        const auto total = static_cast<std::uint64_t>(size.QuadPart);
        std::uint8_t* const place = into(total);
        std::uint64_t done = 0;
        while (done < total) {
            const DWORD wanted =
                static_cast<DWORD>(std::min<std::uint64_t>(total - done, 1u << 30));
            DWORD read = 0;
            if (!::ReadFile(file.get(), place + done, wanted, &read, nullptr))
                CannotOpen(path);
            if (read == 0)
                break;
            done += read;
        }
        return static_cast<std::size_t>(done);
    }
};

} // namespace

TFileCalls& SystemFileCalls() {
    static WindowsFileCalls calls;
    return calls;
}
