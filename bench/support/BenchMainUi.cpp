// Entry of the benchmarks that need windows: the platform's application
// object on Qt's offscreen platform (unless another one is asked for), with
// OpenGL contexts sharing their textures, as in the program.
#include "platform/MemoryPolicy.h"
#include "platform/ui/Application.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    platform::keepFreedMemoryForReuse();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    platform::ui::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
