/*
 * Fills a list model with two records, one sent and one received, reads them back by role, and
 * watches the model's signals while single values change. Each setter must announce just the row
 * and role it touched, because views redraw from that.
 */
#include "app/session/files/QuickSendList.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

using app::Json;
using app::QuickSendList;

QVariant roleOf(const QuickSendList& list, int row, int role) {
    return list.data(list.index(row), role);
}

TEST(QuickSendList, RowsShowTheirRecordAndEachChangeNamesItsRowAndRole) {
    QuickSendList list;
    QSignalSpy count(&list, &QuickSendList::countChanged);
    EXPECT_EQ(list.append(Json{{"to", ""},
                               {"createAt", "2026-12-17T10:00:00.250"},
                               {"progress", 0.0},
                               {"path", "/home/me/a.txt"},
                               {"fileSize", 12},
                               {"isRemote", false}},
                          false),
              0);
    // append() returns the new row. This record leaves out most keys, to be read as empty values
    // below.
    EXPECT_EQ(list.append(Json{{"to", "/r/b.txt"}, {"path", "/x/b.txt"}}, true), 1);
    EXPECT_EQ(count.count(), 2);

    EXPECT_EQ(roleOf(list, 0, QuickSendList::PathRole).toString(), "/home/me/a.txt");
    EXPECT_FALSE(roleOf(list, 0, QuickSendList::ReceivedRole).toBool());
    EXPECT_TRUE(roleOf(list, 1, QuickSendList::ReceivedRole).toBool());
    EXPECT_EQ(roleOf(list, 0, QuickSendList::FileSizeRole).toLongLong(), 12);
    EXPECT_EQ(roleOf(list, 0, QuickSendList::CreateAtRole).toDateTime().time().msec(), 250);
    // A record without a key reads as its empty value.
    EXPECT_EQ(roleOf(list, 1, QuickSendList::FileSizeRole).toLongLong(), 0);
    EXPECT_DOUBLE_EQ(roleOf(list, 1, QuickSendList::ProgressRole).toDouble(), 0.0);

    // Created after the rows are added, so it counts the setters only.
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    list.setProgress(1, 0.5);
    list.setTo(0, "/r/1 a.txt");
    list.setFailed(1);
    // Fatal, because the lambdas below index into the recorded signals.
    ASSERT_EQ(changed.count(), 3);
    // The signal carries the first index, the last index and the roles, hence positions 0 and 2.
    const auto changedRow = [&](int i) { return changed.at(i).at(0).toModelIndex().row(); };
    const auto changedRoles = [&](int i) { return changed.at(i).at(2).value<QList<int>>(); };
    EXPECT_EQ(changedRow(0), 1);
    EXPECT_EQ(changedRoles(0), QList<int>{QuickSendList::ProgressRole});
    EXPECT_EQ(changedRow(1), 0);
    EXPECT_EQ(changedRoles(1), QList<int>{QuickSendList::ToRole});
    EXPECT_DOUBLE_EQ(roleOf(list, 1, QuickSendList::ProgressRole).toDouble(), 0.5);
    EXPECT_EQ(roleOf(list, 0, QuickSendList::ToRole).toString(), "/r/1 a.txt");
    EXPECT_TRUE(roleOf(list, 1, QuickSendList::FailedRole).toBool());
    EXPECT_FALSE(roleOf(list, 0, QuickSendList::FailedRole).toBool());

    // An index no record has changes nothing.
    list.setProgress(2, 1.0);
    // With two rows, 2 is the first index past the end and -1 lies before the start; neither may
    // signal.
    list.setFailed(-1);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(list.rowCount(), 2);
}

}  // namespace
