// Where received files end up. Every call here touches the disk: run it off the UI thread.
#pragma once

#include <QString>

namespace app {

struct StoredFile {
    bool ok = false;
    QString path;  // the final path when ok, else the file as it was left (the temporary file)
    QString error;
};

class ReceivedFileStore {
public:
    // The documents folder + "/telmora/" (ending with "/"), without touching the disk; empty when
    // the system names no documents folder.
    static QString receiveFolderPath();
    // receiveFolderPath(), created with its parents when missing. A failure to create it is logged
    // and the path is returned all the same.
    static QString receiveFolder();

    // The n-th name tried for `name`: "name" for 0, else "<n> name".
    static QString candidateName(const QString& name, int n);

    // Moves a finished temporary file into `folder` (receiveFolder() when empty) under the first
    // free candidate name. An existing entry is never replaced, not even one that appears while
    // the move runs: each candidate is taken atomically or the next one is tried. Across volumes
    // the file is copied into an exclusively created file and the temporary file removed.
    static StoredFile moveToDownloads(const QString& tempFile, const QString& folder = {});
};

}  // namespace app
