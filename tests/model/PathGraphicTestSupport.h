#pragma once
// Path graphics on the canvas of a fresh document, a graphic that counts its
// changes, and a group that names a clip.

#include "app/AppTestSupport.h"

#include "model/graphics/DLGroup.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLLibrary.h"
#include "platform/KeyedArchiver.h"

#include <gtest/gtest.h>

// The graphic written to a keyed archive and read back as its own class.
template <class T>
std::shared_ptr<T> archivedAndRead(const std::shared_ptr<T>& graphic)
{
    QString error;
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(graphic, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    auto back = std::dynamic_pointer_cast<T>(
        platform::KeyedUnarchiver::unarchivedObjectOfClass(T::staticClassInfo().name(), data, &error));
    EXPECT_TRUE(back) << error.toStdString();
    return back;
}

// Counts the closed change brackets (one per setter call that stores).
class CountingPathGraphic : public DLPathGraphic {
public:
    void didChange() override
    {
        ++changes;
        DLPathGraphic::didChange();
    }
    int changes = 0;
};

// A group whose "clip" property names one of its graphics.
class ClippingGroup : public DLGroup {
    DL_OBJECT(ClippingGroup, DLGroup)

public:
    std::shared_ptr<DLGraphic> clip() const { return m_clip.lock(); }
    void setClip(const std::shared_ptr<DLGraphic>& clip) { m_clip = clip; }

private:
    std::weak_ptr<DLGraphic> m_clip;
};

class PathGraphicTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        canvas = document->allCanvases().front();
        library = document->library();
        // Tests that want a flipped canvas say so.
        canvas->setIsFlipped(false);
        endEvent();
    }

    template <class T = DLPathGraphic>
    std::shared_ptr<T> addGraphic(const std::shared_ptr<DLCanvas>& on = nullptr)
    {
        auto target = on ? on : canvas;
        auto graphic = DLGraphic::graphicWithCanvas<T>(target);
        target->rootGroup()->addGraphic(graphic);
        return graphic;
    }
    // Closes the open automatic undo group, as the end of an event does.
    void endEvent() { document->undoManager().endAutomaticGrouping(); }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLLibrary> library;
};
