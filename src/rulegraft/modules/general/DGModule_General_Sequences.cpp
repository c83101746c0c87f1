// General: Sequences. Elements put before and after a sequence, sequences
// concatenated (the arguments of drawing methods), counted and made by
// repeating one tree. The rules are in GeneralSequences.rules; their
// handlers are here.
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGLog.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <QList>

#include <cmath>

namespace {

// The binding as a sequence: a sequence unchanged, any other tree the
// sequence of it, an absent binding none.
DGRef<DGSequence> sequencesBound(const DGRuleBindingsPtr& bindings, QStringView name)
{
    const DGTree* tree = bindings ? bindings->value(name) : nullptr;
    return tree ? tree->asSequence() : DGRef<DGSequence>();
}

void sequencesAppend(QList<DGTreeRef>& out, const DGRef<DGSequence>& sequence)
{
    if (!sequence)
        return;
    for (const DGTree* element : *sequence)
        out.append(DGTreeRef::retain(element));
}

bool sequencesHasElements(const DGRef<DGSequence>& sequence) { return sequence && !sequence->isEmpty(); }

DGTreeRef sequencesMutate(const DGTree*, DGRuleBindingsPtr& bindings)
{
    const DGRef<DGSequence> sequence = sequencesBound(bindings, u"sequence");
    const DGRef<DGSequence> prepend = sequencesBound(bindings, u"prepend");
    const DGRef<DGSequence> append = sequencesBound(bindings, u"append");
    if (!sequencesHasElements(prepend) && !sequencesHasElements(append))
        return sequence ? DGTreeRef(sequence) : DGTreeRef();
    QList<DGTreeRef> elements;
    sequencesAppend(elements, prepend);
    sequencesAppend(elements, sequence);
    sequencesAppend(elements, append);
    return DGSequence::createWithChildren(elements);
}

// One level opened: a sequence inside an element stays one element.
DGTreeRef sequencesConcatenate(const DGTree*, DGRuleBindingsPtr& bindings)
{
    QList<DGTreeRef> elements;
    if (const DGRef<DGSequence> sequences = sequencesBound(bindings, u"sequences")) {
        for (const DGTree* element : *sequences)
            sequencesAppend(elements, element->asSequence());
    }
    return DGSequence::createWithChildren(elements);
}

DGTreeRef sequencesCount(const DGTree*, DGRuleBindingsPtr& bindings)
{
    const DGRef<DGSequence> sequence = sequencesBound(bindings, u"sequence");
    return DGNumberWithUnsigned(sequence ? sequence->count() : 0);
}

// The length rounded up; a negative length or one that is no number gives
// the empty sequence, one beyond what a sequence holds is cut to that.
DGTreeRef sequencesMake(const DGTree*, DGRuleBindingsPtr& bindings)
{
    const DGTree* repeated = bindings ? bindings->value(u"repeated") : nullptr;
    const DGTree* length = bindings ? bindings->value(u"length") : nullptr;
    const double rounded = length && length->asNumber() ? std::ceil(length->real()) : 0.0;
    std::size_t count = 0;
    if (rounded > double(DGSequence::maximumSlots)) {
        DGLogAssertionFailure(u"ruleForMakingSequence",
                              QStringLiteral("Sequence length %1 is ridiculous.").arg(rounded, 0, 'g', 17));
        count = DGSequence::maximumSlots;
    } else if (rounded > 0) {
        count = std::size_t(rounded);
    }
    const DGTreeRef element = DGTreeRef::retain(repeated);
    return DGSequence::createWithCount(count, [&](std::size_t) { return element; });
}

} // namespace

class DGModule_General_Sequences : public DGRuleFileModule {
public:
    DGModule_General_Sequences() : DGRuleFileModule(QStringLiteral("general/GeneralSequences.rules")) {}
    QString name() const override { return QStringLiteral("General: Sequences"); }
    bool shouldLoad() const override { return true; }

protected:
    DGRuleFile::Code code() const override
    {
        return {{{QStringLiteral("mutateSequence"), sequencesMutate},
                 {QStringLiteral("concatenateSequences"), sequencesConcatenate},
                 {QStringLiteral("countSequence"), sequencesCount},
                 {QStringLiteral("makeSequence"), sequencesMake}},
                {}};
    }
};

DG_MODULE(DGModule_General_Sequences)
