// Resource identifiers of telmora_remote.exe.
#pragma once

#define IDI_APP_ICON 101
