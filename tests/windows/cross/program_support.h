// Finding files beside the test program and starting telmora_remote.exe as a process.
#pragma once

#include <windows.h>

#include <string>

namespace programs {

// A file in the folder of this test program.
std::wstring besideThisProgram(const wchar_t* name);

// The whole file's bytes; empty when it cannot be read.
std::string readWholeFile(const std::wstring& path);

}  // namespace programs
