// The live-preview forms of the library items: the base keys ("identifier",
// "name") plus each kind's value. Colours, gradients and shadows travel as
// the platform forms of their effective values; an image names only itself
// (its bitmaps travel apart, at the device's scale); a variable its value type.

#include "Flickstage/FlickSerialization.h"
#include "foundation/CollectionAdditions.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Value.h"

#include <QString>

using platform::Value;
using platform::ValueDictionary;

ValueDictionary DLColor::flickstageDictionary() const
{
    return foundation::dictionaryByAddingEntriesFromDictionary(DLLibraryItem::flickstageDictionary(), FlickColorDictionary(nsColor()));
}

ValueDictionary DLGradient::flickstageDictionary() const
{
    return foundation::dictionaryByAddingEntriesFromDictionary(DLLibraryItem::flickstageDictionary(),
                                   FlickGradientDictionary(nsGradient()));
}

ValueDictionary DLShadow::flickstageDictionary() const
{
    return foundation::dictionaryByAddingEntriesFromDictionary(DLLibraryItem::flickstageDictionary(), FlickShadowDictionary(nsShadow()));
}

ValueDictionary DLImage::flickstageDictionary() const
{
    return foundation::dictionaryByAddingEntriesFromDictionary(DLLibraryItem::flickstageDictionary(),
                                   {{Value(QStringLiteral("type")), Value(QStringLiteral("image"))},
                                    {Value(QStringLiteral("isLocal")), Value(qint64(usage() == 0 ? 1 : 0))}});
}

ValueDictionary DLVariable::flickstageDictionary() const
{
    return foundation::dictionaryByAddingEntriesFromDictionary(DLLibraryItem::flickstageDictionary(),
                                   {{Value(QStringLiteral("type")), Value(QStringLiteral("variable"))},
                                    {Value(QStringLiteral("valueType")), Value(qint64(type()))}});
}
