/*
 * Converts the label that describes a file job to JSON text and back, and builds the JSON records
 * of a transfer from the same label. Both records start from the label's own JSON fields, so a key
 * added there shows up in the text and in each record. Parsing goes the other way and ends at the
 * first field that does not hold, with the reason in the result.
 */
#include "app/session/files/transfer/FileJobLabel.h"

#include <limits>

#include "app/core/json/BoundedJson.h"
#include "app/core/json/JsonReads.h"

namespace app {

namespace {

// Labels are flat objects; anything deeper is not a label.
constexpr int kLabelNesting = 2;

// Keeps the milliseconds. Qt writes a UTC time with a trailing Z but a local time without any
// offset, so the caller's choice of time spec shows in the text.
std::string createAtText(const QDateTime& createAt) {
    return createAt.toString(Qt::ISODateWithMs).toStdString();
}

// A required field into out; false with the reason in error when it is missing or not of its kind.
template <typename T, typename Out>
bool take(JsonRead<T> read, Out& out, QString& error) {
    if (!read) {
        error = read.error;
        return false;
    }
    out = *read.value;
    return true;
}

// An optional field: absent keeps out as it is; present, it must be of its kind.
template <typename T, typename Out>
bool takeOptional(const Json& object, const char* key, JsonRead<T> read, Out& out, QString& error) {
    // The caller has already tried the read, so for an absent key it holds an error. Looking the
    // key up first drops that error; null counts as absent too.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return true;
    }
    return take(std::move(read), out, error);
}

}  // namespace

Json fileJobLabelJson(const FileJobLabel& label) {
    Json json = Json::object();
    json["jobId"] = label.jobId;
    json["path"] = label.path.toStdString();
    json["entryType"] = label.entryType;
    json["to"] = label.to.toStdString();
    json["fileSize"] = label.fileSize;
    json["showHidden"] = label.showHidden;
    json["isRemote"] = label.isRemote;
    json["isQuickSendFile"] = label.isQuickSendFile;
    return json;
}

QString fileJobLabelText(const FileJobLabel& label) {
    return QString::fromStdString(fileJobLabelJson(label).dump());
}

FileJobLabelParse parseFileJobLabel(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const BoundedJson parsed = parseBoundedJson(utf8, kLabelNesting);
    if (!parsed.ok()) {
        return {std::nullopt, QString::fromStdString("label is " + parsed.faultText())};
    }
    const Json& json = parsed.value;
    if (!json.is_object()) {
        return {std::nullopt, QStringLiteral("label is not a JSON object")};
    }
    FileJobLabel label;
    QString error;
    // Read at 64 bits, since readInteger yields a qint64, and narrowed only after the range check
    // below. Starting from the label's default lets an absent key keep it.
    qint64 entryType = label.entryType;
    // Required fields first, in the order the receiver needs them.
    const bool read =
        take(readInteger(json, "jobId"), label.jobId, error) &&
        take(readBool(json, "isQuickSendFile"), label.isQuickSendFile, error) &&
        take(readText(json, "path"), label.path, error) &&
        take(readText(json, "to"), label.to, error) &&
        take(readInteger(json, "fileSize"), label.fileSize, error) &&
        takeOptional(json, "entryType", readInteger(json, "entryType"), entryType, error) &&
        takeOptional(json, "showHidden", readBool(json, "showHidden"), label.showHidden, error) &&
        takeOptional(json, "isRemote", readBool(json, "isRemote"), label.isRemote, error);
    // The chain stops at the first field that fails, so error holds the reason for that one alone.
    if (!read) {
        return {std::nullopt, QStringLiteral("label: ") + error};
    }
    if (label.fileSize < 0) {
        return {std::nullopt, QStringLiteral("\"fileSize\" is negative")};
    }
    // Must come before the cast, which would otherwise change the value: 2147483647 passes,
    // 2147483648 is refused.
    if (entryType < std::numeric_limits<int>::min() ||
        entryType > std::numeric_limits<int>::max()) {
        return {std::nullopt, QStringLiteral("\"entryType\" is out of range")};
    }
    label.entryType = static_cast<int>(entryType);
    return {label, {}};
}

Json quickSendRecordJson(const FileJobLabel& label, const QDateTime& createAt) {
    Json record = Json::object();
    record["to"] = "";
    record["createAt"] = createAtText(createAt);
    record["progress"] = 0.0;
    // The label's "to" takes the place of the first one.
    const Json fields = fileJobLabelJson(label);
    // The loop needs fields as a named object: items() only refers to it, and a temporary could be
    // gone before the first pass. "createAt" and "progress" survive the copying because the label
    // has no such keys.
    for (const auto& [key, value] : fields.items()) {
        record[key] = value;
    }
    return record;
}

// Ends up with the same keys and values as quickSendRecordJson; only the order in which they are
// set differs.
Json receivedTransferRecordJson(const FileJobLabel& label, const QDateTime& createAt) {
    Json record = fileJobLabelJson(label);
    record["progress"] = 0.0;
    record["createAt"] = createAtText(createAt);
    return record;
}

}  // namespace app
