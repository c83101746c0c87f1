// The live-preview forms of the library items: the base keys ("identifier",
// "name") plus each kind's value. Colours, gradients and shadows travel as
// the platform forms of their effective values; an image names only itself
// (its bitmaps travel apart, at the device's scale); a variable its value type.

#include "Flickstage/FlickSerialization.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Value.h"

#include <QString>

using platform::Value;
using platform::ValueDictionary;

namespace {

// The item's base keys followed by the entries of `form`.
ValueDictionary flickItemDictionaryWith(ValueDictionary base, const ValueDictionary& form)
{
    for (const auto& [key, value] : form.entries())
        base.insert(key, value);
    return base;
}

} // namespace

ValueDictionary DLColor::flickstageDictionary() const
{
    return flickItemDictionaryWith(DLLibraryItem::flickstageDictionary(), FlickColorDictionary(nsColor()));
}

ValueDictionary DLGradient::flickstageDictionary() const
{
    return flickItemDictionaryWith(DLLibraryItem::flickstageDictionary(),
                                   FlickGradientDictionary(nsGradient()));
}

ValueDictionary DLShadow::flickstageDictionary() const
{
    return flickItemDictionaryWith(DLLibraryItem::flickstageDictionary(), FlickShadowDictionary(nsShadow()));
}

ValueDictionary DLImage::flickstageDictionary() const
{
    return flickItemDictionaryWith(DLLibraryItem::flickstageDictionary(),
                                   {{Value(QStringLiteral("type")), Value(QStringLiteral("image"))},
                                    {Value(QStringLiteral("isLocal")), Value(qint64(usage() == 0 ? 1 : 0))}});
}

ValueDictionary DLVariable::flickstageDictionary() const
{
    return flickItemDictionaryWith(DLLibraryItem::flickstageDictionary(),
                                   {{Value(QStringLiteral("type")), Value(QStringLiteral("variable"))},
                                    {Value(QStringLiteral("valueType")), Value(qint64(type()))}});
}
