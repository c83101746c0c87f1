#pragma once
// A named value of the portable document: a canvas argument or a library
// item (colour, gradient, shadow, image, number, text…). Its type is the
// code of the Parameter instruction that declares such a value (220…231),
// 0 for a value of any other class.

#include "Quillbox/QBObject.h"

class QBItem;
using QBItemPtr = std::shared_ptr<QBItem>;
using QBItemArray = std::vector<QBItemPtr>;

class QBItem : public QBObject {
    DL_OBJECT(QBItem, QBObject)

public:
    QBItem() = default;
    // Type from the value's class; no minimum or maximum.
    static QBItemPtr itemWithName(const QString& name, const platform::Value& value);
    // 226 point, 227 size, 225 rectangle, 228 colour, 229 gradient, 230
    // shadow, 231 image (exact class), else 0.
    static qint64 itemTypeForQBClass(const QString& className);

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // The name in identifier form ("Brand Blue" → "brandBlue").
    QString identifier() const;
    // A number, a string or one of the portable value classes.
    const platform::Value& value() const { return m_value; }
    void setValue(const platform::Value& value) { m_value = value; }
    qint64 type() const { return m_type; }
    void setType(qint64 type) { m_type = type; }
    const platform::Value& min() const { return m_min; }
    void setMin(const platform::Value& min) { m_min = min; }
    const platform::Value& max() const { return m_max; }
    void setMax(const platform::Value& max) { m_max = max; }

    QBDescription quillboxDescription() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    QString m_name;
    platform::Value m_value;
    qint64 m_type = 0;
    platform::Value m_min;
    platform::Value m_max;
};
