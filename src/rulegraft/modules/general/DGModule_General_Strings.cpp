// General: Strings. The first letter of a string upper- or lower-cased, a
// file's creation date in the user's medium date style and the year of a
// date. The rules are in GeneralStrings.rules; their handlers are here.
//
// Dates go through ICU (already under Qt Core): Qt's own date formats are
// not CLDR's medium style. The format and the calendar are made when the
// rules are built and kept for the processor's life, as its configuration is.
#include "rulegraft/modules/general/DGGeneralStrings.h"

#include "rulegraft/DGStringAdditions.h"
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGLog.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <QLocale>

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>

namespace {

std::mutex& stringsZoneMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString& stringsZoneIdentifier()
{
    static QString identifier;
    return identifier;
}

// The zone of rules built now: the one a test named, else the local one.
std::unique_ptr<icu::TimeZone> stringsTimeZone()
{
    QString identifier;
    {
        std::lock_guard lock(stringsZoneMutex());
        identifier = stringsZoneIdentifier();
    }
    if (identifier.isEmpty())
        return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
    const icu::UnicodeString id(reinterpret_cast<const char16_t*>(identifier.utf16()), int32_t(identifier.size()));
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(id));
}

// The ICU locale of a configuration's locale, on the Gregorian calendar.
// The C locale is ICU's "en_US_POSIX": ICU's own "C" would fall back to the
// process's locale.
icu::Locale stringsICULocale(const QLocale& locale)
{
    QString name = QStringLiteral("en_US_POSIX");
    if (locale != QLocale::c()) {
        name = QLocale::languageToCode(locale.language());
        if (locale.script() != QLocale::AnyScript)
            name += u'_' + QLocale::scriptToCode(locale.script());
        if (locale.territory() != QLocale::AnyTerritory)
            name += u'_' + QLocale::territoryToCode(locale.territory());
    }
    icu::Locale result(name.toLatin1().constData());
    UErrorCode status = U_ZERO_ERROR;
    result.setKeywordValue("calendar", "gregorian", status);
    return result;
}

QString stringsQString(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The instant of `$timestamp` (seconds since 1970) in ICU's milliseconds;
// none for anything but a finite number.
bool stringsInstant(const DGRuleBindingsPtr& bindings, UDate* instant)
{
    const DGTree* timestamp = bindings ? bindings->value(u"timestamp") : nullptr;
    const DGNumber* number = timestamp ? timestamp->asNumber() : nullptr;
    if (!number || !std::isfinite(number->value()))
        return false;
    *instant = number->value() * 1000.0;
    return true;
}

// A formatter or calendar shared by every match of one rule; ICU's are not
// safe for use from two threads at once.
template <class T>
struct StringsShared {
    std::mutex mutex;
    std::unique_ptr<T> value;
};

DGRuleHandler stringsFirstLetterHandler(QString (*change)(QStringView))
{
    return [change](const DGTree*, DGRuleBindingsPtr& bindings) -> DGTreeRef {
        const DGTree* string = bindings ? bindings->value(u"string") : nullptr;
        const std::optional<QString> text = string ? string->string() : std::nullopt;
        if (!text)
            return DGTreeRef::retain(DGNull::shared());
        return DGString::createWithString(change(*text));
    };
}

DGRuleHandler stringsFileCreationDateHandler(const QLocale& locale)
{
    auto shared = std::make_shared<StringsShared<icu::DateFormat>>();
    const icu::Locale icuLocale = stringsICULocale(locale);
    shared->value.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icuLocale));
    std::unique_ptr<icu::TimeZone> zone = stringsTimeZone();
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(*zone, icuLocale, status);
    if (shared->value && U_SUCCESS(status))
        shared->value->adoptCalendar(calendar.release());
    else
        shared->value.reset();
    if (!shared->value)
        DGLogAssertionFailure(u"ruleForFileCreationDate", QString(),
                              QStringLiteral("No date format for the locale %1.").arg(locale.name()));
    return [shared](const DGTree* tree, DGRuleBindingsPtr& bindings) -> DGTreeRef {
        UDate instant = 0;
        if (!shared->value || !stringsInstant(bindings, &instant))
            return DGTreeRef::retain(tree);
        icu::UnicodeString text;
        {
            std::lock_guard lock(shared->mutex);
            shared->value->format(instant, text);
        }
        return DGString::createWithString(stringsQString(text));
    };
}

DGRuleHandler stringsYearFromDateHandler()
{
    auto shared = std::make_shared<StringsShared<icu::Calendar>>();
    std::unique_ptr<icu::TimeZone> zone = stringsTimeZone();
    UErrorCode status = U_ZERO_ERROR;
    shared->value = std::make_unique<icu::GregorianCalendar>(*zone, status);
    if (U_FAILURE(status)) {
        shared->value.reset();
        DGLogAssertionFailure(u"ruleForYearFromDate", QString(), QStringLiteral("No Gregorian calendar."));
    }
    return [shared](const DGTree* tree, DGRuleBindingsPtr& bindings) -> DGTreeRef {
        UDate instant = 0;
        if (!shared->value || !stringsInstant(bindings, &instant))
            return DGTreeRef::retain(tree);
        UErrorCode status = U_ZERO_ERROR;
        int32_t year = 0;
        {
            std::lock_guard lock(shared->mutex);
            shared->value->setTime(instant, status);
            year = shared->value->get(UCAL_YEAR, status);
        }
        if (U_FAILURE(status))
            return DGTreeRef::retain(tree);
        static const DGTreeClass* integerClass = DGNode_classForType(u"Integer");
        return DGNode::createWithChildren(integerClass, {{DGKey(u"value"), DGNumberWithInteger(year)}});
    };
}

} // namespace

void DGGeneralStringsSetTimeZone(const QString& identifier)
{
    std::lock_guard lock(stringsZoneMutex());
    stringsZoneIdentifier() = identifier;
}

class DGModule_General_Strings : public DGRuleFileModule {
public:
    DGModule_General_Strings() : DGRuleFileModule(QStringLiteral("general/GeneralStrings.rules")) {}
    QString name() const override { return QStringLiteral("General: Strings"); }
    bool shouldLoad() const override { return true; }

protected:
    DGRuleFile::Code code() const override
    {
        return {{{QStringLiteral("uppercaseFirstLetter"),
                  stringsFirstLetterHandler(&DGStringHelpers::stringWithCapitalizedFirstLetter)},
                 {QStringLiteral("lowercaseFirstLetter"),
                  stringsFirstLetterHandler(&DGStringHelpers::stringWithDecapitalizedFirstLetter)},
                 {QStringLiteral("fileCreationDate"),
                  stringsFileCreationDateHandler(configurationOrDefault()->userLocale())},
                 {QStringLiteral("yearFromDate"), stringsYearFromDateHandler()}},
                {}};
    }
};

DG_MODULE(DGModule_General_Strings)
