// The resources built into telmora_remote.exe: version information, manifest, icon, subsystem.
#include <windows.h>

#include <string>
#include <vector>

#include "check.h"
#include "program_support.h"

namespace {

std::string narrow(const std::wstring& wide) {
    std::string out;
    for (const wchar_t c : wide) {
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

CHECK_CASE("version resource: numbers, texts and language") {
    const std::wstring exe = programs::besideThisProgram(L"telmora_remote.exe");
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    CHECK_TRUE(size > 0, "the program has version information");
    // A size of 0 means the query failed, and the calls below would then work on an empty buffer.
    if (size == 0) {
        return;
    }
    std::vector<BYTE> data(size);
    GetFileVersionInfoW(exe.c_str(), 0, size, data.data());

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The query copies nothing: it sets the pointer to a place inside data, so data must outlive
    // fixed, translation and the string values read further down.
    VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length);
    CHECK_TRUE(fixed != nullptr, "fixed part present");
    if (fixed != nullptr) {
        const auto version = [](DWORD ms, DWORD ls) {
            return std::to_string(HIWORD(ms)) + "." + std::to_string(LOWORD(ms)) + "." +
                   std::to_string(HIWORD(ls)) + "." + std::to_string(LOWORD(ls));
        };
        CHECK_EQ(version(fixed->dwFileVersionMS, fixed->dwFileVersionLS), std::string("2.0.1.201"),
                 "file version numbers");
        CHECK_EQ(version(fixed->dwProductVersionMS, fixed->dwProductVersionLS),
                 std::string("2.0.1.201"), "product version numbers");
    }

    WORD* translation = nullptr;
    VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                   reinterpret_cast<void**>(&translation), &length);
    // For this block the length counts bytes, and one pair of language and code page takes two
    // WORDs, which is 4 bytes.
    CHECK_TRUE(translation != nullptr && length >= 4, "translation present");
    if (translation != nullptr && length >= 4) {
        CHECK_EQ(translation[0], WORD{0x0409}, "language English (United States)");
        CHECK_EQ(translation[1], WORD{1252}, "code page 1252");
    }

    struct Row {
        const wchar_t* key;
        const wchar_t* value;
    } const rows[] = {
        {L"FileVersion", L"2.0.1+201"},
        {L"ProductVersion", L"2.0.1+201"},
        {L"CompanyName", L"com.telmora.dorvel"},
        {L"ProductName", L"telmora_remote"},
        {L"InternalName", L"telmora_remote"},
        {L"FileDescription", L"telmora_remote"},
        {L"OriginalFilename", L"telmora_remote.exe"},
    };
    for (const Row& row : rows) {
        // Set back to null for each row, so a missing text shows up as "(absent)" and not as the
        // value of the row before.
        wchar_t* value = nullptr;
        // The block name is the translation pair checked above, written in hex: 0409 is the
        // language and 04e4 is 1252. If the resource changes its language or code page, this path
        // must change with it.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + row.key;
        VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&value), &length);
        CHECK_EQ(narrow(value ? std::wstring(value) : L"(absent)"), narrow(row.value),
                 narrow(row.key));
    }
}

CHECK_CASE("manifest: as invoker, per-monitor DPI aware v2, the four supported systems") {
    const std::wstring exe = programs::besideThisProgram(L"telmora_remote.exe");
    // Opened as data, the program's entry point does not run and its imports are not resolved;
    // only its resources can be read.
    const HMODULE module = LoadLibraryExW(
        exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    CHECK_TRUE(module != nullptr, "the program opens as a resource file");
    if (module == nullptr) {
        return;
    }
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    CHECK_TRUE(found != nullptr, "manifest resource 1");
    std::string manifest;
    // Without the resource the text stays empty, so each expected entry below fails with its own
    // message and no null pointer is read.
    if (found != nullptr) {
        const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
        // Resource bytes carry no terminating zero, so the length has to come from SizeofResource.
        manifest.assign(bytes, SizeofResource(module, found));
    }
    const char* expected[] = {
        "level=\"asInvoker\"",
        "uiAccess=\"false\"",
        ">PerMonitorV2<",
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // Windows 8.1
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // Windows 8
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
    };
    for (const char* text : expected) {
        CHECK_TRUE(manifest.find(text) != std::string::npos, std::string("manifest holds ") + text);
    }

    // The icon: group 101 with one 256 x 256 image of 32 bits per pixel.
    const HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14));
    CHECK_TRUE(group != nullptr, "icon group 101");
    if (group != nullptr) {
        const BYTE* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
        // The group starts with three WORDs (reserved, type, count), which puts the count at byte
        // 4 and the first entry at byte 6.
        const WORD count = *reinterpret_cast<const WORD*>(bytes + 4);
        CHECK_EQ(count, WORD{1}, "one image");
        const BYTE* entry = bytes + 6;  // width, height (0 = 256), colours, reserved, planes, bits
        CHECK_EQ(static_cast<int>(entry[0]), 0, "256 wide");
        CHECK_EQ(static_cast<int>(entry[1]), 0, "256 high");
        // Four single bytes and the planes WORD come before the bit depth, hence offset 6 within
        // the entry.
        CHECK_EQ(*reinterpret_cast<const WORD*>(entry + 6), WORD{32}, "32 bits per pixel");
    }
    // Must stay last: the resource pointers above lead into this mapping and are invalid once it
    // is released.
    FreeLibrary(module);
}

CHECK_CASE("the program is a GUI-subsystem program") {
    const std::string bytes =
        programs::readWholeFile(programs::besideThisProgram(L"telmora_remote.exe"));
    CHECK_TRUE(bytes.size() > 0x200, "the program file was read");
    // Stops an empty or very short file from being read as headers below.
    if (bytes.size() <= 0x200) {
        return;
    }
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
    // e_lfanew is an offset into the file. It can be added to the buffer directly because the
    // buffer holds the raw file and not an image laid out by the loader.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(bytes.data() + dos->e_lfanew);
    CHECK_EQ(nt->OptionalHeader.Subsystem, WORD{IMAGE_SUBSYSTEM_WINDOWS_GUI}, "subsystem");
}

}  // namespace
