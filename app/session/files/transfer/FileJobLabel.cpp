#include "app/session/files/transfer/FileJobLabel.h"

#include <limits>

#include "app/core/json/BoundedJson.h"

namespace app {

namespace {

// Labels are flat objects; anything deeper is not a label.
constexpr int kLabelNesting = 2;

std::string createAtText(const QDateTime& createAt) {
    return createAt.toString(Qt::ISODateWithMs).toStdString();
}

enum class Read { Absent, Ok, WrongKind };

Read readInteger(const Json& object, const char* key, qint64& out) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return Read::Absent;
    }
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
            return Read::WrongKind;
        }
        out = static_cast<qint64>(value);
        return Read::Ok;
    }
    if (it->is_number_integer()) {
        out = it->get<std::int64_t>();
        return Read::Ok;
    }
    return Read::WrongKind;
}

Read readBool(const Json& object, const char* key, bool& out) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return Read::Absent;
    }
    if (!it->is_boolean()) {
        return Read::WrongKind;
    }
    out = it->get<bool>();
    return Read::Ok;
}

Read readText(const Json& object, const char* key, QString& out) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return Read::Absent;
    }
    if (!it->is_string()) {
        return Read::WrongKind;
    }
    out = QString::fromStdString(it->get<std::string>());
    return Read::Ok;
}

QString fault(Read read, const char* key) {
    return QString::fromLatin1(read == Read::Absent ? "missing \"%1\""
                                                    : "\"%1\" has the wrong type")
        .arg(QLatin1String(key));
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
    // Required fields first, in the order the receiver needs them.
    if (const Read r = readInteger(json, "jobId", label.jobId); r != Read::Ok) {
        return {std::nullopt, fault(r, "jobId")};
    }
    if (const Read r = readBool(json, "isQuickSendFile", label.isQuickSendFile); r != Read::Ok) {
        return {std::nullopt, fault(r, "isQuickSendFile")};
    }
    if (const Read r = readText(json, "path", label.path); r != Read::Ok) {
        return {std::nullopt, fault(r, "path")};
    }
    if (const Read r = readText(json, "to", label.to); r != Read::Ok) {
        return {std::nullopt, fault(r, "to")};
    }
    if (const Read r = readInteger(json, "fileSize", label.fileSize); r != Read::Ok) {
        return {std::nullopt, fault(r, "fileSize")};
    }
    if (label.fileSize < 0) {
        return {std::nullopt, QStringLiteral("\"fileSize\" is negative")};
    }
    qint64 entryType = label.entryType;
    if (const Read r = readInteger(json, "entryType", entryType);
        r == Read::WrongKind || entryType < std::numeric_limits<int>::min() ||
        entryType > std::numeric_limits<int>::max()) {
        return {std::nullopt, fault(Read::WrongKind, "entryType")};
    }
    label.entryType = static_cast<int>(entryType);
    if (readBool(json, "showHidden", label.showHidden) == Read::WrongKind) {
        return {std::nullopt, fault(Read::WrongKind, "showHidden")};
    }
    if (readBool(json, "isRemote", label.isRemote) == Read::WrongKind) {
        return {std::nullopt, fault(Read::WrongKind, "isRemote")};
    }
    return {label, {}};
}

Json quickSendRecordJson(const FileJobLabel& label, const QDateTime& createAt) {
    Json record = Json::object();
    record["to"] = "";
    record["createAt"] = createAtText(createAt);
    record["progress"] = 0.0;
    // The label's "to" takes the place of the first one.
    const Json fields = fileJobLabelJson(label);
    for (const auto& [key, value] : fields.items()) {
        record[key] = value;
    }
    return record;
}

Json receivedTransferRecordJson(const FileJobLabel& label, const QDateTime& createAt) {
    Json record = fileJobLabelJson(label);
    record["progress"] = 0.0;
    record["createAt"] = createAtText(createAt);
    return record;
}

}  // namespace app
