/*
 * Turns API calls about use records, feedback and log uploads into database rows and wraps each
 * outcome in an envelope. The create and upload methods check their input before anything is
 * stored, then write through m_useRecords or m_reports and answer storageFailed when the write
 * fails. The account comes from the accountId argument, not from the request body.
 */
#include "devserver/RecordService.h"

#include "devserver/ApiEnvelope.h"
#include "devserver/JsonFields.h"
#include "devserver/MultipartForm.h"
#include "devserver/PagedList.h"
#include "devserver/Timestamps.h"

namespace devserver {

namespace {

// A use record as the service answers it, in this order.
constexpr std::array<const char*, 9> kUseRecordKeys = {
    "ID", "CreatedAt", "UpdatedAt", "uid", "fromConnId", "toConnId", "module", "note", "status"};

}  // namespace

// m_useRecords keeps a span over kUseRecordKeys, not a copy, which works because the array has
// static lifetime. Its first key is "ID", as RecordTable requires.
RecordService::RecordService(Database& database)
    : m_useRecords(database, "useRecords", kUseRecordKeys), m_reports(database) {}

Json RecordService::createUseRecord(qint64 accountId, const Json& body) {
    JsonFields fields(body);
    const auto fromConnId = fields.text("fromConnId");
    const auto toConnId = fields.text("toConnId");
    const auto module = fields.text("module");
    const auto note = fields.text("note");
    const auto status = fields.integer("status");
    // Tested before fields.failed(), so a body that is not an object gets this answer whatever the
    // field reads reported. Router::dispatch passes a null body for an empty request, and that
    // ends here too.
    if (!body.is_object()) {
        return failure(QStringLiteral("参数错误: 需要一个 JSON 对象"));
    }
    if (fields.failed()) {
        return failure(fields.error());
    }
    const auto textOrNull = [](const std::optional<QString>& text) {
        return text ? Json(toStd(*text)) : Json(nullptr);
    };
    // Taken once, so CreatedAt and UpdatedAt are equal in a new record.
    const QString now = nowTimestamp();
    Json record = Json::object();
    record["ID"] = nullptr;  // first, as answered; the database assigns it
    record["CreatedAt"] = toStd(now);
    record["UpdatedAt"] = toStd(now);
    record["uid"] = accountId;
    record["fromConnId"] = textOrNull(fromConnId);
    record["toConnId"] = textOrNull(toConnId);
    record["module"] = textOrNull(module);
    record["note"] = textOrNull(note);
    record["status"] = status ? Json(*status) : Json(nullptr);
    // insert skips "ID", so the null set above does not reach the table. The assigned number is
    // put into the same object afterwards, and the answer is that object rather than a row read
    // back.
    const auto id = m_useRecords.insert(record);
    if (!id) {
        return storageFailed();
    }
    record["ID"] = *id;
    return success(record, QStringLiteral("创建成功"));
}

// Reads all rows of the account and leaves the choice of the page to pagedList, so the work grows
// with the number of records, not with pageSize.
Json RecordService::listUseRecords(qint64 accountId, int page, int pageSize) const {
    Json all = Json::array();
    for (Json& record :
         m_useRecords.select(QStringLiteral("uid = ?"), {accountId}, QStringLiteral("ID DESC"))) {
        all.push_back(std::move(record));
    }
    return success(pagedList(all, page, pageSize), QStringLiteral("获取成功"));
}

Json RecordService::createFeedback(qint64 accountId, const Json& body) {
    JsonFields fields(body);
    Feedback feedback;
    feedback.accountId = accountId;
    feedback.content = fields.textOrEmpty("content");
    feedback.email = fields.textOrEmpty("email");
    feedback.phone = fields.textOrEmpty("phone");
    feedback.receivedAt = nowTimestamp();
    if (fields.failed()) {
        return failure(fields.error());
    }
    // Only the test uses the trimmed text: content of nothing but spaces is refused, while spaces
    // around real content are stored. Email and phone may stay empty.
    if (feedback.content.trimmed().isEmpty()) {
        return failure(QStringLiteral("反馈内容不能为空"));
    }
    if (!m_reports.addFeedback(feedback)) {
        return storageFailed();
    }
    return success(Json::object(), QStringLiteral("提交成功"));
}

Json RecordService::uploadLog(qint64 accountId, const HttpRequest& request) {
    const QByteArray boundary = MultipartForm::boundaryOf(request.header("content-type"));
    if (boundary.isEmpty()) {
        return failure(QStringLiteral("请以 multipart/form-data 上传"));
    }
    const auto form = MultipartForm::parse(request.body, boundary);
    if (!form) {
        return failure(QStringLiteral("表单格式错误"));
    }
    // A part named "file" but without a file name is an ordinary form field, so it is refused like
    // a missing one.
    const FormPart* file = form->field(QStringLiteral("file"));
    if (file == nullptr || !file->fileName) {
        return failure(QStringLiteral("上传文件不能为空"));
    }
    const FormPart* connId = form->field(QStringLiteral("connId"));
    UploadedLog upload;
    upload.accountId = accountId;
    // connId is optional: without that part the upload is still stored, with an empty connId.
    upload.connId = connId != nullptr ? QString::fromUtf8(connId->content) : QString();
    upload.fileName = *file->fileName;
    upload.content = file->content;
    upload.receivedAt = nowTimestamp();
    if (!m_reports.addUpload(upload)) {
        return storageFailed();
    }
    return success(Json::object(), QStringLiteral("上传成功"));
}

// Feedback and uploaded logs of the account stay in m_reports.
bool RecordService::removeAccount(qint64 accountId) {
    return m_useRecords.remove(QStringLiteral("uid = ?"), {accountId});
}

}  // namespace devserver
