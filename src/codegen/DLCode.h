#pragma once
// The generator interface: a generator is made for a canvas, a selection of
// its graphics, the library and the code-generation settings; generate()
// fills the generated files, the main file's name, the identifiers the code
// declares and the warnings.
//
// Each target's generator registers a factory for its target code; a target
// without a registered generator gets no generator (null).

#include "codegen/DLCodeWarning.h"
#include "model/ObjectSet.h"
#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DLCanvas;
class DLGraphic;
class DLLibrary;

// The code-generation settings of a document, as handed to generators.
struct DLCodeSettings {
    quint64 operatingSystem = 0;
    qint64 memoryManagement = 0;
    qint64 iosVersion = 0;
    qint64 osxVersion = 0;
    qint64 swiftVersion = 0;
    qint64 resolutionBehavior = 0;
    QString looksmithIdentifier;
};

// Generator factories by target code.
template <class Factory>
class DLGeneratorRegistry {
public:
    // An empty factory removes the target's generator.
    void set(quint64 target, Factory factory)
    {
        if (factory)
            m_factories.insert(target, std::move(factory));
        else
            m_factories.remove(target);
    }
    const Factory* find(quint64 target) const
    {
        const auto it = m_factories.constFind(target);
        return it == m_factories.constEnd() ? nullptr : &it.value();
    }

private:
    QHash<quint64, Factory> m_factories;
};

class DLCode : public platform::Object {
    DL_OBJECT(DLCode, platform::Object)

public:
    // What a canvas generator is made for.
    struct Request {
        std::shared_ptr<DLCanvas> canvas;
        DLObjectSet<DLGraphic> selection;
        std::shared_ptr<DLLibrary> library;
        DLCodeSettings settings;
    };
    using Factory = std::function<std::shared_ptr<DLCode>(const Request&)>;

    // The generator of the target, not yet run; null when the target has none.
    static std::shared_ptr<DLCode> codeForCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                 const DLObjectSet<DLGraphic>& selection,
                                                 const std::shared_ptr<DLLibrary>& library, quint64 operatingSystem,
                                                 qint64 memoryManagement, qint64 iosVersion, qint64 osxVersion,
                                                 qint64 swiftVersion, qint64 resolutionBehavior,
                                                 const QString& looksmithIdentifier);
    // Installs (or, with an empty factory, removes) the generator of a target.
    static void registerGeneratorForTarget(quint64 target, Factory factory);

    // Runs the generation.
    virtual void generate() {}

    // File name to contents (mostly strings), in the order the files were made.
    const platform::ValueDictionary& resources() const { return m_resources; }
    const QString& mainResource() const { return m_mainResource; }
    // The file a copy puts on the pasteboard as text.
    const QString& resourceForCopy() const { return m_resourceForCopy; }
    const QStringList& allIdentifiers() const { return m_allIdentifiers; }
    const DLCodeWarnings& warnings() const { return m_warnings; }

protected:
    platform::ValueDictionary m_resources;
    QString m_mainResource;
    QString m_resourceForCopy;
    QStringList m_allIdentifiers;
    DLCodeWarnings m_warnings;
};

using DLCodePtr = std::shared_ptr<DLCode>;
