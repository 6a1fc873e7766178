// A multiple selection in one pane. It never holds a dot-name entry (those are shown but cannot
// be picked) nor the same path twice.
#pragma once

#include <qqmlintegration.h>
#include <QList>
#include <QObject>
#include <QVariantList>

#include "app/session/files/browse/FileEntry.h"

namespace app {

class SelectedEntries : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a file pane")
    Q_PROPERTY(bool isLocal READ isLocal CONSTANT)
    Q_PROPERTY(QVariantList entries READ entryValues NOTIFY entriesChanged)
    Q_PROPERTY(int count READ count NOTIFY entriesChanged)

public:
    explicit SelectedEntries(bool isLocal, QObject* parent = nullptr);

    bool isLocal() const { return isLocal_; }
    const QList<FileEntry>& entries() const { return entries_; }
    QVariantList entryValues() const;
    int count() const { return int(entries_.size()); }
    bool isEmpty() const { return entries_.isEmpty(); }
    // Entries are the same when their paths are: a refreshed listing brings new times and sizes.
    bool contains(const FileEntry& entry) const { return indexOf(entry.path) >= 0; }
    qsizetype indexOf(const QString& path) const;

    // Appends entry unless it is a dot-name or already held; true when it was added.
    bool add(const FileEntry& entry);
    bool remove(const FileEntry& entry);
    void clear();

signals:
    void entriesChanged();

private:
    bool isLocal_;
    QList<FileEntry> entries_;
};

}  // namespace app
