#pragma once
// The Apple drawing-statement modules' test kit: the application's four
// Apple targets, whole composed trees compared with nested sequences made
// flat (a replacement that is a sequence stands in a sequence of its own,
// which the printer joins), and searches of composed trees.

#include "codegen_check/CheckFixtures.h"
#include "rulegraft/core/DGFinder.h"
#include "rulegraft/modules/ModuleRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace appledrawing {

inline const quint64 kAppleTargets[] = {1, 2, 64, 128};

inline std::string appleDrawingText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// Nested sequences spliced into their enclosing sequence, at every depth: a
// replacement that is a sequence stands in a sequence of its own, which the
// printer joins; the expectations are written flat.
inline DGTreeRef appleDrawingFlat(const DGTree* tree)
{
    if (!tree)
        return DGTreeRef();
    if (const DGNode* node = tree->asNode())
        return DGNodeMapChanged(node, [](DGKey, const DGTree* child) { return appleDrawingFlat(child); });
    if (tree->kind() != DGTreeClass::Kind::Sequence)
        return DGTreeRef::retain(tree);
    const DGRef<DGSequence> sequence = tree->asSequence();
    QList<DGTreeRef> elements;
    for (const DGTree* element : *sequence) {
        const DGTreeRef flat = appleDrawingFlat(element);
        if (flat && flat->kind() == DGTreeClass::Kind::Sequence) {
            const DGRef<DGSequence> inner = flat->asSequence();
            for (const DGTree* innerElement : *inner)
                elements.append(DGTreeRef::retain(innerElement));
        } else if (flat) {
            elements.append(flat);
        }
    }
    return DGSequence::createWithChildren(elements);
}

struct AppleComposedCase {
    const char* what;
    const char* input;
    const char* composed; // flat, in the rule notation; "" for nothing at all
};

inline void expectAppleComposed(const ModuleRun& run, std::initializer_list<AppleComposedCase> cases, const char* label = "")
{
    for (const AppleComposedCase& c : cases) {
        testsupport::LogCapture log;
        const DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.input)));
        EXPECT_EQ(log.lines.join(u'\n').toStdString(), "") << c.what << label;
        if (!*c.composed) {
            const DGTreeRef flat = appleDrawingFlat(composed);
            const bool nothing = !flat || (flat->kind() == DGTreeClass::Kind::Sequence && flat->asSequence()->count() == 0);
            EXPECT_TRUE(nothing) << c.what << label << "\ngave: " << appleDrawingText(composed);
            continue;
        }
        const DGTreeRef expected = appleDrawingFlat(ruleTree(QString::fromUtf8(c.composed)));
        ASSERT_TRUE(expected) << c.what;
        EXPECT_TRUE(DGTree::equal(appleDrawingFlat(composed), expected))
            << c.what << label << "\ngave: " << appleDrawingText(appleDrawingFlat(composed)) << "\nwanted: " << appleDrawingText(expected);
    }
}

// The configuration the application would make for the target.
inline DGConfigurationPtr appleConfiguration(quint64 target) { return DGConfiguration::configurationForTarget(target); }

inline bool appleLoads(QStringView className, const DGConfigurationPtr& configuration)
{
    for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration))
        if (module->className() == className)
            return true;
    return false;
}

// Every tree of the type inside the tree, in pre-order.
inline std::vector<DGTreeRef> appleFound(const DGTree* tree, QStringView type)
{
    if (!tree)
        return {};
    return DGFinder(DGTreeRef::retain(tree)).allTreesMatchingPattern(DGNode::create(DGNode_classForType(type)));
}

inline const DGTree* appleChild(const DGTree* tree, const char* key)
{
    const DGNode* node = tree ? tree->asNode() : nullptr;
    return node ? node->child(DGKey(key)) : nullptr;
}

// A document of the generated-code check, by name.
inline const CheckFixture& appleDrawingFixture(const char* name)
{
    for (const auto* list : {&checkFixtures(), &runCheckFixtures()})
        for (const CheckFixture& fixture : *list)
            if (std::strcmp(fixture.name, name) == 0)
                return fixture;
    ADD_FAILURE() << "no check fixture " << name;
    return checkFixtures().front();
}

} // namespace appledrawing
