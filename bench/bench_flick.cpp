// Live-preview transport: frames of 1 MiB over 127.0.0.1 in both directions
// (the peer is a plain blocking socket on a thread of its own), and the
// archiving and framing of a 50 MiB message of bitmaps, the size of a
// document update with many images. And the document's side: the update
// payload built after a change of a 100-canvas document whose drawing
// programs are already cached.
#include "Flickstage/FlickConnection.h"
#include "Flickstage/FlickFrames.h"
#include "Flickstage/FlickThread.h"

#include "foundation/NRVNotificationCenter.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentChanges.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"
#include "platform/Bitmap.h"
#include "support/BenchSupport.h"

#include "platform/Value.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using platform::Value;
using platform::ValueDictionary;

namespace {

constexpr int kFlickBenchFrames = 64;
constexpr qsizetype kFlickBenchFrameBytes = 1024 * 1024;

// A listening socket on 127.0.0.1 with a port chosen by the system.
struct LoopbackListener {
    int fd = -1;
    quint16 port = 0;
    LoopbackListener()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 1) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            port = 0;
            return;
        }
        port = ntohs(address.sin_port);
    }
    ~LoopbackListener()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// A frame whose payload is the archive of about 1 MiB of data.
QByteArray megabyteFrame()
{
    return FlickArchivedFrame(Value(QByteArray(kFlickBenchFrameBytes - 300, 'x')));
}

void spinMainThreadUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// One exchange with a peer over 127.0.0.1, timed from opening the
// connection until `finished` holds: `peer` runs on a thread of its own with
// the accepted socket; `prepare` observes the connection, `start` drives it.
bool flickExchange(benchmark::State& state, const std::function<void(int)>& peer,
                   const std::function<void(const std::shared_ptr<FlickConnection>&)>& prepare,
                   const std::function<void(FlickConnection&)>& start, const std::function<bool()>& finished)
{
    state.PauseTiming();
    LoopbackListener listener;
    if (listener.port == 0) {
        state.SkipWithError("no loopback socket");
        return false;
    }
    std::thread peerThread([&] {
        const int fd = ::accept(listener.fd, nullptr, nullptr);
        if (fd < 0)
            return;
        peer(fd);
        ::close(fd);
    });
    auto connection =
        FlickConnection::connectionWithEndpoint(FlickEndpoint::toHost(QStringLiteral("127.0.0.1"), listener.port));
    prepare(connection);
    state.ResumeTiming();
    connection->open();
    start(*connection);
    spinMainThreadUntil(finished);
    state.PauseTiming();
    connection.reset();
    peerThread.join();
    spinMainThreadUntil([] { return FlickThread::runningCount() == 0; });
    state.ResumeTiming();
    return true;
}

// Frames written by the peer, decoded by a connection and handed to the main thread.
void BM_FlickReceiveMegabyteFrames(benchmark::State& state)
{
    const QByteArray frame = megabyteFrame();
    qint64 bytes = 0;
    for (auto _ : state) {
        int received = 0;
        NRVObserver observer;
        const bool ran = flickExchange(
            state,
            [&frame](int fd) {
                for (int i = 0; i < kFlickBenchFrames && writeAll(fd, frame.constData(), size_t(frame.size())); ++i) {
                }
                char sink[64];
                while (::recv(fd, sink, sizeof sink, 0) > 0) {
                }
            },
            [&](const std::shared_ptr<FlickConnection>& connection) {
                NRVNotificationCenter::addObserver(observer, FlickConnectionDidReceiveObjectNotification, connection,
                                                   [&received](const NRVNotification&) { ++received; });
            },
            [](FlickConnection&) {}, [&received] { return received == kFlickBenchFrames; });
        if (!ran)
            return;
        bytes += qint64(frame.size()) * kFlickBenchFrames;
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_FlickReceiveMegabyteFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

// Messages archived and framed by a connection's thread and read by the peer.
void BM_FlickSendMegabyteFrames(benchmark::State& state)
{
    const Value message(QByteArray(kFlickBenchFrameBytes - 300, 'x'));
    const qint64 frameBytes = megabyteFrame().size();
    qint64 bytes = 0;
    for (auto _ : state) {
        std::atomic<bool> done{false};
        const bool ran = flickExchange(
            state,
            [&](int fd) {
                std::vector<char> buffer(1 << 20);
                for (qint64 left = frameBytes * kFlickBenchFrames; left > 0;) {
                    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
                    if (n <= 0)
                        break;
                    left -= n;
                }
                done = true;
            },
            [](const std::shared_ptr<FlickConnection>&) {},
            [&message](FlickConnection& connection) {
                for (int i = 0; i < kFlickBenchFrames; ++i)
                    connection.sendObject(message);
            },
            [&done] { return done.load(); });
        if (!ran)
            return;
        bytes += frameBytes * kFlickBenchFrames;
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_FlickSendMegabyteFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

// 50 bitmaps of 1 MiB each, keyed as a document update keys them.
Value bitmapsMessage()
{
    ValueDictionary bitmaps;
    for (int i = 0; i < 50; ++i) {
        QByteArray png(1024 * 1024, char(i));
        std::memcpy(png.data(), "\x89PNG\r\n\x1a\n", 8);
        bitmaps.insert(Value(QStringLiteral("image%1@2x").arg(i)), Value(png));
    }
    return Value(ValueDictionary{{Value(QStringLiteral("messageType")), Value(QStringLiteral("update"))},
                                 {Value(QStringLiteral("bitmaps")), Value(bitmaps)}});
}

void BM_FlickArchiveAndFrameBitmaps(benchmark::State& state)
{
    const Value message = bitmapsMessage();
    qint64 bytes = 0;
    for (auto _ : state) {
        // What a connection's thread does to send: the archive, and the
        // header written before it.
        const QByteArray payload = FlickArchivedPayload(message);
        const QByteArray header = FlickFrameHeader(quint64(payload.size()));
        benchmark::DoNotOptimize(header.constData());
        bytes += payload.size() + header.size();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_FlickArchiveAndFrameBitmaps)->Unit(benchmark::kMillisecond);

void BM_FlickDecodeBitmaps(benchmark::State& state)
{
    const QByteArray payload = FlickArchivedPayload(bitmapsMessage());
    for (auto _ : state) {
        const Value message = FlickUnarchivedPayload(payload, nullptr, quint64(payload.size()));
        benchmark::DoNotOptimize(message.type());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * payload.size());
}
BENCHMARK(BM_FlickDecodeBitmaps)->Unit(benchmark::kMillisecond);

// 10 desks of 10 canvases, each with 20 rectangles; 20 global colours and
// 10 images with bitmaps at 1× and 2×.
std::shared_ptr<DLDocument> flickBenchDocument()
{
    auto document = DLDocument::document();
    std::vector<std::shared_ptr<DLDesk>> desks;
    for (int d = 0; d < 10; ++d) {
        auto desk = d == 0 ? document->desks().front() : DLDesk::deskWithDocument(document);
        while (int(desk->canvases().size()) < 10)
            desk->addCanvas(DLCanvas::canvasWithDesk(desk));
        for (const auto& canvas : desk->canvases()) {
            for (int g = 0; g < 20; ++g) {
                auto rect = std::make_shared<DLRectangularGraphic>();
                rect->setCanvas(canvas);
                rect->setAnchorX(g * 3);
                rect->setAnchorY(g * 2);
                rect->setWidth(20 + g);
                rect->setHeight(10 + g);
                canvas->rootGroup()->addGraphic(rect);
            }
        }
        desks.push_back(desk);
    }
    document->setDesks(desks);
    DLLibrary& library = *document->library();
    for (int c = 0; c < 20; ++c)
        library.addColorWithName(QStringLiteral("Colour %1").arg(c), platform::Color::colorWithRed(c / 20.0, 0.5, 1))
            ->setUsage(4);
    for (int i = 0; i < 10; ++i) {
        auto image = library.addImageWithName(QStringLiteral("Picture %1").arg(i));
        DLImage::Resources resources;
        for (double scale : {1.0, 2.0}) {
            platform::Bitmap bitmap(int(64 * scale), int(64 * scale), true);
            bitmap.fill(0xFF204080u + quint32(i));
            resources.push_back(
                DLImageResource::imageWithImage(platform::Image::imageWithBitmap(bitmap, scale), scale));
        }
        image->setImageResources(resources);
    }
    document->finishLoading();
    return document;
}

// A rename of one image: every canvas and item again, that image's bitmap.
void BM_FlickIncrementalPayload(benchmark::State& state)
{
    benchsupport::useTemporaryUserDefaults();
    auto document = flickBenchDocument();
    benchmark::DoNotOptimize(document->flickstageDictionary().count());  // compiles and caches the programs
    auto changes = DLDocumentChanges::documentChanges();
    changes->mutableLibraryItemsWithChangedName().insert(document->library()->images().front());
    for (auto _ : state) {
        const std::optional<ValueDictionary> payload = document->flickstageDictionaryForChanges(changes.get(), 2);
        benchmark::DoNotOptimize(payload->count());
    }
}
BENCHMARK(BM_FlickIncrementalPayload)->Unit(benchmark::kMillisecond);

} // namespace
