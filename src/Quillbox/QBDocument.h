#pragma once
// The portable document: desks of canvases and the style class's library
// items, with the identity and versions of the document that was saved.
// Saved documents carry it under the key "quillbox" of their archive.

#include "Quillbox/QBCanvas.h"

#include <QByteArray>

class QBDesk;
class QBDocument;
using QBDeskPtr = std::shared_ptr<QBDesk>;
using QBDocumentPtr = std::shared_ptr<QBDocument>;
using QBDeskArray = std::vector<QBDeskPtr>;

class QBDesk : public QBObject {
    DL_OBJECT(QBDesk, QBObject)

public:
    QBDesk() = default;

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    const QBCanvasArray& canvases() const { return m_canvases; }
    void setCanvases(const QBCanvasArray& canvases) { m_canvases = canvases; }

    QBDescription quillboxDescription() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    QString m_name;
    QBCanvasArray m_canvases;
};

class QBDocument : public QBObject {
    DL_OBJECT(QBDocument, QBObject)

public:
    QBDocument() = default;
    void init() override;

    const QUuid& UUID() const { return m_uuid; }
    void setUUID(const QUuid& uuid) { m_uuid = uuid; }
    const QString& fileName() const { return m_fileName; }
    void setFileName(const QString& v) { m_fileName = v; }
    qint64 documentVersion() const { return m_documentVersion; }
    void setDocumentVersion(qint64 v) { m_documentVersion = v; }
    const QString& appName() const { return m_appName; }
    void setAppName(const QString& v) { m_appName = v; }
    qint64 appVersion() const { return m_appVersion; }
    void setAppVersion(qint64 v) { m_appVersion = v; }
    const QString& looksmithName() const { return m_looksmithName; }
    void setLooksmithName(const QString& v) { m_looksmithName = v; }
    const QString& projectName() const { return m_projectName; }
    void setProjectName(const QString& v) { m_projectName = v; }
    const QString& authorName() const { return m_authorName; }
    void setAuthorName(const QString& v) { m_authorName = v; }
    const QString& companyName() const { return m_companyName; }
    void setCompanyName(const QString& v) { m_companyName = v; }

    // Collections are none when an archive lacks them (empty after init).
    const std::optional<QBDeskArray>& desks() const { return m_desks; }
    void setDesks(std::optional<QBDeskArray> desks) { m_desks = std::move(desks); }
    const std::optional<QBItemArray>& colors() const { return m_colors; }
    void setColors(std::optional<QBItemArray> items) { m_colors = std::move(items); }
    const std::optional<QBItemArray>& gradients() const { return m_gradients; }
    void setGradients(std::optional<QBItemArray> items) { m_gradients = std::move(items); }
    const std::optional<QBItemArray>& shadows() const { return m_shadows; }
    void setShadows(std::optional<QBItemArray> items) { m_shadows = std::move(items); }
    const std::optional<QBItemArray>& images() const { return m_images; }
    void setImages(std::optional<QBItemArray> items) { m_images = std::move(items); }

    // The first item with the identifier among the colours, then gradients,
    // shadows and images; none when there is none.
    QBItemPtr itemForIdentifier(const QString& identifier) const;
    QBItemPtr itemForName(const QString& name) const;
    // The first canvas with the identifier, desks in order.
    QBCanvasPtr canvasForIdentifier(const QString& identifier) const;
    QBCanvasPtr canvasForName(const QString& name) const;
    // The style class's name in identifier form with a capital first letter.
    QString looksmithIdentifier() const;

    QBDescription quillboxDescription() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    QUuid m_uuid;
    QString m_fileName;
    qint64 m_documentVersion = 0;
    QString m_appName;
    qint64 m_appVersion = 0;
    QString m_looksmithName;
    QString m_projectName;
    QString m_authorName;
    QString m_companyName;
    std::optional<QBDeskArray> m_desks;
    std::optional<QBItemArray> m_colors;
    std::optional<QBItemArray> m_gradients;
    std::optional<QBItemArray> m_shadows;
    std::optional<QBItemArray> m_images;
};

// The portable document stored under "quillbox" in a keyed archive; none when
// the data is no archive, is damaged, or holds no portable document there.
QBDocumentPtr unarchiveQuillboxFromData(const QByteArray& data);
// The portable document under "quillbox" of an unarchiver being read.
QBDocumentPtr decodeQuillbox(platform::KeyedUnarchiver& coder);
