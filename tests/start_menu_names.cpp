// A Windows program that prints what the shell shows for a Start-menu shortcut whose name and
// description are string resources of the program it starts, in the user's display language.
//
// For the Shortcut table's DisplayResourceId and DescriptionResourceId, Windows Installer 4.0
// and later writes the indirect strings "@<file>,-<number>" (as the link's name shown in its
// folder and as its description), and Explorer resolves them with SHLoadIndirectString. The file
// those columns name is the link's own target, so the probe makes the same strings from the
// link's target and resolves them the same way; Wine's installer leaves the columns aside.
//
// Usage: start_menu_names <shortcut.lnk> <name number> <description number>
// Prints, in UTF-8, "language: <the user's display language>", "name: ..." and
// "description: ..."; exits 1 with a message on standard error when one cannot be resolved,
// 2 on wrong arguments.
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cwchar>
#include <string>

namespace {

// A COM interface pointer released when it goes.
template <typename Interface> class Held {
public:
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        if (pointer)
            pointer->Release();
    }
    Interface** Out() { return &pointer; }
    Interface* operator->() const { return pointer; }

private:
    Interface* pointer = nullptr;
};

// COM for this thread while it lives.
class ComScope {
public:
    ComScope() : ready(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope() {
        if (ready)
            CoUninitialize();
    }
    bool ready;
};

void Write(HANDLE to, const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr,
                                   0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    DWORD written = 0;
    WriteFile(to, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

int Fail(const std::wstring& why) {
    Write(GetStdHandle(STD_ERROR_HANDLE), L"start_menu_names: " + why + L"\n");
    return 1;
}

// A string resource's number as the command line gives it: 1 to 65535.
bool ReadNumber(const wchar_t* text, long& number) {
    wchar_t* end = nullptr;
    number = std::wcstol(text, &end, 10);
    return *text != L'\0' && *end == L'\0' && number >= 1 && number <= 65535;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    long name_number = 0, description_number = 0;
    if (argc != 4 || !ReadNumber(argv[2], name_number) ||
        !ReadNumber(argv[3], description_number)) {
        Write(GetStdHandle(STD_ERROR_HANDLE),
              L"Usage: start_menu_names <shortcut.lnk> <name number> <description number>\n");
        return 2;
    }

    ComScope com;
    if (!com.ready)
        return Fail(L"COM did not start");
    Held<IShellLinkW> link;
    Held<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(link.Out()))) ||
        FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Out()))))
        return Fail(L"no shell link object");
    if (FAILED(file->Load(argv[1], STGM_READ)))
        return Fail(std::wstring(L"cannot read the shortcut ") + argv[1]);
    std::wstring target(32768, L'\0');
    if (link->GetPath(target.data(), static_cast<int>(target.size()), nullptr, SLGP_RAWPATH) !=
            S_OK ||
        target[0] == L'\0')
        return Fail(std::wstring(L"the shortcut ") + argv[1] + L" has no target");
    target.resize(std::wcslen(target.c_str()));

    // What the shell shows for "@<target>,-<number>".
    auto shown = [&](long number, std::wstring& text) {
        std::wstring indirect = L"@" + target + L",-" + std::to_wstring(number);
        wchar_t buffer[1024] = {};
        HRESULT result = SHLoadIndirectString(indirect.c_str(), buffer, 1024, nullptr);
        if (FAILED(result) || buffer[0] == L'\0') {
            wchar_t code[16];
            std::swprintf(code, 16, L"0x%08lx", static_cast<unsigned long>(result));
            text = indirect + L" resolves to nothing (" + code + L")";
            return false;
        }
        text = buffer;
        return true;
    };
    std::wstring name, description;
    if (!shown(name_number, name))
        return Fail(name);
    if (!shown(description_number, description))
        return Fail(description);

    wchar_t language[LOCALE_NAME_MAX_LENGTH] = L"?";
    LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), language,
                     LOCALE_NAME_MAX_LENGTH, 0);
    Write(GetStdHandle(STD_OUTPUT_HANDLE), std::wstring(L"language: ") + language + L"\nname: " +
                                               name + L"\ndescription: " + description + L"\n");
    return 0;
}
