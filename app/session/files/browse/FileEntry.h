// The records a file pane is made of: one folder entry, one folder's listing, the settings of a
// pane and the place a paste goes to. Entries and listings travel as JSON between the two
// devices, so their readers are strict: every key must be there with its exact kind.
#pragma once

#include <qqmlintegration.h>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "app/core/json/Json.h"
#include "app/core/json/JsonReads.h"

namespace app {

// What entryType says.
inline constexpr int kEntryFolder = 2;
inline constexpr int kEntryDotName = 3;  // the name begins with ".", whatever its kind
inline constexpr int kEntryOther = 4;

struct FileEntry {
    Q_GADGET
    QML_VALUE_TYPE(fileEntry)
    Q_PROPERTY(int entryType MEMBER entryType)
    Q_PROPERTY(qint64 modifiedTime MEMBER modifiedTime)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString path MEMBER path)
    Q_PROPERTY(qint64 size MEMBER size)

public:
    int entryType = kEntryOther;
    qint64 modifiedTime = 0;  // whole seconds since the epoch
    QString name;
    QString path;
    qint64 size = 0;  // bytes

    // Folders and dot-names are shown and sorted as folders.
    bool isFolderLike() const { return entryType <= kEntryDotName; }

    static JsonRead<FileEntry> fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const FileEntry&, const FileEntry&) = default;
};

struct DirectoryListing {
    Q_GADGET
    QML_VALUE_TYPE(directoryListing)
    Q_PROPERTY(QString path MEMBER path)
    Q_PROPERTY(QVariantList entries READ entryValues)
    Q_PROPERTY(int count READ count)

public:
    QString path;  // the folder as its device names it
    QList<FileEntry> entries;

    QVariantList entryValues() const;
    int count() const { return int(entries.size()); }

    // "path" text, "id" integer (required, then ignored), "entries" array of entries.
    static JsonRead<DirectoryListing> fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const DirectoryListing&, const DirectoryListing&) = default;
};

struct FilePaneLocation {
    Q_GADGET
    QML_VALUE_TYPE(filePaneLocation)
    Q_PROPERTY(QString homePath MEMBER homePath)
    Q_PROPERTY(bool showHidden MEMBER showHidden)
    Q_PROPERTY(bool isWindows MEMBER isWindows)

public:
    QString homePath;         // the pane's home button, and what its path bar is shown against
    bool showHidden = false;  // names that begin with "." are listed
    bool isWindows = false;   // the pane's paths follow the Windows rules

    friend bool operator==(const FilePaneLocation&, const FilePaneLocation&) = default;
};

// Where a paste goes: the target pane's settings and the folder (listing's path; its entries are
// not used).
struct TransferTarget {
    FilePaneLocation location;
    DirectoryListing listing;
};

}  // namespace app

Q_DECLARE_METATYPE(app::FileEntry)
Q_DECLARE_METATYPE(app::DirectoryListing)
Q_DECLARE_METATYPE(app::FilePaneLocation)
