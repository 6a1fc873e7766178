#include "devserver/RecordService.h"

#include "devserver/ApiEnvelope.h"
#include "devserver/JsonFields.h"
#include "devserver/MultipartForm.h"
#include "devserver/PagedList.h"
#include "devserver/Timestamps.h"

namespace devserver {

Json RecordService::createUseRecord(qint64 accountId, const Json& body) {
    JsonFields fields(body);
    const auto fromConnId = fields.text("fromConnId");
    const auto toConnId = fields.text("toConnId");
    const auto module = fields.text("module");
    const auto note = fields.text("note");
    const auto status = fields.integer("status");
    if (!body.is_object()) {
        return failure(QStringLiteral("参数错误: 需要一个 JSON 对象"));
    }
    if (fields.failed()) {
        return failure(fields.error());
    }
    const auto textOrNull = [](const std::optional<QString>& text) {
        return text ? Json(toStd(*text)) : Json(nullptr);
    };
    const QString now = nowTimestamp();
    const qint64 id = m_nextUseRecordId++;
    Json record = Json::object();
    record["ID"] = id;
    record["CreatedAt"] = toStd(now);
    record["UpdatedAt"] = toStd(now);
    record["uid"] = accountId;
    record["fromConnId"] = textOrNull(fromConnId);
    record["toConnId"] = textOrNull(toConnId);
    record["module"] = textOrNull(module);
    record["note"] = textOrNull(note);
    record["status"] = status ? Json(*status) : Json(nullptr);
    m_useRecords.emplace(id, record);
    return success(record, QStringLiteral("创建成功"));
}

Json RecordService::listUseRecords(qint64 accountId, int page, int pageSize) const {
    Json all = Json::array();
    for (auto it = m_useRecords.rbegin(); it != m_useRecords.rend(); ++it) {
        if (it->second["uid"] == accountId) {
            all.push_back(it->second);
        }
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
    if (feedback.content.trimmed().isEmpty()) {
        return failure(QStringLiteral("反馈内容不能为空"));
    }
    m_feedback.append(std::move(feedback));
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
    const FormPart* file = form->field(QStringLiteral("file"));
    if (file == nullptr || !file->fileName) {
        return failure(QStringLiteral("上传文件不能为空"));
    }
    const FormPart* connId = form->field(QStringLiteral("connId"));
    UploadedLog upload;
    upload.accountId = accountId;
    upload.connId = connId != nullptr ? QString::fromUtf8(connId->content) : QString();
    upload.fileName = *file->fileName;
    upload.content = file->content;
    upload.receivedAt = nowTimestamp();
    m_uploads.append(std::move(upload));
    return success(Json::object(), QStringLiteral("上传成功"));
}

void RecordService::removeAccount(qint64 accountId) {
    std::erase_if(m_useRecords,
                  [accountId](const auto& item) { return item.second["uid"] == accountId; });
}

}  // namespace devserver
