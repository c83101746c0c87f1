// Keyed archive of the library. Reading builds the lists first and links
// every item to the library last, so it registers no undo and sends no
// notice; missing keys of older documents get empty lists and fresh alert
// items.

#include "model/library/DLLibrary.h"

#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"

// Stores the special items and the six lists under string keys and restores them by the same keys.
// Black, grey and white have no key of their own: reading finds them by name among the system
// colours, which is why that list is decoded first. The alert items follow, since their fallbacks
// are built from those colours. Linking comes after every alert item is set, and the colour groups
// and constants, which are not stored, are prepared last.
void DLLibrary::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeObject(m_nullItem, QStringLiteral("nullItem"));
    coder.encodeObject(m_alertColor, QStringLiteral("alertColor"));
    coder.encodeObject(m_alertGradient, QStringLiteral("alertGradient"));
    coder.encodeObject(m_alertShadow, QStringLiteral("alertShadow"));
    coder.encodeObject(m_alertImage, QStringLiteral("alertImage"));
    coder.encodeArrayOfObjects(m_systemColors, QStringLiteral("systemColors"));
    coder.encodeArrayOfObjects(m_colors, QStringLiteral("colors"));
    coder.encodeArrayOfObjects(m_gradients, QStringLiteral("gradients"));
    coder.encodeArrayOfObjects(m_shadows, QStringLiteral("shadows"));
    coder.encodeArrayOfObjects(m_images, QStringLiteral("images"));
    coder.encodeArrayOfObjects(m_variables, QStringLiteral("variables"));
}

void DLLibrary::initWithCoder(platform::KeyedUnarchiver& coder)
{
    // The guard closes the bracket on every way out, so a decode that throws cannot leave the
    // changes open.
    beginChanges();
    platform::ScopeGuard end([this] { endChanges(); });
    m_systemColors = coder.decodeArrayOfObjectsOfClass<DLColor>(QStringLiteral("systemColors"));
    m_blackColor = systemColorWithName(QStringLiteral("blackColor"));
    m_whiteColor = systemColorWithName(QStringLiteral("whiteColor"));
    m_grayColor = systemColorWithName(QStringLiteral("grayColor"));
    m_colors = coder.decodeArrayOfObjectsOfClass<DLColor>(QStringLiteral("colors"));
    m_gradients = coder.decodeArrayOfObjectsOfClass<DLGradient>(QStringLiteral("gradients"));
    m_shadows = coder.decodeArrayOfObjectsOfClass<DLShadow>(QStringLiteral("shadows"));
    m_images = coder.decodeArrayOfObjectsOfClass<DLImage>(QStringLiteral("images"));
    m_variables = coder.decodeArrayOfObjectsOfClass<DLVariable>(QStringLiteral("variables"));
    // The index by base name holds only while lists grow at their end; here whole lists were
    // replaced, so entries could point to items no longer listed.
    dropItemsByBaseName();
    m_nullItem = DLNullItem::nullItem();
    // The stored null item (if any) decodes as the shared one.
    coder.decodeObjectOfClass<DLNullItem>(QStringLiteral("nullItem"));

    m_alertColor = coder.decodeObjectOfClass<DLColor>(QStringLiteral("alertColor"));
    // Without a stored alert colour the system red stands in; if that is missing too, the pointer
    // stays null and the next check catches it.
    if (!m_alertColor)
        m_alertColor = systemColorWithName(QStringLiteral("redColor"));
    // One missing colour is enough: an archive with redColor but no grayColor gets its system
    // items made anew, yet keeps the alert colour found above.
    if (!m_alertColor || !m_blackColor || !m_grayColor || !m_whiteColor) {
        // A damaged file lacks the system colours the library stands on:
        // they are made anew rather than leaving the library without them.
        const auto storedAlertColor = m_alertColor;
        initializeSystemItems();
        if (storedAlertColor)
            m_alertColor = storedAlertColor;
    }
    // Assigned even when null, so the fallbacks below use the final alert colour, whichever branch
    // supplied it.
    m_alertGradient = coder.decodeObjectOfClass<DLGradient>(QStringLiteral("alertGradient"));
    m_alertShadow = coder.decodeObjectOfClass<DLShadow>(QStringLiteral("alertShadow"));
    m_alertImage = coder.decodeObjectOfClass<DLImage>(QStringLiteral("alertImage"));
    // Runs from black at 0.0 to the alert colour at 1.0; both are non-null only after the repair
    // above.
    if (!m_alertGradient)
        m_alertGradient = DLGradient::gradientWithName(QStringLiteral("alertGradient"), {m_blackColor, m_alertColor},
                                                       {0.0, 1.0});
    if (!m_alertShadow)
        m_alertShadow = DLShadow::shadowWithName(QStringLiteral("alertShadow"), m_alertColor, 5, 5, 10, 1);
    if (!m_alertImage)
        m_alertImage = DLImage::imageWithName(QStringLiteral("alertImage"));
    linkItems();
    prepareCompatibleSystemColors();
    prepareConstants();
}

// Needs a library already owned by a shared_ptr, since shared_from_this fails otherwise, and
// non-null alert items, which are dereferenced unchecked.
void DLLibrary::linkItems()
{
    auto self = std::static_pointer_cast<DLLibrary>(shared_from_this());
    for (const auto& color : m_systemColors)
        color->setLibrary(self);
    // allItems leaves out system colours and alert items, so those are linked separately.
    for (const auto& item : allItems())
        item->setLibrary(self);
    m_alertColor->setLibrary(self);
    m_alertGradient->setLibrary(self);
    m_alertShadow->setLibrary(self);
    m_alertImage->setLibrary(self);
    // Dropped last, so that no lookup built before or during linking outlives it.
    m_indexValid = false;
    invalidateDerivedItemsCache();
}
