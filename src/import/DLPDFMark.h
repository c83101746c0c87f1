#pragma once
// One open marked-content sequence of a content stream: its tag, its property
// list (bridged to plain values) and the sequence it is nested in. The
// interpreter keeps the innermost as a chain to recognise the marks some
// producers leave around what they draw.

#include "platform/Value.h"

#include <QString>

#include <memory>
#include <optional>

class DLPDFMark {
public:
    static std::shared_ptr<const DLPDFMark> markWithParent(std::shared_ptr<const DLPDFMark> parent, const QString& tag,
                                                           std::optional<platform::ValueDictionary> properties)
    {
        return std::make_shared<const DLPDFMark>(std::move(parent), tag, std::move(properties));
    }

    DLPDFMark(std::shared_ptr<const DLPDFMark> parent, const QString& tag, std::optional<platform::ValueDictionary> properties)
        : m_parent(std::move(parent)), m_tag(tag), m_properties(std::move(properties))
    {
    }

    const std::shared_ptr<const DLPDFMark>& parent() const { return m_parent; }
    const QString& tag() const { return m_tag; }
    const std::optional<platform::ValueDictionary>& properties() const { return m_properties; }

private:
    std::shared_ptr<const DLPDFMark> m_parent;
    QString m_tag;
    std::optional<platform::ValueDictionary> m_properties;
};
