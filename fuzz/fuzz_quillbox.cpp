// The portable document reader: keyed archives holding the portable classes
// under "quillbox", read field by field with values of the wrong kind read
// as missing; the description of whatever was read walks the whole tree,
// and every canvas read is drawn.
#include "FuzzSupport.h"

#include "Quillbox/QBDocument.h"
#include "Quillbox/QBGradient.h"
#include "Quillbox/QBShadow.h"
#include "Quillbox/QBX/QBXInstruction.h"

#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/KeyedArchiver.h"

using platform::Value;

namespace {

QByteArray sampleDocument()
{
    auto document = QBObject::create<QBDocument>();
    document->setUUID(QUuid::createUuidV5(QUuid(), QStringLiteral("seed")));
    document->setFileName(QStringLiteral("Seed.drawlume"));
    document->setDocumentVersion(32000);
    document->setAppName(QStringLiteral("Drawlume"));
    document->setLooksmithName(QStringLiteral("Seed Kit"));
    auto brand = QBItem::itemWithName(QStringLiteral("Brand"), Value(QBColor::colorWithRed(0.1, 0.2, 0.9, 1)));
    auto ramp = QBItem::itemWithName(
        QStringLiteral("Ramp"), Value(QBGradient::gradientWithColors({QBColor::black(), QBColor::white()}, {0, 1})));
    auto drop = QBItem::itemWithName(QStringLiteral("Drop"), Value(QBShadow::shadowWithColor(
                                                                  QBColor::black(), 0.5, QBPoint::pointWithX(1, -1), 2)));
    auto logo = QBItem::itemWithName(QStringLiteral("Logo"), Value(QBImage::clearPixel()));
    auto badge = QBObject::create<QBCanvas>();
    badge->setName(QStringLiteral("Badge"));
    auto canvas = QBObject::create<QBCanvas>();
    canvas->setName(QStringLiteral("Main"));
    canvas->setSize(QBSize::sizeWithWidth(100, 50));
    auto program = QBXBytecodeHeader(QStringLiteral("Main"));
    program->appendInstruction(QBXInstructionHalt);
    canvas->setBytecode(program);
    auto frame = QBItem::itemWithName(QStringLiteral("Frame"), Value(QBRect::rectWithX(0, 0, 100, 50)));
    frame->setType(224);
    canvas->setRootFrame(frame);
    canvas->setArguments({frame});
    canvas->setExternalItems({brand, ramp, drop, logo});
    canvas->setSymbols({badge});
    canvas->setBackgroundColor(QBColor::white());
    canvas->setCapInsets(QBEdgeInsets::insetsWithTop(1, 2, 3, 4));
    auto desk = QBObject::create<QBDesk>();
    desk->setName(QStringLiteral("Desk"));
    desk->setCanvases({badge, canvas});
    document->setDesks(QBDeskArray{desk});
    document->setColors(QBItemArray{brand});
    document->setGradients(QBItemArray{ramp});
    document->setShadows(QBItemArray{drop});
    document->setImages(QBItemArray{logo});
    platform::KeyedArchiver archiver;
    archiver.encodeObject(document, QStringLiteral("quillbox"));
    return archiver.finishEncoding();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // A canvas's program comes from the file too, and the interpreter refuses
    // a damaged one with a soft assertion: that is a refusal, not a fault.
    fuzzsupport::acceptSoftAssertionsAsRefusals();
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        platform::KeyedArchiver empty;
        empty.encodeObject(QBObject::create<QBDocument>(), QStringLiteral("quillbox"));
        return write(QStringLiteral("document"), sampleDocument()) && write(QStringLiteral("empty"), empty.finishEncoding());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (QBDocumentPtr document = unarchiveQuillboxFromData(fuzzsupport::bytes(data, size))) {
        (void)document->description();
        (void)document->itemForName(QStringLiteral("Brand"));
        if (document->desks())
            for (const QBDeskPtr& desk : *document->desks())
                for (const QBCanvasPtr& canvas : desk->canvases()) {
                    (void)canvas->description();
                    // Drawing runs the canvas's program with the canvas as
                    // host, nested symbols included, into a small bitmap.
                    platform::Bitmap bitmap(16, 16, true);
                    auto context = platform::Context::bitmapContext(bitmap);
                    canvas->drawBackgroundInContext(context.get());
                    (void)canvas->drawContentsInContext(context.get(), {}, 1);
                }
    }
    return 0;
}
