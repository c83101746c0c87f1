#pragma once
// Helpers of the canvas and desk tests: graphics placed on a canvas, archive
// round trips, and hand-made archives holding only the keys a case names.

#include "AppTestSupport.h"

#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "platform/KeyedArchiver.h"

#include <functional>
#include <vector>

// A rectangle graphic of the given size whose anchor is at (x, y) in its
// parent's space, added frontmost to the parent (the root group by default).
inline std::shared_ptr<DLRectangularGraphic> addRect(const std::shared_ptr<DLCanvas>& canvas, const QString& name,
                                                     double x, double y, const std::shared_ptr<DLGroup>& parent = nullptr)
{
    auto graphic = std::make_shared<DLRectangularGraphic>();
    graphic->setCanvas(canvas);
    graphic->setName(name);
    graphic->setAnchorX(x);
    graphic->setAnchorY(y);
    graphic->setWidth(20);
    graphic->setHeight(10);
    auto group = parent ? parent : canvas->rootGroup();
    group->addGraphic(graphic);
    return graphic;
}

inline std::shared_ptr<DLFrame> addFrame(const std::shared_ptr<DLCanvas>& canvas, const QString& name,
                                         const std::shared_ptr<DLGroup>& parent = nullptr)
{
    auto frame = std::make_shared<DLFrame>();
    frame->setCanvas(canvas);
    frame->setName(name);
    (parent ? parent : canvas->rootGroup())->addGraphic(frame);
    return frame;
}

template <class T>
std::shared_ptr<T> roundTrip(const std::shared_ptr<T>& object)
{
    QString error;
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(object, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    auto decoded = platform::KeyedUnarchiver::unarchivedObjectOfClass(T::staticClassInfo().name(), data, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return std::dynamic_pointer_cast<T>(decoded);
}

// An object that writes only the keys it is given; decoded as another class
// (setClass) it stands for an archive of that class made by an older or
// damaged writer.
class KeyBag : public platform::Object {
    DL_OBJECT(KeyBag, platform::Object)

public:
    using Writer = std::function<void(platform::KeyedArchiver&)>;
    std::vector<Writer> writers;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override
    {
        for (const auto& w : writers)
            w(coder);
    }
};

template <class T>
std::shared_ptr<T> decodeAs(std::vector<KeyBag::Writer> writers)
{
    auto bag = std::make_shared<KeyBag>();
    bag->writers = std::move(writers);
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(bag);
    platform::KeyedUnarchiver coder(data);
    coder.setClass(T::staticClassInfo().name(), QStringLiteral("KeyBag"));
    auto object = coder.decodeObjectOfClass<T>(QStringLiteral("root"));
    EXPECT_FALSE(coder.hasError()) << coder.errorMessage().toStdString();
    return object;
}

// Reads the keys of an archived root object of the class.
class KeyReader : public platform::Object {
    DL_OBJECT(KeyReader, platform::Object)

public:
    QStringList keys;
    void initWithCoder(platform::KeyedUnarchiver& coder) override { keys = coder.allKeys(); }
};

inline QStringList keysOfArchivedRoot(const QByteArray& data, const QString& archivedClass)
{
    platform::KeyedUnarchiver coder(data);
    coder.setClass(KeyReader::staticClassInfo().name(), archivedClass);
    auto reader = coder.decodeObjectOfClass<KeyReader>(QStringLiteral("root"));
    return reader ? reader->keys : QStringList();
}

// The names of the graphics, in order.
inline QStringList namesOf(const std::vector<DLGraphicPtr>& graphics)
{
    QStringList names;
    for (const auto& g : graphics)
        names.append(g->name());
    return names;
}
