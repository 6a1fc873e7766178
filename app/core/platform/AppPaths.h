// Where the app keeps its files on this machine.
#pragma once

#include <QString>

namespace app {

// The per-user application-data folder named after the company and product:
// <XDG data home>/com.telmora.dorvel/telmora_remote.
QString appDataDir();

// The user's documents folder (XDG documents, else ~/Documents).
QString documentsDir();

}  // namespace app
