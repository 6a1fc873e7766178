// How a row of the transfer list reads, for the file's direction, on either side of a call.
#include "app/session/files/TransferRowRules.h"

#include <gtest/gtest.h>

#include "app/session/files/TransferRows.h"

namespace {

using app::TransferRowPart;

TEST(TransferRowRules, TitleIsTheSentFilesNameOrWhereTheReceivedFileWent) {
    struct Case {
        bool received;
        const char* path;
        const char* to;
        const char* title;
    };
    const Case cases[] = {
        {false, "/home/me/docs/report.txt", "", "report.txt"},
        {false, "/home/me/报告 1.txt", "", "报告 1.txt"},
        // A sent row ignores "to" even when a record carries one.
        {false, "/home/me/a.txt", "/elsewhere/b.txt", "a.txt"},
        {true, "/home/peer/report.txt", "/home/me/Telmora/1 report.txt",
         "/home/me/Telmora/1 report.txt"},
        {true, "C:\\Users\\peer\\a.txt", "/home/me/Telmora/a.txt", "/home/me/Telmora/a.txt"},
        {true, "/home/peer/a.txt", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            app::transferRowTitle(c.received, QString::fromUtf8(c.path), QString::fromUtf8(c.to)),
            QString::fromUtf8(c.title))
            << c.path;
    }
}

// The controlling side (Calling) and the controlled side (Called) read rows alike: what counts is
// which way the file went, so a controlled device that sends its own file sees it done and the
// side that received one can open it.
TEST(TransferRowRules, WhatShowsUnderTheTitle) {
    struct Case {
        const char* side;
        bool received;
        double progress;
        bool failed;
        const char* to;
        TransferRowPart part;
        const char* qmlPart;
    };
    const char* kTo = "/home/me/Telmora/a.txt";
    const Case cases[] = {
        {"calling sends", false, 0.0, false, "", TransferRowPart::Progress, "progress"},
        {"calling sends", false, 0.999, false, "", TransferRowPart::Progress, "progress"},
        {"calling sends", false, 1.0, false, "", TransferRowPart::Done, "done"},
        {"calling sends", false, 0.4, true, "", TransferRowPart::Failed, "failed"},
        {"called receives", true, 0.5, false, kTo, TransferRowPart::Progress, "progress"},
        {"called receives", true, 1.0, false, kTo, TransferRowPart::OpenButtons, "open"},
        {"called receives", true, 1.0, true, kTo, TransferRowPart::Failed, "failed"},
        {"called receives", true, 0.9, true, kTo, TransferRowPart::Failed, "failed"},
        {"called sends", false, 1.0, false, "", TransferRowPart::Done, "done"},
        {"called sends", false, 0.2, false, "", TransferRowPart::Progress, "progress"},
        {"calling receives", true, 1.0, false, kTo, TransferRowPart::OpenButtons, "open"},
        // Nothing to open without a path: the row is only done.
        {"calling receives", true, 1.0, false, "", TransferRowPart::Done, "done"},
    };
    const app::TransferRows rows;
    for (const Case& c : cases) {
        const QString to = QString::fromUtf8(c.to);
        EXPECT_EQ(app::transferRowPart(c.received, c.progress, c.failed, to), c.part)
            << c.side << " " << c.progress << " failed " << c.failed;
        EXPECT_EQ(rows.part(c.received, c.progress, c.failed, to), QString::fromUtf8(c.qmlPart))
            << c.side << " " << c.progress;
    }
}

}  // namespace
