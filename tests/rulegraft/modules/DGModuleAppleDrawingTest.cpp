// Apple drawing statements: the drawing methods of Apple targets, the shape
// sections and the paint statements, composed by every module that loads
// for the application's four Apple targets (macOS and iOS, Objective-C and
// Swift) over the generated-code check's documents, and rule by rule on
// hand-made trees.
#include "rulegraft/modules/ModuleRun.h"

#include "codegen_check/CheckFixtures.h"

#include "app/AppTestSupport.h"
#include "rulegraft/DGConversionCache.h"
#include "rulegraft/conversion/DGModelConversion.h"
#include "rulegraft/core/DGConversion.h"
#include "rulegraft/core/DGFinder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const CheckFixture& appleDrawingFixture(const char* name)
{
    for (const auto* list : {&checkFixtures(), &runCheckFixtures()})
        for (const CheckFixture& fixture : *list)
            if (std::strcmp(fixture.name, name) == 0)
                return fixture;
    ADD_FAILURE() << "no check fixture " << name;
    return checkFixtures().front();
}

// The canvas as one canvas's code is asked for: StandaloneDrawingMethod.
DGTreeRef appleDrawingStandalone(const CheckDocument& d)
{
    DGRegisterModelConverters();
    DGConversionCache::Scope scope;
    return DGNode::createWithChildren(u"StandaloneDrawingMethod", {{DGKey("canvas"), DGConvertToTree(d.canvas)}});
}

std::string appleDrawingText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

class DGModuleAppleDrawingFixtures : public DocumentTest {};

TEST_F(DGModuleAppleDrawingFixtures, Dump)
{
    for (const char* name : {"everyShape", "parameterKinds", "transformedAndFaded", "dashedStroke"}) {
        const CheckDocument d = checkDocument(newDocument(), appleDrawingFixture(name), false);
        const DGTreeRef tree = appleDrawingStandalone(d);
        for (quint64 target : {2, 128}) {
            const ModuleRun run = ModuleRun::everyModule(DGConfiguration::configurationForTarget(target));
            const DGTreeRef pruned = run.prune(tree);
            const DGTreeRef composed = run.compose(pruned);
            qInfo().noquote() << "=====" << name << target << "\nINPUT" << QString::fromStdString(appleDrawingText(pruned))
                              << "\nCOMPOSED" << QString::fromStdString(appleDrawingText(composed));
            const DGResultPtr result = run.generate(tree);
            if (result)
                for (const DGFile& source : result->sources())
                    qInfo().noquote() << "PRINTED\n" << source.string().value_or(QString());
        }
    }
}

} // namespace
