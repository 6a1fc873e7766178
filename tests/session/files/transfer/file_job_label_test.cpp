/*
 * Checks the JSON label that describes a file transfer, and the two record forms derived from it.
 * A label is written to text and parsed back into an equal value; missing optional keys get
 * defaults, but a key that is present with the wrong type refuses the whole label. The sender's
 * and the receiver's records hold the same label fields and add progress and a creation time, each
 * in its own key order. The tests compare that order as well as the values.
 */
#include "app/session/files/transfer/FileJobLabel.h"

#include <gtest/gtest.h>

namespace {

using namespace app;

// A label with a target path, shared by several tests. Its entryType and showHidden differ from
// the defaults of 4 and true, so a key lost on the way would show up as a changed value.
FileJobLabel pasteLabel() {
    FileJobLabel label;
    label.jobId = 7;
    label.path = QStringLiteral("/home/u/报告.pdf");
    label.entryType = 1;
    label.to = QStringLiteral("D:/data/报告.pdf");
    // Larger than 32 bits can hold (4294967295), so a narrowed size would not survive the round
    // trip.
    label.fileSize = 123456789012;
    label.showHidden = false;
    return label;
}

TEST(FileJobLabel, IsCompactJsonWithTheKeysInWireOrder) {
    EXPECT_EQ(fileJobLabelText(pasteLabel()),
              QStringLiteral(R"({"jobId":7,"path":"/home/u/报告.pdf","entryType":1,)"
                             R"("to":"D:/data/报告.pdf","fileSize":123456789012,)"
                             R"("showHidden":false,"isRemote":false,"isQuickSendFile":false})"));
}

// The second label is the opposite case: an empty target, a size of 0 and the quick send flag set.
// Neither the empty string nor the zero may be taken for a missing key.
TEST(FileJobLabel, ReadsBackWhatItWrote) {
    FileJobLabel quick;
    quick.path = QStringLiteral("/tmp/a.txt");
    quick.fileSize = 0;
    quick.isQuickSendFile = true;
    for (const FileJobLabel& label : {pasteLabel(), quick}) {
        const FileJobLabelParse parsed = parseFileJobLabel(fileJobLabelText(label));
        ASSERT_TRUE(parsed.label) << parsed.error.toStdString();
        EXPECT_EQ(*parsed.label, label);
    }
}

// entryType, showHidden and isRemote are left out here. They fall back to 4, true and false, and
// the label is still accepted.
TEST(FileJobLabel, OptionalKeysTakeTheirDefaults) {
    const FileJobLabelParse parsed = parseFileJobLabel(QStringLiteral(
        R"({"jobId":3,"isQuickSendFile":false,"path":"/a","to":"/b/a","fileSize":5})"));
    ASSERT_TRUE(parsed.label) << parsed.error.toStdString();
    EXPECT_EQ(parsed.label->entryType, 4);
    EXPECT_TRUE(parsed.label->showHidden);
    EXPECT_FALSE(parsed.label->isRemote);
    EXPECT_EQ(parsed.label->fileSize, 5);
}

TEST(FileJobLabel, RefusesLabelsThatDoNotFit) {
    // After two texts that are not JSON objects, each row has one defect: a key missing, of the
    // wrong type or out of range. An empty "to" is accepted elsewhere, but leaving the key out is
    // not. 9999999999 is a valid whole number yet exceeds a 32-bit int, and the last row carries
    // an extra key with nested arrays.
    const char* cases[] = {
        "pc1-dc",
        "[]",
        R"({"isQuickSendFile":false,"path":"/a","to":"","fileSize":1})",
        R"({"jobId":"3","isQuickSendFile":false,"path":"/a","to":"","fileSize":1})",
        R"({"jobId":3.5,"isQuickSendFile":false,"path":"/a","to":"","fileSize":1})",
        R"({"jobId":3,"path":"/a","to":"","fileSize":1})",
        R"({"jobId":3,"isQuickSendFile":"true","path":"/a","to":"","fileSize":1})",
        R"({"jobId":3,"isQuickSendFile":true,"to":"","fileSize":1})",
        R"({"jobId":3,"isQuickSendFile":true,"path":null,"to":"","fileSize":1})",
        R"({"jobId":3,"isQuickSendFile":true,"path":"/a","fileSize":1})",
        R"({"jobId":3,"isQuickSendFile":true,"path":"/a","to":7,"fileSize":1})",
        R"({"jobId":3,"isQuickSendFile":true,"path":"/a","to":""})",
        R"({"jobId":3,"isQuickSendFile":true,"path":"/a","to":"","fileSize":-1})",
        R"({"jobId":3,"isQuickSendFile":true,"path":"/a","to":"","fileSize":"1"})",
        R"({"jobId":3,"isQuickSendFile":true,"path":"/a","to":"","fileSize":1,"entryType":"4"})",
        R"({"jobId":3,"isQuickSendFile":true,"path":"/a","to":"","fileSize":1,"entryType":9999999999})",
        R"({"jobId":3,"isQuickSendFile":true,"path":"/a","to":"","fileSize":1,"showHidden":1})",
        R"({"jobId":3,"isQuickSendFile":true,"path":"/a","to":"","fileSize":1,"isRemote":"no"})",
        R"({"jobId":3,"isQuickSendFile":true,"path":"/a","to":"","fileSize":1,"x":[[[]]]})",
    };
    for (const char* text : cases) {
        const FileJobLabelParse parsed = parseFileJobLabel(QString::fromUtf8(text));
        EXPECT_FALSE(parsed.label) << text;
        // A refusal has to come with a reason, not just an empty label.
        EXPECT_FALSE(parsed.error.isEmpty()) << text;
    }
}

// "to" stands in front, followed by createAt and progress, and it is not repeated among the
// label's remaining keys. jobId 0, entryType 4 and showHidden true come from the label's defaults.
TEST(FileJobLabel, TheSendersQuickSendRecordPutsToFirstAndTakesTheLabelsValue) {
    FileJobLabel label;
    label.path = QStringLiteral("/home/u/a.txt");
    label.fileSize = 12;
    label.isQuickSendFile = true;
    // The 10 milliseconds show the padding to three digits, ".010", and UTC gives the trailing
    // "Z".
    const QDateTime at(QDate(2024, 5, 6), QTime(7, 8, 9, 10), Qt::UTC);
    const Json record = quickSendRecordJson(label, at);
    EXPECT_EQ(record.dump(),
              R"({"to":"","createAt":"2024-05-06T07:08:09.010Z","progress":0.0,"jobId":0,)"
              R"("path":"/home/u/a.txt","entryType":4,"fileSize":12,"showHidden":true,)"
              R"("isRemote":false,"isQuickSendFile":true})");
}

TEST(FileJobLabel, TheReceiversRecordAppendsProgressAndCreationTime) {
    FileJobLabel label = pasteLabel();
    const QDateTime at(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    const Json record = receivedTransferRecordJson(label, at);
    // Keys are collected in iteration order, which makes the check below sensitive to where
    // progress and createAt are placed.
    std::vector<std::string> keys;
    for (const auto& [key, value] : record.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"jobId", "path", "entryType", "to", "fileSize",
                                              "showHidden", "isRemote", "isQuickSendFile",
                                              "progress", "createAt"}));
    EXPECT_EQ(record["to"], "D:/data/报告.pdf");
    // This compares the number only; an integer 0 would pass as well.
    EXPECT_EQ(record["progress"], 0.0);
}

}  // namespace
